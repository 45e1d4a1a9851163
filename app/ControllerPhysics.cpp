#include "Controller.h"

// The physics world is built here; until then there is no scene.
void Controller::initScene() {}

// Interim until the physics step lands.
#include "Controller.h"

void Controller::doPhysics() {}

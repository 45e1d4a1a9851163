#include "Controller.h"

// Frames are drawn here once the drawing passes exist; until then the timer fires
// and nothing is drawn.
void Controller::timerFired(Timer*) {}

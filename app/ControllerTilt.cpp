#include "Controller.h"

// The sensor tool's reports; the tool is not started yet.
void Controller::taskStarted() {}
void Controller::taskOutput(const std::string&) {}
void Controller::taskEnded() {}

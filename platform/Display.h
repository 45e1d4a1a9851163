#pragma once

#include <optional>
#include <string>

// Why the X display that Qt is about to open cannot be opened, in one line, or
// none when it can (or when Qt will use another platform, which reports for
// itself). Qt aborts with a core dump when it finds no display. The connection
// made to find out is kept until releaseDisplayCheck: an X server that loses its
// last client resets and refuses connections meanwhile, Qt's among them.
std::optional<std::string> displayProblem(int argc, char** argv);
void releaseDisplayCheck();

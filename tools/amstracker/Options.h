#pragma once

#include <string>
#include <vector>

namespace amstracker {

struct Options {
    bool stream = false;
    double interval = 0.1; // seconds between readings
    bool help = false;
};

struct ParsedOptions {
    bool ok = false;
    Options options;
    std::string error; // set when !ok
};

// The game passes "-su 0.1" as one argument, so every argument is split at blanks first;
// "-s -u 0.1", "-su 0.1" as two arguments and "-su0.1" all mean the same.
ParsedOptions parseOptions(const std::vector<std::string>& args);

extern const char* const usageLine;
std::string usageText();

} // namespace amstracker

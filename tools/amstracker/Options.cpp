#include "Options.h"

#include "Reading.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace amstracker {

const char* const usageLine = "usage: amstracker [-s] [-u seconds] [-h]";

namespace {

constexpr double minInterval = 0.001;
constexpr double maxInterval = 3600.0;

std::vector<std::string> splitAtBlanks(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    for (const auto& arg : args) {
        std::istringstream in(arg);
        std::string word;
        while (in >> word)
            words.push_back(word);
    }
    return words;
}

bool parseInterval(const char* text, double& seconds) {
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        return false;
    if (value < minInterval || value > maxInterval)
        return false;
    seconds = value;
    return true;
}

} // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    std::vector<std::string> words = splitAtBlanks(args);
    std::vector<char*> argv;
    static char name[] = "amstracker";
    argv.push_back(name);
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    ParsedOptions result;
    opterr = 0;
    optind = 0; // 0 makes glibc start a fresh scan
    int option;
    while ((option = getopt(static_cast<int>(argv.size() - 1), argv.data(), "+su:h")) != -1) {
        switch (option) {
        case 's':
            result.options.stream = true;
            break;
        case 'u':
            if (!parseInterval(optarg, result.options.interval)) {
                result.error =
                    std::string("bad interval \"") + optarg + "\" (seconds, from 0.001 to 3600)";
                return result;
            }
            break;
        case 'h':
            result.options.help = true;
            break;
        case ':':
        case '?':
        default:
            if (optopt == 'u')
                result.error = "-u needs an interval in seconds";
            else
                result.error = std::string("unknown option -") + static_cast<char>(optopt);
            return result;
        }
    }
    if (optind < static_cast<int>(argv.size() - 1)) {
        result.error = std::string("unexpected argument \"") + argv[optind] + "\"";
        return result;
    }
    result.ok = true;
    return result;
}

std::string usageText() {
    std::ostringstream out;
    out << usageLine << "\n"
        << "Prints the accelerometer reading as one line \"x y z\".\n"
        << "  -s          stream: print a reading every interval until stopped\n"
        << "  -u seconds  interval between readings (default 0.1)\n"
        << "  -h          this text\n"
        << "Unit: 1/" << countsPerG << " g, so 1 g reads " << countsPerG
        << ", and a tilt of 20 degrees reads about 15.\n"
        << "Axes, for a laptop or tablet in front of you, face up:\n"
        << "  x  negative when the right edge is lower, positive when the left edge is\n"
        << "  y  positive when the far (top) edge is lower, negative when the near edge is\n"
        << "  z  about +" << countsPerG << " lying flat face up, negative face down\n"
        << "Sources: the first Linux IIO accelerometer under /sys/bus/iio/devices\n"
        << "(AMSTRACKER_SYSFS moves /sys), else the first evdev accelerometer under\n"
        << "/dev/input (AMSTRACKER_DEVINPUT moves it; its nodes need the 'input' group).\n";
    return out.str();
}

} // namespace amstracker

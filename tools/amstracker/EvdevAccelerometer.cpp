#include "EvdevAccelerometer.h"

#include "DeviceNames.h"
#include "TextFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace amstracker {

namespace {

constexpr int axisCodes[3] = {ABS_X, ABS_Y, ABS_Z};

bool testBit(const unsigned char* bits, int bit) {
    return bits[bit / 8] & (1u << (bit % 8));
}

bool isAccelerometer(int fd) {
    unsigned char props[INPUT_PROP_CNT / 8 + 1] = {};
    unsigned char abs[ABS_CNT / 8 + 1] = {};
    if (ioctl(fd, EVIOCGPROP(sizeof props), props) < 0 ||
        ioctl(fd, EVIOCGBIT(EV_ABS, sizeof abs), abs) < 0)
        return false;
    if (!testBit(props, INPUT_PROP_ACCELEROMETER))
        return false;
    for (int code : axisCodes)
        if (!testBit(abs, code))
            return false;
    return true;
}

// sysfs shows an input node's properties as a hex bit mask, readable without rights to
// the node itself.
bool sysfsSaysAccelerometer(const std::string& sysfsRoot, const std::string& node) {
    TextRead read = readTextFile(sysfsRoot + "/class/input/" + node + "/device/properties");
    if (read.error != 0)
        return false;
    char* end = nullptr;
    unsigned long long mask = std::strtoull(read.text.c_str(), &end, 16);
    return end != read.text.c_str() && (mask >> INPUT_PROP_ACCELEROMETER) & 1u;
}

} // namespace

EvdevAccelerometer::EvdevAccelerometer(int fd_, std::string path_, std::array<int, 3> resolution_)
    : fd(fd_), path(std::move(path_)), resolution(resolution_) {}

EvdevAccelerometer::~EvdevAccelerometer() {
    ::close(fd);
}

Sample EvdevAccelerometer::sample() {
    // The values come from EVIOCGABS; the queued events are only drained so that the
    // kernel does not keep a full queue for us.
    input_event events[64];
    while (::read(fd, events, sizeof events) > 0) {
    }
    Sample result;
    std::array<double, 3> g{};
    for (int a = 0; a < 3; ++a) {
        input_absinfo info{};
        if (ioctl(fd, EVIOCGABS(axisCodes[a]), &info) < 0) {
            result.error = path + ": " + std::strerror(errno);
            return result;
        }
        g[a] = static_cast<double>(info.value) / resolution[a];
    }
    result.status = Sample::Status::ok;
    result.reading = readingFromG(g[0], g[1], g[2]);
    return result;
}

std::unique_ptr<Accelerometer> findEvdevAccelerometer(const std::string& devInput,
                                                      const std::string& sysfsRoot,
                                                      std::string& problem) {
    for (const std::string& node : numberedEntries(devInput, "event")) {
        std::string path = devInput + "/" + node;
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if ((errno == EACCES || errno == EPERM) && problem.empty() &&
                sysfsSaysAccelerometer(sysfsRoot, node))
                problem = "no permission to read the accelerometer " + path +
                          "; add your user to the 'input' group and log in again";
            continue;
        }
        if (!isAccelerometer(fd)) {
            ::close(fd);
            continue;
        }
        std::array<int, 3> resolution{};
        bool resolved = true;
        for (int a = 0; a < 3; ++a) {
            input_absinfo info{};
            if (ioctl(fd, EVIOCGABS(axisCodes[a]), &info) < 0 || info.resolution <= 0)
                resolved = false;
            resolution[a] = info.resolution;
        }
        if (!resolved) {
            if (problem.empty())
                problem = path + ": the accelerometer gives no resolution (units per g)";
            ::close(fd);
            continue;
        }
        return std::make_unique<EvdevAccelerometer>(fd, path, resolution);
    }
    return nullptr;
}

} // namespace amstracker

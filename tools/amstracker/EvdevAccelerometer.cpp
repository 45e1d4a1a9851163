#include "EvdevAccelerometer.h"

#include "DeviceNames.h"

#include <cstdlib>
#include <cstring>
#include <linux/input.h>

namespace amstracker {

namespace {

constexpr int axisCodes[3] = {ABS_X, ABS_Y, ABS_Z};

bool testBit(const unsigned char* bits, int bit) {
    return bits[bit / 8] & (1u << (bit % 8));
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isAccelerometer(InputDevices& devices, int fd) {
    unsigned char props[INPUT_PROP_CNT / 8 + 1] = {};
    unsigned char abs[ABS_CNT / 8 + 1] = {};
    if (devices.ioctl(fd, EVIOCGPROP(sizeof props), props) < 0 ||
        devices.ioctl(fd, EVIOCGBIT(EV_ABS, sizeof abs), abs) < 0)
        return false;
    if (!testBit(props, INPUT_PROP_ACCELEROMETER))
        return false;
    for (int code : axisCodes)
        if (!testBit(abs, code))
            return false;
    return true;
}

std::string deviceName(InputDevices& devices, int fd) {
    char name[256] = {};
    if (devices.ioctl(fd, EVIOCGNAME(sizeof name - 1), name) < 0)
        return "";
    return name;
}

// sysfs shows an input node's properties as a hex bit mask, and its name, readable
// without rights to the node itself.
bool sysfsSaysAccelerometer(const TextReader& reader, const std::string& folder) {
    TextRead read = reader(folder + "/properties");
    if (read.error != 0)
        return false;
    char* end = nullptr;
    unsigned long long mask = std::strtoull(read.text.c_str(), &end, 16);
    return end != read.text.c_str() && (mask >> INPUT_PROP_ACCELEROMETER) & 1u;
}

std::string named(const std::string& path, const std::string& name) {
    return name.empty() ? path : path + " (" + name + ")";
}

std::string sysfsName(const TextReader& reader, const std::string& folder) {
    TextRead read = reader(folder + "/name");
    std::string name = read.error == 0 ? read.text : "";
    while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
        name.pop_back();
    return name;
}

} // namespace

AxisFrame axisFrameForDevice(const std::string& name) {
    if (endsWith(name, " Motion Sensors"))
        return {{0, 2, 1}, {1, -1, 1}};
    if (name.rfind("Nintendo Switch ", 0) == 0 && name.find(" IMU") != std::string::npos)
        return {{1, 0, 2}, {-1, 1, 1}};
    return {{0, 1, 2}, {1, 1, 1}};
}

EvdevAccelerometer::EvdevAccelerometer(InputDevices& devices_, int fd_, std::string path_,
                                       std::string name_, std::array<int, 3> resolution_,
                                       std::array<int, 3> values_)
    : devices(devices_), fd(fd_), path(std::move(path_)), name(std::move(name_)),
      frame(axisFrameForDevice(name)), resolution(resolution_), values(values_), pending(values_) {}

EvdevAccelerometer::~EvdevAccelerometer() {
    devices.close(fd);
}

std::string EvdevAccelerometer::label() const {
    return named(path, name);
}

// The kernel keeps each axis's latest value; after a drop that is what counts.
bool EvdevAccelerometer::resync(std::string& error) {
    for (int a = 0; a < 3; ++a) {
        input_absinfo info{};
        if (int result = devices.ioctl(fd, EVIOCGABS(axisCodes[a]), &info); result < 0) {
            error = label() + ": " + std::strerror(-result);
            return false;
        }
        values[a] = pending[a] = info.value;
    }
    return true;
}

bool EvdevAccelerometer::readEvents(std::string& error) {
    input_event events[64];
    for (;;) {
        const ssize_t count = devices.read(fd, events, sizeof events);
        if (count == -EAGAIN)
            return true;
        if (count == -ENODEV) {
            error = "the accelerometer " + label() + " was disconnected";
            return false;
        }
        if (count <= 0) {
            error = label() + ": " + (count == 0 ? "end of events" : std::strerror(int(-count)));
            return false;
        }
        for (size_t i = 0; i < size_t(count) / sizeof(input_event); ++i) {
            const input_event& event = events[i];
            if (event.type == EV_SYN && event.code == SYN_DROPPED) {
                dropped = true;
            } else if (event.type == EV_SYN && event.code == SYN_REPORT) {
                if (dropped) {
                    dropped = false;
                    if (!resync(error))
                        return false;
                } else {
                    values = pending;
                }
            } else if (event.type == EV_ABS && !dropped) {
                for (int a = 0; a < 3; ++a)
                    if (event.code == axisCodes[a])
                        pending[a] = event.value;
            }
        }
    }
}

Sample EvdevAccelerometer::sample() {
    Sample result;
    if (!readEvents(result.error))
        return result;
    std::array<double, 3> g{};
    for (int a = 0; a < 3; ++a) {
        const int axis = frame.axis[a];
        g[a] = frame.sign[a] * static_cast<double>(values[axis]) / resolution[axis];
    }
    result.status = Sample::Status::ok;
    result.reading = readingFromG(g[0], g[1], g[2]);
    return result;
}

std::unique_ptr<Accelerometer> findEvdevAccelerometer(const std::string& devInput,
                                                      const std::string& sysfsRoot,
                                                      std::string& problem, InputDevices& devices,
                                                      TextReader reader) {
    for (const std::string& node : numberedEntries(devInput, "event")) {
        std::string path = devInput + "/" + node;
        int fd = devices.open(path);
        if (fd < 0) {
            const std::string sysfs = sysfsRoot + "/class/input/" + node + "/device";
            if ((fd == -EACCES || fd == -EPERM) && problem.empty() &&
                sysfsSaysAccelerometer(reader, sysfs))
                problem = "no permission to read the accelerometer " +
                          named(path, sysfsName(reader, sysfs)) +
                          "; add your user to the 'input' group and log in again";
            continue;
        }
        if (!isAccelerometer(devices, fd)) {
            devices.close(fd);
            continue;
        }
        const std::string name = deviceName(devices, fd);
        std::array<int, 3> resolution{}, values{};
        bool resolved = true;
        for (int a = 0; a < 3; ++a) {
            input_absinfo info{};
            if (devices.ioctl(fd, EVIOCGABS(axisCodes[a]), &info) < 0 || info.resolution <= 0)
                resolved = false;
            resolution[a] = info.resolution;
            values[a] = info.value;
        }
        if (!resolved) {
            if (problem.empty())
                problem =
                    named(path, name) + ": the accelerometer gives no resolution (units per g)";
            devices.close(fd);
            continue;
        }
        return std::make_unique<EvdevAccelerometer>(devices, fd, path, name, resolution, values);
    }
    return nullptr;
}

} // namespace amstracker

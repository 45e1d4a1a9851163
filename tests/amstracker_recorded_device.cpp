/*
 * Plays recorded evdev nodes back through open, ioctl, read and close, with failures returned as
 * negative errno values. A path looks up its node, and the descriptor handed out keeps its own
 * place in the node's batches. Reading a batch also moves the axis values that ioctl reports, so a
 * query made after a read sees where the events left the axis. The free functions at the end build
 * event batches that such a node can hold.
 */
#include "amstracker_recorded_device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

void RecordedDevice::accelerometerAxes(int minimum, int maximum, int fuzz, int resolution) {
    for (int code : {ABS_X, ABS_Y, ABS_Z}) {
        input_absinfo info{};
        info.minimum = minimum;
        info.maximum = maximum;
        info.fuzz = fuzz;
        info.resolution = resolution;
        axes[code] = info;
    }
}

int RecordedDevices::open(const std::string& path) {
    auto node = nodes.find(path);
    if (node == nodes.end())
        return -ENOENT;
    if (node->second.openError)
        return -node->second.openError;
    // Numbers are not reused: after one open the next gives 101, even if 100 has been closed. Two
    // descriptors on one path read from their own positions but share the node's axis values.
    const int fd = 100 + opened++;
    open_[fd] = path;
    nextRead[fd] = 0;
    return fd;
}

int RecordedDevices::ioctl(int fd, unsigned long request, void* argument) {
    auto path = open_.find(fd);
    if (path == open_.end())
        return -EBADF;
    RecordedDevice& device = nodes[path->second];
    const unsigned number = _IOC_NR(request), size = _IOC_SIZE(request);
    if (_IOC_TYPE(request) != 'E')
        return -EINVAL;
    auto* bytes = static_cast<unsigned char*>(argument);
    if (number == _IOC_NR(EVIOCGNAME(0))) {
        // The terminating zero counts towards the length: a three-letter name returns 4, while a
        // buffer too short for it gets a cut name with no zero.
        const size_t length = std::min<size_t>(size, device.name.size() + 1);
        std::memcpy(bytes, device.name.c_str(), length);
        return int(length);
    }
    if (number == _IOC_NR(EVIOCGPROP(0))) {
        std::memset(bytes, 0, size);
        if (device.accelerometer)
            bytes[INPUT_PROP_ACCELEROMETER / 8] |= 1u << (INPUT_PROP_ACCELEROMETER % 8);
        return int(size);
    }
    if (number == _IOC_NR(EVIOCGBIT(EV_ABS, 0))) {
        std::memset(bytes, 0, size);
        // ABS_X, ABS_Y and ABS_Z are codes 0 to 2, so the three together give 7 in the first byte.
        for (auto& [code, info] : device.axes)
            if (unsigned(code / 8) < size)
                bytes[code / 8] |= 1u << (code % 8);
        return int(size);
    }
    if (number >= _IOC_NR(EVIOCGABS(0)) && number < _IOC_NR(EVIOCGABS(ABS_CNT))) {
        auto axis = device.axes.find(int(number - _IOC_NR(EVIOCGABS(0))));
        if (axis == device.axes.end())
            return -EINVAL;
        std::memcpy(argument, &axis->second, sizeof(input_absinfo));
        return 0;
    }
    return -EINVAL;
}

ssize_t RecordedDevices::read(int fd, void* buffer, size_t size) {
    auto path = open_.find(fd);
    if (path == open_.end())
        return -EBADF;
    RecordedDevice& device = nodes[path->second];
    size_t& next = nextRead[fd];
    if (next >= device.reads.size())
        return device.endError ? -device.endError : -EAGAIN;
    const std::vector<input_event>& events = device.reads[next];
    // A refused read leaves the position alone, so the same batch comes up again.
    if (size < events.size() * sizeof(input_event))
        return -EINVAL; // the tool always reads whole batches here
    // The kernel's own idea of each axis moves with the events it hands over.
    for (const input_event& event : events)
        if (event.type == EV_ABS && device.axes.count(event.code))
            device.axes[event.code].value = event.value;
    // Applied after the events, so these values win where both name an axis.
    for (auto& [code, value] : device.unseen[next])
        device.axes[code].value = value;
    std::memcpy(buffer, events.data(), events.size() * sizeof(input_event));
    ++next;
    return ssize_t(events.size() * sizeof(input_event));
}

void RecordedDevices::close(int fd) {
    // erase gives 0 for an unknown descriptor, so a second close is not counted.
    if (open_.erase(fd))
        ++closed;
}

input_event synEvent(int code) {
    input_event event{};
    event.type = EV_SYN;
    event.code = code;
    return event;
}

std::vector<input_event> report(const std::vector<std::pair<int, int>>& codesAndValues,
                                bool timestamp) {
    std::vector<input_event> events;
    if (timestamp) {
        input_event stamp{};
        stamp.type = EV_MSC;
        stamp.code = MSC_TIMESTAMP;
        stamp.value = 1000;
        events.push_back(stamp);
    }
    for (auto [code, value] : codesAndValues) {
        input_event event{};
        event.type = EV_ABS;
        event.code = code;
        event.value = value;
        events.push_back(event);
    }
    events.push_back(synEvent(SYN_REPORT));
    return events;
}

#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace amstracker {

// The calls the tool makes on evdev nodes, so that a recorded device can stand in for
// the kernel. Each answers as the system call does, but with -errno on failure.
class InputDevices {
  public:
    virtual ~InputDevices() = default;
    virtual int open(const std::string& path) = 0; // read-only, non-blocking
    virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
    virtual ssize_t read(int fd, void* buffer, size_t size) = 0;
    virtual void close(int fd) = 0;
};

// The real nodes, through the kernel.
InputDevices& kernelInputDevices();

} // namespace amstracker

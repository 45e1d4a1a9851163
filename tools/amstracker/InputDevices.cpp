#include "InputDevices.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace amstracker {

namespace {

class KernelInputDevices : public InputDevices {
  public:
    int open(const std::string& path) override {
        int fd;
        do
            fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        return fd < 0 ? -errno : fd;
    }
    int ioctl(int fd, unsigned long request, void* argument) override {
        const int result = ::ioctl(fd, request, argument);
        return result < 0 ? -errno : result;
    }
    ssize_t read(int fd, void* buffer, size_t size) override {
        ssize_t count;
        do
            count = ::read(fd, buffer, size);
        while (count < 0 && errno == EINTR);
        return count < 0 ? -errno : count;
    }
    void close(int fd) override { ::close(fd); }
};

} // namespace

InputDevices& kernelInputDevices() {
    static KernelInputDevices devices;
    return devices;
}

} // namespace amstracker

#include "IioAccelerometer.h"

#include "DeviceNames.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace amstracker {

namespace {

constexpr const char* axes[3] = {"x", "y", "z"};

enum class Attribute { absent, value, bad };

// A per-axis attribute takes precedence over the shared one; absent means fallback.
Attribute readAttribute(const TextReader& reader, const std::string& folder,
                        const std::string& perAxis, const std::string& shared, double& value,
                        std::string& badName) {
    for (const std::string& name : {perAxis, shared}) {
        TextRead read = reader(folder + "/" + name);
        if (read.error == ENOENT)
            continue;
        std::optional<double> number;
        if (read.error == 0)
            number = parseNumber(read.text);
        if (!number) {
            badName = name;
            return Attribute::bad;
        }
        value = *number;
        return Attribute::value;
    }
    return Attribute::absent;
}

bool isBusy(int error) {
    return error == EBUSY || error == EAGAIN || error == EINTR;
}

} // namespace

IioAccelerometer::IioAccelerometer(std::string folder_, TextReader reader_)
    : folder(std::move(folder_)), label(std::filesystem::path(folder).filename().string()),
      reader(std::move(reader_)) {}

std::unique_ptr<IioAccelerometer> IioAccelerometer::open(const std::string& folder,
                                                         std::string& problem, TextReader reader) {
    std::unique_ptr<IioAccelerometer> device(new IioAccelerometer(folder, std::move(reader)));
    std::error_code error;
    for (const char* axis : axes) {
        if (!std::filesystem::exists(folder + "/in_accel_" + axis + "_raw", error)) {
            problem = device->label + ": no in_accel_" + axis + "_raw";
            return nullptr;
        }
    }
    for (int a = 0; a < 3; ++a) {
        std::string prefix = std::string("in_accel_") + axes[a];
        std::string badName;
        if (readAttribute(device->reader, folder, prefix + "_scale", "in_accel_scale",
                          device->scale[a], badName) == Attribute::bad ||
            readAttribute(device->reader, folder, prefix + "_offset", "in_accel_offset",
                          device->offset[a], badName) == Attribute::bad) {
            problem = device->label + ": cannot read " + badName + " as a number";
            return nullptr;
        }
    }
    for (const char* name : {"mount_matrix", "in_mount_matrix", "in_accel_mount_matrix"}) {
        TextRead read = device->reader(folder + "/" + name);
        if (read.error == ENOENT)
            continue;
        std::optional<MountMatrix> matrix;
        if (read.error == 0)
            matrix = parseMountMatrix(read.text);
        if (matrix)
            device->matrix = *matrix;
        else
            std::fprintf(stderr, "amstracker: %s: ignoring unreadable %s\n", device->label.c_str(),
                         name);
        break;
    }
    return device;
}

Sample IioAccelerometer::sample() {
    Sample result;
    std::array<double, 3> sensor{};
    for (int a = 0; a < 3; ++a) {
        std::string name = std::string("in_accel_") + axes[a] + "_raw";
        TextRead read = reader(folder + "/" + name);
        if (read.error != 0 && isBusy(read.error)) {
            // Busy while the device streams to its buffer: keep the last sample.
            result.status = haveLast ? Sample::Status::ok : Sample::Status::busy;
            result.reading = last;
            return result;
        }
        if (read.error != 0) {
            result.error = label + ": " + name + ": " + std::strerror(read.error);
            return result;
        }
        std::optional<double> raw = parseNumber(read.text);
        if (!raw) {
            result.error = label + ": " + name + " is not a number";
            return result;
        }
        sensor[a] = (*raw + offset[a]) * scale[a]; // m/s^2
    }
    std::array<double, 3> device = toDeviceFrame(matrix, sensor);
    for (double& v : device)
        v /= standardGravity;
    Reading reading = readingFromG(device[0], device[1], device[2]);
    if (!std::isfinite(reading.x) || !std::isfinite(reading.y) || !std::isfinite(reading.z)) {
        result.error = label + ": reading out of range";
        return result;
    }
    last = reading;
    haveLast = true;
    result.status = Sample::Status::ok;
    result.reading = reading;
    return result;
}

std::unique_ptr<Accelerometer> findIioAccelerometer(const std::string& sysfsRoot,
                                                    std::string& problem, TextReader reader) {
    std::string devices = sysfsRoot + "/bus/iio/devices";
    for (const std::string& name : numberedEntries(devices, "iio:device")) {
        std::string why;
        auto device = IioAccelerometer::open(devices + "/" + name, why, reader);
        if (device)
            return device;
        // A device without accelerometer channels is no problem worth reporting.
        if (why.find(": no in_accel_") == std::string::npos && problem.empty())
            problem = why;
    }
    return nullptr;
}

} // namespace amstracker

#pragma once

#include "Accelerometer.h"
#include "MountMatrix.h"
#include "TextFile.h"

#include <array>
#include <memory>
#include <string>

namespace amstracker {

// An accelerometer of the Linux IIO interface: in_accel_{x,y,z}_raw in a device folder,
// read afresh on every sample; scale, offset and mount matrix are read once.
class IioAccelerometer : public Accelerometer {
  public:
    // None, with problem set to one line, when the folder is not a usable accelerometer.
    static std::unique_ptr<IioAccelerometer> open(const std::string& folder, std::string& problem,
                                                  TextReader reader = readTextFile);

    Sample sample() override;

    const std::array<double, 3>& scales() const { return scale; }
    const std::array<double, 3>& offsets() const { return offset; }
    const MountMatrix& mountMatrix() const { return matrix; }

  private:
    IioAccelerometer(std::string folder, TextReader reader);

    std::string folder;
    std::string label; // folder name, for messages
    TextReader reader;
    std::array<double, 3> scale{1, 1, 1};
    std::array<double, 3> offset{0, 0, 0};
    MountMatrix matrix = identityMatrix;
    bool haveLast = false;
    Reading last;
};

// The first usable accelerometer under <sysfsRoot>/bus/iio/devices, in device-number order.
std::unique_ptr<Accelerometer> findIioAccelerometer(const std::string& sysfsRoot,
                                                    std::string& problem,
                                                    TextReader reader = readTextFile);

} // namespace amstracker

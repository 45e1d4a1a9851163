#pragma once

#include "Accelerometer.h"

#include <array>
#include <memory>
#include <string>

namespace amstracker {

// An input node with INPUT_PROP_ACCELEROMETER (the motion sensors of game controllers),
// read with EVIOCGABS on ABS_X/Y/Z; the axis resolution is in units per g.
class EvdevAccelerometer : public Accelerometer {
  public:
    ~EvdevAccelerometer() override;
    Sample sample() override;

    // Takes an open node that is already known to be an accelerometer.
    EvdevAccelerometer(int fd, std::string path, std::array<int, 3> resolution);

  private:
    int fd;
    std::string path;
    std::array<int, 3> resolution;
};

// The first accelerometer node eventN under devInput. A node that may not be opened but
// that sysfs shows to be an accelerometer is named in problem, with the group to join.
std::unique_ptr<Accelerometer> findEvdevAccelerometer(const std::string& devInput,
                                                      const std::string& sysfsRoot,
                                                      std::string& problem);

} // namespace amstracker

#pragma once

#include "Accelerometer.h"
#include "InputDevices.h"
#include "TextFile.h"

#include <array>
#include <memory>
#include <string>

namespace amstracker {

// Which evdev axis (0 = ABS_X, 1 = ABS_Y, 2 = ABS_Z), with which sign, gives each axis of
// the device frame of Reading.h: toward the right edge, toward the far edge, out of the face.
struct AxisFrame {
    std::array<int, 3> axis;
    std::array<int, 3> sign;
};

// The frame of a motion sensor, from the name its driver gives the input device.
// hid-sony and hid-playstation ("... Motion Sensors"): x to the right, y up out of the
// face, z toward the player (their gyro axes are pitch, yaw and roll). hid-nintendo
// ("Nintendo Switch ... IMU"): x toward the triggers, y to the left, z up. Others are
// taken to be in the device frame already, as a laptop's sensor is.
AxisFrame axisFrameForDevice(const std::string& name);

// An input node with INPUT_PROP_ACCELEROMETER (the motion sensors of game controllers).
// It follows the node's ABS_X/Y/Z events, a report at a time (SYN_REPORT), and reads the
// axes afresh (EVIOCGABS) after the kernel dropped events; the resolution is in units per g.
class EvdevAccelerometer : public Accelerometer {
  public:
    // Takes an open node that is known to be an accelerometer.
    EvdevAccelerometer(InputDevices& devices, int fd, std::string path, std::string name,
                       std::array<int, 3> resolution, std::array<int, 3> values);
    ~EvdevAccelerometer() override;
    Sample sample() override;

    const std::string& deviceName() const { return name; }

  private:
    bool readEvents(std::string& error);
    bool resync(std::string& error);
    std::string label() const;

    InputDevices& devices;
    int fd;
    std::string path;
    std::string name;
    AxisFrame frame;
    std::array<int, 3> resolution;
    std::array<int, 3> values;  // as of the last report
    std::array<int, 3> pending; // of the report under way
    bool dropped = false;       // events lost until the next report
};

// The first accelerometer node eventN under devInput. A node that may not be opened but
// that sysfs shows to be an accelerometer is named in problem, with the group to join.
std::unique_ptr<Accelerometer> findEvdevAccelerometer(const std::string& devInput,
                                                      const std::string& sysfsRoot,
                                                      std::string& problem,
                                                      InputDevices& devices = kernelInputDevices(),
                                                      TextReader reader = readTextFile);

} // namespace amstracker

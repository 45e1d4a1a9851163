#pragma once

#include "tools/amstracker/InputDevices.h"

#include <linux/input.h>

#include <map>
#include <string>
#include <vector>

// An evdev node as a driver sets it up, with the events it hands over read by read.
struct RecordedDevice {
    std::string name;
    bool accelerometer = true;         // INPUT_PROP_ACCELEROMETER
    std::map<int, input_absinfo> axes; // by ABS_ code: range, fuzz, resolution, value
    std::vector<std::vector<input_event>> reads;
    int openError = 0; // errno of open, when it fails
    int endError = 0;  // errno of every read once reads are used up; 0: EAGAIN
    // Axis values that change in the kernel while the events saying so are lost in an
    // overflow, by the read after which they take effect.
    std::map<size_t, std::map<int, int>> unseen;

    // The same range, fuzz and resolution on ABS_X/Y/Z, as the drivers set them.
    void accelerometerAxes(int minimum, int maximum, int fuzz, int resolution);
};

// Stands in for the kernel: nodes by path.
class RecordedDevices : public amstracker::InputDevices {
  public:
    std::map<std::string, RecordedDevice> nodes;
    int opened = 0, closed = 0;

    int open(const std::string& path) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    ssize_t read(int fd, void* buffer, size_t size) override;
    void close(int fd) override;

  private:
    std::map<int, std::string> open_; // fd -> path
    std::map<int, size_t> nextRead;
};

// One report of the driver: the values given, each an ABS_ event, then SYN_REPORT.
std::vector<input_event> report(const std::vector<std::pair<int, int>>& codesAndValues,
                                bool timestamp = false);
input_event synEvent(int code);

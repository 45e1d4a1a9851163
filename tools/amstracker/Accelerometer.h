#pragma once

#include "Reading.h"

#include <string>

namespace amstracker {

struct Sample {
    enum class Status { ok, busy, failed };
    Status status = Status::failed;
    Reading reading;   // when ok
    std::string error; // when failed: one line for the user, without "amstracker: "
};

class Accelerometer {
  public:
    virtual ~Accelerometer() = default;
    virtual Sample sample() = 0;
};

} // namespace amstracker

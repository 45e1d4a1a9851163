#pragma once

#include <string>

// Reads the sensor tool's first two numbers of one chunk of output into x and y, and
// answers how many it read. Scanning stops at the first place that holds no number: a
// chunk that does not begin with a number changes nothing (it is not a reading), and
// one with a single number changes x only.
int parseTiltReading(const std::string& chunk, float& x, float& y);

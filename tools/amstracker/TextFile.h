#pragma once

#include <functional>
#include <optional>
#include <string>

namespace amstracker {

struct TextRead {
    int error = 0; // errno of the failed open or read, 0 on success
    std::string text;
};

// Reads a small attribute file (sysfs style) from the start each time.
TextRead readTextFile(const std::string& path);
using TextReader = std::function<TextRead(const std::string& path)>;

// A whole file's text as one finite number, blanks around it allowed.
std::optional<double> parseNumber(const std::string& text);

} // namespace amstracker

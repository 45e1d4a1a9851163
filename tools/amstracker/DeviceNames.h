#pragma once

#include <string>
#include <vector>

namespace amstracker {

// Entries of folder named prefix followed by a number, in numeric order
// ("iio:device2" before "iio:device10"). A missing folder gives none.
std::vector<std::string> numberedEntries(const std::string& folder, const std::string& prefix);

} // namespace amstracker

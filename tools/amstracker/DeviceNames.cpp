#include "DeviceNames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

namespace amstracker {

std::vector<std::string> numberedEntries(const std::string& folder, const std::string& prefix) {
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(),
                                              [](unsigned char c) { return std::isdigit(c); }))
            continue;
        found.emplace_back(std::stoul(digits), name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& entry : found)
        names.push_back(entry.second);
    return names;
}

} // namespace amstracker

#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// One folder for the whole run; each input is written to a file in it.
inline const std::string& fuzzFolder() {
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tiltwell-fuzz-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()));
    }();
    return folder;
}

inline std::string writeInput(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = fuzzFolder() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), long(size));
    return path;
}

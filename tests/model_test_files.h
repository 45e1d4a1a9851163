/*
 * Gives tests a temporary folder that lives as long as its TempDir object, and a way to read a
 * file back whole. Names passed to path and write are taken relative to that folder.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh folder under the system's temp folder, removed with its contents.
class TempDir {
  public:
    TempDir() {
        // mkdtemp writes the final name over the X characters, so it needs a string it may change.
        std::string pattern = (std::filesystem::temp_directory_path() / "tiltwell-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data()))
            root = made;
    }
    ~TempDir() {
        // With an error code remove_all reports failure without throwing, which matters in a
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    std::string path(const std::string& name) const { return (root / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        std::string p = path(name);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        // Binary mode keeps CR and LF as given. The stream closes at the end of this statement, so
        // the file is complete when its path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

  private:
    std::filesystem::path root;
};

inline std::string stringOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/*
 * Builds a throwaway directory tree that stands in for sysfs and the input folder, and removes it
 * with the object.
 */
#include "amstracker_fake_tree.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

FakeTree::FakeTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "amstracker-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    root = pattern;
    std::filesystem::create_directories(root + "/bus/iio/devices");
    std::filesystem::create_directories(devInput());
}

FakeTree::~FakeTree() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string FakeTree::device(int n) const {
    return root + "/bus/iio/devices/iio:device" + std::to_string(n);
}

void FakeTree::write(int n, const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(device(n));
    std::string path = device(n) + "/" + name;
    {
        // The inner block closes and flushes the stream before the rename, so a reader never opens
        // a half-written value.
        std::ofstream out(path + ".new");
        out << text;
    }
    std::filesystem::rename(path + ".new", path);
}

void FakeTree::accelerometer(int n, int x, int y, int z) const {
    write(n, "in_accel_x_raw", std::to_string(x) + "\n");
    write(n, "in_accel_y_raw", std::to_string(y) + "\n");
    write(n, "in_accel_z_raw", std::to_string(z) + "\n");
}

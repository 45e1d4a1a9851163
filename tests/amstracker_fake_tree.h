#pragma once

#include <filesystem>
#include <string>

// A temporary sysfs root with IIO devices made by the test, and an empty input folder.
class FakeTree {
  public:
    FakeTree();
    ~FakeTree();
    FakeTree(const FakeTree&) = delete;
    FakeTree& operator=(const FakeTree&) = delete;

    const std::string& sysfs() const { return root; }
    std::string devInput() const { return root + "/devinput"; }
    std::string device(int n) const;

    // Writes whole, by rename, as sysfs would show a new value.
    void write(int device, const std::string& name, const std::string& text) const;
    // An accelerometer reading raw values (x, y, z).
    void accelerometer(int device, int x, int y, int z) const;

  private:
    std::string root;
};

#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

// A fresh folder under the system's temporary folder, removed with the object.
struct TempFolder {
    std::filesystem::path path;
    TempFolder();
    ~TempFolder();
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Writes a mono 16-bit AIFF clip of the given length.
void writeClip(const std::string& path, double seconds, int rate = 22050);

// Writes an executable shell script.
void writeScript(const std::string& path, const std::string& body);

// Runs the Qt event loop until done() holds or the time is up; answers done().
bool runEventsUntil(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));

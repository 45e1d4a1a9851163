#pragma once

#include <optional>
#include <string>

// The whole file as text, none when it cannot be read.
std::optional<std::string> stringWithContentsOfFile(const std::string& path);

// "/a/b/c.obj" -> "/a/b", "/c.obj" -> "/", "c.obj" -> "".
std::string deletingLastPathComponent(const std::string& path);

// Joins with one "/" between; a name never replaces the folder, also when it
// begins with "/".
std::string appendingPathComponent(const std::string& folder, const std::string& name);

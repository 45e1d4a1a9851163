/*
 * Reads whole files and takes apart or joins paths as plain text, without asking the file system
 * whether they exist.
 */
#include "Files.h"

#include <fstream>
#include <iterator>
#include <sstream>

std::optional<std::string> stringWithContentsOfFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        return std::nullopt;
    return std::move(text).str();
}

std::string deletingLastPathComponent(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return "";
    if (slash == 0)
        return "/";
    // Cutting at the last slash can leave more of them: "a//b" becomes "a/" and then "a".
    p.resize(slash);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

std::string appendingPathComponent(const std::string& folder, const std::string& name) {
    size_t start = name.find_first_not_of('/');
    std::string tail = start == std::string::npos ? "" : name.substr(start);
    std::string head = folder;
    while (head.size() > 1 && head.back() == '/')
        head.pop_back();
    // An empty folder adds no slash, so a relative name stays relative: "" and "/b" give "b".
    if (head.empty())
        return tail;
    if (head == "/")
        return "/" + tail;
    return head + "/" + tail;
}

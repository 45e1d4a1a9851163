/*
 * Locates files in the Resources folder beside the running program, whose path Linux gives through
 * /proc/self/exe; the single instance works it out on first use.
 */
#include "Bundle.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

Bundle& Bundle::main() {
    static Bundle bundle;
    return bundle;
}

Bundle::Bundle() {
    std::error_code error;
    // On failure program is empty, and resources becomes the relative path "Resources".
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    resources = (program.parent_path() / "Resources").string();
}

std::optional<std::string> Bundle::pathForResource(const std::string& name,
                                                   const std::string& type) const {
    fs::path path = fs::path(resources) / (type.empty() ? name : name + "." + type);
    std::error_code error;
    if (!fs::exists(path, error))
        return std::nullopt;
    return path.string();
}

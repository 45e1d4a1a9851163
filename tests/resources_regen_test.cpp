// The committed resources are exactly what the generator writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <unistd.h>

#include "resources_files.h"

using namespace resources_test;
namespace fs = std::filesystem;

namespace {

// Files in resources/ that the generator does not write.
const std::set<std::string> handMade{"CMakeLists.txt", "Tiltwell.ui"};

std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (!handMade.count(entry.path().filename().string()))
            out.insert(entry.path().filename().string());
    return out;
}

int resgen(const std::string& arguments) {
    const std::string command = std::string(RESGEN_PATH) + " " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResourceGenerator, RewritesTheCommittedFilesByteForByte) {
    const fs::path out =
        fs::temp_directory_path() / ("tiltwell-resgen-" + std::to_string(getpid()));
    fs::remove_all(out);
    ASSERT_EQ(resgen("'" + (out / "fresh").string() + "'"), 0);
    const fs::path fresh = out / "fresh";
    const std::set<std::string> made = names(fresh);
    EXPECT_EQ(made, names(resourcesDir()));
    for (const std::string& name : made)
        EXPECT_TRUE(readFile((fresh / name).string()) == readFile(resourcesDir() + "/" + name))
            << name << " differs: run resgen on resources/";
    fs::remove_all(out);
}

TEST(ResourceGenerator, FailsClearlyWithoutAUsableFolder) {
    EXPECT_EQ(resgen(""), 2);
    EXPECT_EQ(resgen("/proc/no-such-folder"), 1);
}

} // namespace

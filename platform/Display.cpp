/*
 * Tests whether the X display Qt would use can be opened, before Qt tries. Command-line options
 * win over the environment, as usesX and displayProblem show. The test connection sits in
 * checkConnection until releaseDisplayCheck or the next check closes it.
 */
#include "Display.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include <xcb/xcb.h>

namespace {

xcb_connection_t* checkConnection = nullptr;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The value of a "-name value" option of Qt's own, or "".
std::string qtOption(int argc, char** argv, const char* name) {
    // Stops one short of the end, because a last argument has no value after it.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return "";
}

bool usesX(int argc, char** argv) {
    std::string platform = qtOption(argc, argv, "-platform");
    if (platform.empty())
        platform = environment("QT_QPA_PLATFORM");
    if (platform.empty())
        // Qt takes Wayland in a Wayland session and X otherwise.
        return !(environment("XDG_SESSION_TYPE") == "wayland" &&
                 !environment("WAYLAND_DISPLAY").empty());
    // A prefix test, so a platform with parameters such as "xcb:name=value" counts as well.
    return std::string_view(platform).starts_with("xcb");
}

} // namespace

std::optional<std::string> displayProblem(int argc, char** argv) {
    if (!usesX(argc, argv))
        return std::nullopt;
    std::string name = qtOption(argc, argv, "-display");
    if (name.empty())
        name = environment("DISPLAY");
    if (name.empty())
        return "there is no display to open: DISPLAY is not set";
    releaseDisplayCheck();
    checkConnection = xcb_connect(name.c_str(), nullptr);
    // xcb_connect returns an object even on failure, and that has to be disconnected too.
    if (xcb_connection_has_error(checkConnection)) {
        releaseDisplayCheck();
        return "cannot open the display \"" + name + "\"";
    }
    return std::nullopt;
}

void releaseDisplayCheck() {
    if (checkConnection)
        xcb_disconnect(checkConnection);
    checkConnection = nullptr;
}

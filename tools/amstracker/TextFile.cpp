/*
 * Reads a small file whole through plain POSIX calls and, as a separate step, turns such text into
 * a finite double. Failures come back as values: an errno beside the text, or an empty optional.
 */
#include "TextFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace amstracker {

TextRead readTextFile(const std::string& path) {
    TextRead result;
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = errno;
            // What was read before the failure is dropped, so a nonzero error comes with empty
            // text.
            result.text.clear();
            break;
        }
        if (n == 0)
            break;
        result.text.append(buffer, static_cast<size_t>(n));
        if (result.text.size() > 65536) { // no attribute is this long
            result.error = EFBIG;
            result.text.clear();
            break;
        }
    }
    ::close(fd);
    return result;
}

std::optional<double> parseNumber(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(start, &end);
    // strtod takes "inf" and "nan" without an error, so isfinite has to turn them away.
    if (end == start || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    for (const char* p = end; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
            return std::nullopt;
    return value;
}

} // namespace amstracker

/*
 * Formats a message, makes it printable and writes the same line to syslog and standard error.
 * printableText asks printableSequence at each position how many bytes form a printable character;
 * it copies those, or escapes one byte and tries again at the next.
 */
#include "SystemLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <syslog.h>

namespace {

// Length of the well-formed UTF-8 sequence at the start of text that encodes a
// printable character, or 0. C1 controls (U+0080 to U+009F) count as not printable.
size_t printableSequence(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // The text must not be empty here; the loop in printableText sees to that.
    const unsigned char lead = byte(0);
    size_t length;
    char32_t code;
    if (lead < 0x80)
        return lead >= 0x20 && lead != 0x7f ? 1 : 0;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2, code = lead & 0x1f;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3, code = lead & 0x0f;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4, code = lead & 0x07;
    else
        return 0;
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80)
            return 0;
        // Each further byte adds six bits: c3 a9 gives 3, then 3 * 64 + 0x29 = 0xe9.
        code = (code << 6) | (byte(i) & 0x3f);
    }
    // Two-byte forms need no such test, as leads c0 and c1 are refused above.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    if (overlong || surrogate || code > 0x10ffff || (code >= 0x80 && code <= 0x9f))
        return 0;
    return length;
}

} // namespace

std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        if (size_t n = printableSequence(text)) {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
            continue;
        }
        // Four characters and the terminator, as in \x0a for a line feed.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[0]));
        out += escaped;
        text.remove_prefix(1);
    }
    return out;
}

void systemLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up an argument list, so it gets a copy and the writing pass keeps the
    // original.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);

    line = printableText(line);
    // Passed as an argument, so a percent sign in the message is not taken as a format.
    syslog(LOG_NOTICE, "%s", line.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
}

#include "TiltReading.h"

#include <cctype>
#include <charconv>

namespace {
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Skips white space and line ends, then reads a decimal number (optional sign, digits,
// point, exponent). On failure neither the value nor the place changes.
bool scanFloat(const std::string& text, size_t& place, float& value) {
    size_t at = place;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Only plain decimals: no "inf", "nan" or hexadecimal.
    bool startsNumber =
        at < text.size() &&
        (isDigit(text[at]) || (text[at] == '.' && at + 1 < text.size() && isDigit(text[at + 1])));
    if (!startsNumber)
        return false;
    float read = 0;
    const char* first = text.data() + at;
    auto [end, error] =
        std::from_chars(first, text.data() + text.size(), read, std::chars_format::general);
    if (error != std::errc() || end == first) {
        return false;
    }
    value = negative ? -read : read;
    place = size_t(end - text.data());
    return true;
}
} // namespace

void parseTiltReading(const std::string& chunk, float& x, float& y) {
    size_t place = 0;
    float third = 0;
    if (scanFloat(chunk, place, x) && scanFloat(chunk, place, y))
        scanFloat(chunk, place, third);
}

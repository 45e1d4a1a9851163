/*
 * Reads literals, numbers and rests of lines from a text by moving one position forward through
 * it. A scan finds the next non-blank with skipped(), works out where the item ends and stores the
 * new position only once the item is accepted, so a failed scan or a peek moves nothing. The
 * scanner holds a view, so the characters must outlive it.
 */
#include "TextScanner.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {
bool isSkipped(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

// The result is at most text.size(), also when only blanks are left, so callers can hand it to
// substr() as it is.
size_t TextScanner::skipped() const {
    size_t p = position;
    while (p < text.size() && isSkipped(text[p]))
        ++p;
    return p;
}

bool TextScanner::isAtEnd() const {
    return skipped() >= text.size();
}

bool TextScanner::peekString(std::string_view literal) const {
    return text.substr(skipped()).starts_with(literal);
}

// This is a plain prefix test: "end" also matches the start of "ending", an empty literal matches
// anywhere, and one that begins with a blank cannot match because blanks are skipped first.
bool TextScanner::scanString(std::string_view literal) {
    if (!peekString(literal))
        return false;
    position = skipped() + literal.size();
    return true;
}

bool TextScanner::scanRestOfLine(std::string* into) {
    // Line ends are skipped too, so empty lines are passed over. The terminator after the text is
    // left for the next scan to skip.
    size_t start = skipped();
    if (start >= text.size())
        return false;
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos)
        end = text.size();
    if (into)
        *into = std::string(text.substr(start, end - start));
    position = end;
    return true;
}

// End of an integer starting at from, or from when there is none.
size_t TextScanner::intEnd(size_t from) const {
    size_t p = from;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        ++p;
    size_t digits = p;
    while (p < text.size() && isDigit(text[p]))
        ++p;
    return p > digits ? p : from;
}

// Returns from when no number starts there. "5." and ".5" are numbers and a lone "." is not; in
// "2em" the end falls after the 2, because an exponent counts only when it has digits.
size_t TextScanner::floatEnd(size_t from) const {
    size_t p = from;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        ++p;
    size_t mantissa = 0;
    while (p < text.size() && isDigit(text[p]))
        ++p, ++mantissa;
    if (p < text.size() && text[p] == '.') {
        size_t q = p + 1;
        size_t fraction = 0;
        while (q < text.size() && isDigit(text[q]))
            ++q, ++fraction;
        if (mantissa + fraction > 0) {
            p = q;
            mantissa += fraction;
        }
    }
    if (mantissa == 0)
        return from;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        size_t q = p + 1;
        if (q < text.size() && (text[q] == '+' || text[q] == '-'))
            ++q;
        size_t digits = q;
        while (q < text.size() && isDigit(text[q]))
            ++q;
        if (q > digits)
            p = q;
    }
    return p;
}

bool TextScanner::peekInt() const {
    size_t start = skipped();
    return intEnd(start) > start;
}

bool TextScanner::scanInt(int* into) {
    size_t start = skipped();
    size_t end = intEnd(start);
    if (end == start)
        return false;
    bool negative = text[start] == '-';
    long long value = 0;
    // Once value reaches this limit, further digits are consumed but not added, so it stays below
    // 10 * 2^32 and cannot overflow. 99999999999 stops at 9999999999, which is then cut to
    // 2147483647.
    constexpr long long limit = 1LL << 32;
    for (size_t p = start; p < end; ++p)
        if (isDigit(text[p]) && value < limit)
            value = value * 10 + (text[p] - '0');
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        value = std::numeric_limits<int>::min();
    if (into)
        *into = int(value);
    position = end;
    return true;
}

bool TextScanner::scanFloat(float* into) {
    size_t start = skipped();
    size_t end = floatEnd(start);
    if (end == start)
        return false;
    // from_chars takes no leading '+' and, unlike strtof, ignores the locale.
    size_t digits = start;
    bool negative = false;
    if (text[digits] == '+' || text[digits] == '-')
        negative = text[digits++] == '-';
    float value = 0;
    const char* first = text.data() + digits;
    const char* last = text.data() + end;
    auto [ptr, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too large gives infinity, too small zero, as the usual conversion does.
        double wide = 0;
        bool tiny;
        // The wider range of double tells the two cases apart: 1e-50 is below 1 and gives zero,
        // 1e50 gives infinity.
        if (std::from_chars(first, last, wide).ec == std::errc()) {
            tiny = std::fabs(wide) < 1;
        } else {
            std::string_view token(first, size_t(last - first));
            size_t e = token.find_first_of("eE");
            tiny = (e != std::string_view::npos && e + 1 < token.size() && token[e + 1] == '-') ||
                   token.find_first_not_of("0") == token.find('.');
        }
        value = tiny ? 0.0f : std::numeric_limits<float>::infinity();
    } else if (error != std::errc()) {
        return false;
    }
    if (into)
        *into = negative ? -value : value;
    position = end;
    return true;
}

// The result is empty only at or past the end, since a blank line still has its terminator. Adding
// its size to position therefore steps to the next line: "a\r\nb" at 0 gives three characters, and
// the next line starts at 3.
std::string_view lineAt(std::string_view text, size_t position) {
    if (position >= text.size())
        return {};
    size_t end = text.find_first_of("\r\n", position);
    if (end == std::string_view::npos)
        return text.substr(position);
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
        ++end;
    return text.substr(position, end + 1 - position);
}

std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text;
}

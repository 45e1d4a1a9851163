#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reads items from a text one after another. Before each item it skips blanks,
// tabs and line ends. A scan that fails leaves the position and the destination
// as they were.
class TextScanner {
  public:
    explicit TextScanner(std::string_view text) : text(text) {}

    // Consumes the literal when it comes next.
    bool scanString(std::string_view literal);
    // Takes the rest of the line: the text up to the first CR or LF (or the end),
    // blanks inside and at its end included; fails when that text is empty.
    bool scanRestOfLine(std::string* into);
    // A decimal number: optional sign, digits, optional fraction and exponent.
    bool scanFloat(float* into);
    // Optional sign and decimal digits; values beyond the range of int saturate.
    bool scanInt(int* into = nullptr);

    // Whether an integer or the literal comes next; nothing is consumed.
    bool peekInt() const;
    bool peekString(std::string_view literal) const;

    bool isAtEnd() const;
    size_t scanLocation() const { return position; }

  private:
    size_t skipped() const;
    size_t intEnd(size_t from) const;
    size_t floatEnd(size_t from) const;

    std::string_view text;
    size_t position = 0;
};

// The line that starts at position, its terminator included. Lines end at LF,
// CR, or CR LF taken as one end.
std::string_view lineAt(std::string_view text, size_t position);

// The text without the UTF-8 byte-order mark that some editors put at its start.
std::string_view withoutByteOrderMark(std::string_view text);

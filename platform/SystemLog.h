#pragma once

#include <string>
#include <string_view>

// One line to syslog(3) and the same line on standard error. printf-style;
// where the game logs a value's text it passes it as a C string. Bytes that a
// terminal would act on (control characters, and bytes that are not UTF-8 text)
// are written as \xNN, so a quoted file cannot break the line or drive the
// terminal. A write that fails (a closed pipe) is dropped.
void systemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text with those bytes written as \xNN.
std::string printableText(std::string_view text);

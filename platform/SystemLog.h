#pragma once

// One line to syslog(3) and the same line on standard error. printf-style;
// where the game logs a value's text it passes it as a C string.
void systemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

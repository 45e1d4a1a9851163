#include "TiltReading.h"

#include "platform/TextScanner.h"

int parseTiltReading(const std::string& chunk, float& x, float& y) {
    // A failed scan leaves its variable and the place alone, so the later ones fail too.
    TextScanner scanner(chunk);
    float third = 0;
    if (!scanner.scanFloat(&x))
        return 0;
    if (!scanner.scanFloat(&y))
        return 1;
    scanner.scanFloat(&third);
    return 2;
}

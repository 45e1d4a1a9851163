#include "MountMatrix.h"

#include "TextFile.h"

#include <sstream>

namespace amstracker {

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.push_back("");
    return parts;
}

} // namespace

std::optional<MountMatrix> parseMountMatrix(const std::string& text) {
    std::vector<std::string> rows = split(text, ';');
    if (rows.size() != 3)
        return std::nullopt;
    MountMatrix m{};
    for (size_t r = 0; r < 3; ++r) {
        std::vector<std::string> cells = split(rows[r], ',');
        if (cells.size() != 3)
            return std::nullopt;
        for (size_t c = 0; c < 3; ++c) {
            std::optional<double> value = parseNumber(cells[c]);
            if (!value)
                return std::nullopt;
            m[r][c] = *value;
        }
    }
    return m;
}

std::array<double, 3> toDeviceFrame(const MountMatrix& m, const std::array<double, 3>& v) {
    std::array<double, 3> out{};
    for (size_t r = 0; r < 3; ++r)
        out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
    return out;
}

} // namespace amstracker

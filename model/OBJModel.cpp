#include "OBJModel.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Files.h"
#include "platform/SystemLog.h"
#include "platform/TextScanner.h"

namespace {

std::string printable(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return std::string(line);
}

// Reads up to n floats; those that cannot be read stay 0.
bool readFloats(TextScanner& scanner, float* values, int n) {
    bool ok = true;
    for (int i = 0; i < n; ++i)
        ok = scanner.scanFloat(&values[i]) && ok;
    return ok;
}

bool inRange(int index, int count) {
    return index >= 0 && index < count;
}

// The file's 1-based index, 0-based; the lowest integer stays out of range
// rather than wrapping round.
int zeroBased(int index) {
    return index == INT_MIN ? INT_MIN : index - 1;
}

// What one reading pass needs beyond the model's own fields.
struct OBJReadState {
    Material* currentMaterial = nullptr;
    bool full[4] = {false, false, false, false}; // positions, normals, coordinates, faces
};

const char* const kindNames[4] = {"positions", "vertex normals", "texture coordinates", "faces"};

// Room for one more item of a kind; the first refusal of each kind is logged.
bool hasRoom(OBJReadState& state, int kind, int count, const std::string& path) {
    if (count < OBJModel::kCapacity)
        return true;
    if (!state.full[kind])
        systemLog("Loader Error: more than %d %s in %s; the rest are skipped", OBJModel::kCapacity,
                  kindNames[kind], path.c_str());
    state.full[kind] = true;
    return false;
}

void readFace(OBJModel& m, TextScanner& scanner, std::string_view line, OBJReadState& state,
              const std::string& path) {
    scanner.scanString("f");
    // A corner without a texture or normal index refers to item 0, so every
    // stored index stays inside its array.
    int a[3], b[3] = {1, 1, 1}, c[3] = {1, 1, 1};
    for (int k = 0; k < 3; ++k) {
        if (!scanner.scanInt(&a[k])) {
            systemLog("Loader Error: face with fewer than three corners is skipped: \"%s\"",
                      printable(line).c_str());
            return;
        }
        if (scanner.scanString("/")) {
            scanner.scanInt(&b[k]);
            if (scanner.scanString("/"))
                scanner.scanInt(&c[k]);
        }
    }
    if (!hasRoom(state, 3, m.faceCount, path))
        return;

    int n = m.faceCount;
    Face& face = m.faces[n];
    for (int k = 0; k < 3; ++k) {
        face.vertex[k] = zeroBased(a[k]);
        face.normals[k] = zeroBased(c[k]);
        face.texture[k] = zeroBased(b[k]);
        face.neighbours[k] = -1;
        m.triangles[n].vertex[k] = face.vertex[k];
    }
    face.material = state.currentMaterial;
    face.visible = 0;
    ++m.faceCount;
    ++m.triangleCount;
    if (scanner.peekInt())
        systemLog("Loader Error: assumes model is fully triangulated.");
}

// Indices may point forward in the file, so they are checked once all is read.
void dropFacesOutOfRange(OBJModel& m, const std::string& path) {
    int kept = 0;
    for (int n = 0; n < m.faceCount; ++n) {
        const Face& face = m.faces[n];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            ok = ok && inRange(face.vertex[k], m.vertexCount);
            // Item 0 stands in for an index the corner did not give, also when there are none.
            ok = ok && (face.texture[k] == 0 || inRange(face.texture[k], m.textureCount));
            ok = ok && (face.normals[k] == 0 || inRange(face.normals[k], m.normalCount));
        }
        if (!ok) {
            systemLog("Loader Error: face %d of %s uses an index outside the model; skipped", n + 1,
                      path.c_str());
            continue;
        }
        if (kept != n) {
            m.faces[kept] = face;
            m.triangles[kept] = m.triangles[n];
        }
        ++kept;
    }
    m.faceCount = m.triangleCount = kept;
}

// Settles the neighbours across one edge from its slots (3 * face + edge), in face order.
void linkFacesOnEdge(Face* faces, const int* slots, int count) {
    auto neighbour = [&](int slot) -> int& { return faces[slot / 3].neighbours[slot % 3]; };
    // The run of slots that belongs to the face of slots[from].
    auto runEnd = [&](int from) {
        int end = from + 1;
        while (end < count && slots[end] / 3 == slots[from] / 3)
            ++end;
        return end;
    };
    int firstEnd = runEnd(0);
    if (firstEnd == count)
        return; // one face alone: the edge is open
    int secondEnd = runEnd(firstEnd);

    for (int run = 0; run < count;) {
        int end = runEnd(run);
        bool open = false;
        for (int k = run; k < end; ++k)
            open = open || neighbour(slots[k]) < 0;
        if (open) {
            bool isFirst = run == 0;
            int otherBegin = isFirst ? firstEnd : 0, otherEnd = isFirst ? secondEnd : firstEnd;
            int i = slots[run] / 3, j = slots[otherBegin] / 3;
            for (int k = run; k < end; ++k)
                if (neighbour(slots[k]) < 0)
                    neighbour(slots[k]) = j;
            for (int k = otherBegin; k < otherEnd; ++k)
                neighbour(slots[k]) = i;
        }
        run = end;
    }
}

} // namespace

void OBJModel::initWithFile(const std::string& path) {
    vertexCount = normalCount = textureCount = faceCount = triangleCount = 0;
    collision = nullptr;

    std::string text = stringWithContentsOfFile(path).value_or("");
    std::string_view all = withoutByteOrderMark(text);
    OBJReadState state;

    for (size_t p = 0; p < all.size();) {
        std::string_view line = lineAt(all, p);
        p += line.size();
        TextScanner scanner(line);

        if (line.starts_with("#")) {
            continue;
        } else if (line.starts_with("mtllib")) {
            scanner.scanString("mtllib");
            std::string name;
            if (!scanner.scanRestOfLine(&name)) {
                systemLog("Loader Error: mtllib without a file name in %s", path.c_str());
                continue;
            }
            auto loader = std::make_unique<MTLLoader>();
            loader->initWithFile(pathBeside(path, name));
            if (materialLoader)
                replacedLoaders.push_back(std::move(materialLoader));
            materialLoader = std::move(loader);
        } else if (line.starts_with("usemtl")) {
            scanner.scanString("usemtl");
            std::string name;
            if (!scanner.scanRestOfLine(&name))
                systemLog("Loader Error: usemtl without a name in %s", path.c_str());
            state.currentMaterial = materialLoader ? materialLoader->getMaterial(name) : nullptr;
        } else if (line.starts_with("vn")) {
            scanner.scanString("vn");
            float value[3] = {0, 0, 0};
            if (!readFloats(scanner, value, 3))
                systemLog("Loader Error: unreadable number in \"%s\"", printable(line).c_str());
            if (!hasRoom(state, 1, normalCount, path))
                continue;
            Vector& n = normals[normalCount++];
            n.x = value[0], n.y = value[1], n.z = value[2];
        } else if (line.starts_with("vt")) {
            scanner.scanString("vt");
            float value[2] = {0, 0};
            if (!readFloats(scanner, value, 2))
                systemLog("Loader Error: unreadable number in \"%s\"", printable(line).c_str());
            if (!hasRoom(state, 2, textureCount, path))
                continue;
            textures[textureCount++] = TexCoord{value[0], -value[1]};
        } else if (line.starts_with("v")) {
            scanner.scanString("v");
            float value[3] = {0, 0, 0};
            if (!readFloats(scanner, value, 3))
                systemLog("Loader Error: unreadable number in \"%s\"", printable(line).c_str());
            if (!hasRoom(state, 0, vertexCount, path))
                continue;
            Vector& v = vertices[vertexCount++];
            v.x = value[0], v.y = value[1], v.z = value[2];
        } else if (line.starts_with("f")) {
            readFace(*this, scanner, line, state, path);
        }
    }

    dropFacesOutOfRange(*this, path);
    systemLog("%d,%d,%d", vertexCount, normalCount, faceCount);
    calculateNeigbours();
    calculateNormals();
}

void OBJModel::calculateNormals() {
    for (int n = 0; n < faceCount; ++n) {
        Face& face = faces[n];
        Vector p0 = vertices[face.vertex[0]];
        Vector p1 = vertices[face.vertex[1]];
        Vector p2 = vertices[face.vertex[2]];
        face.normal = (p0 - p2) * (p1 - p2);
    }
}

// The search has to give what comparing every edge of every face with every edge
// of every other face gives: for face i in order, for face j in order, each edge of
// i that has no neighbour yet takes j when j has the same edge, and j's matching
// edges take i. Faces only meet over a shared edge, so each edge is settled on its
// own, from the faces that have it, in face order: a face i with an edge still open
// gives those edges the first other face j on the edge, and all of j's edges of
// that kind take i. With all edges open at the start, two faces name each other;
// of three or more, the first names the last and the others name the first.
void OBJModel::calculateNeigbours() {
    const int slots = 3 * faceCount; // edge e of face n is slot 3n + e

    // Number the distinct edges, by their two position indices in either order.
    std::unordered_map<uint64_t, int> edgeNumbers;
    edgeNumbers.reserve(size_t(slots));
    std::vector<int> edgeOf(static_cast<size_t>(slots));
    for (int s = 0; s < slots; ++s) {
        const Face& face = faces[s / 3];
        int a = face.vertex[s % 3], b = face.vertex[(s % 3 + 1) % 3];
        uint64_t key = uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b));
        edgeOf[s] = edgeNumbers.try_emplace(key, int(edgeNumbers.size())).first->second;
    }

    // The slots of each edge together, in face order.
    std::vector<int> begin(edgeNumbers.size() + 1, 0);
    for (int s = 0; s < slots; ++s)
        ++begin[edgeOf[s] + 1];
    std::partial_sum(begin.begin(), begin.end(), begin.begin());
    std::vector<int> next(begin.begin(), begin.end() - 1);
    std::vector<int> sorted(static_cast<size_t>(slots));
    for (int s = 0; s < slots; ++s)
        sorted[next[edgeOf[s]]++] = s;

    for (size_t edge = 0; edge + 1 < begin.size(); ++edge)
        linkFacesOnEdge(faces, &sorted[begin[edge]], begin[edge + 1] - begin[edge]);
}

/*
 * Turns a model and a light direction into the sides of a shadow volume, and those sides into
 * window rectangles. markLitFaces has to run first, because silhouetteStrips reads the flags it
 * leaves in the faces and sweeps an edge only where a lit face has no lit neighbour.
 * groupNearbyStrips then sorts the strips into bins by place. For a bin, addStripAbove cuts each
 * strip at a height and feeds the remaining corners to a WindowBounds, which projects them and
 * widens its rectangle.
 */
#include "ShadowVolume.h"

#include <algorithm>
#include <cmath>

#include "OBJModel.h"

void markLitFaces(OBJModel& model, Vector light) {
    for (int i = 0; i < model.faceCount; i++) {
        Face& face = model.faces[i];
        // The operator ^ is the dot product and binds looser than <, hence the parentheses. A
        // normal (0, 0, 1) under light (0, 0, -1) gives -1, so that face is lit.
        face.visible = (face.normal ^ light) < 0 ? 1 : 0;
    }
}

namespace {

bool isSilhouette(const OBJModel& model, int neighbour) {
    // An index outside the face array counts as an unlit neighbour, so the border of an open mesh
    // casts a side too. The range tests must precede the array access.
    return neighbour < 0 || neighbour >= model.faceCount || !model.faces[neighbour].visible;
}

// The light is not normalised, so its length scales the sweep: (0, 0, -1) moves a point by 100
// units, (0, 0, -2) by 200.
Vector swept(Vector point, Vector light) {
    Vector far = light;
    far *= kShadowExtrusion;
    far += point;
    return far;
}

} // namespace

std::vector<ShadowStrip> silhouetteStrips(const OBJModel& model, Vector light) {
    std::vector<ShadowStrip> strips;
    for (int i = 0; i < model.faceCount; i++) {
        const Face& face = model.faces[i];
        if (!face.visible)
            continue;
        for (int e = 0; e < 3; e++) {
            if (!isSilhouette(model, face.neighbours[e]))
                continue;
            // Edge e runs from corner e to the next one, edge 2 from corner 2 back to corner 0;
            // neighbours[e] must be numbered the same way.
            Vector a = model.vertices[face.vertex[e]];
            Vector b = model.vertices[face.vertex[(e + 1) % 3]];
            strips.push_back({{a, swept(a, light), b, swept(b, light)}});
        }
    }
    return strips;
}

std::vector<std::vector<ShadowStrip>> groupNearbyStrips(const std::vector<ShadowStrip>& strips) {
    if (strips.empty())
        return {};
    // Binned by the middle of their edges on a square grid over the model's x-y extent,
    // some thirty to a bin and no more than nine bins: a change of scissor box between
    // two bins costs the renderer about what a few strips' tails do.
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    auto middle = [](const ShadowStrip& s, int axis) {
        return axis == 0 ? (s.corner[0].x + s.corner[2].x) / 2
                         : (s.corner[0].y + s.corner[2].y) / 2;
    };
    for (const ShadowStrip& s : strips)
        for (int axis = 0; axis < 2; ++axis) {
            lo[axis] = std::min(lo[axis], middle(s, axis));
            hi[axis] = std::max(hi[axis], middle(s, axis));
        }
    // 120 strips give sqrt(4) = 2, so four bins; 10 strips round to 1, a single bin.
    const int n = std::clamp(int(std::lround(std::sqrt(strips.size() / 30.0))), 1, 3);
    auto bin = [&](const ShadowStrip& s, int axis) {
        const float span = hi[axis] - lo[axis];
        // With no extent along an axis everything falls in bin 0, avoiding a division by zero. The
        // strip at the maximum computes to n, which the clamp brings back to n - 1.
        const int b = span > 0 ? int((middle(s, axis) - lo[axis]) / span * n) : 0;
        return std::clamp(b, 0, n - 1);
    };
    std::vector<std::vector<ShadowStrip>> bins(size_t(n) * n);
    for (const ShadowStrip& s : strips)
        bins[size_t(bin(s, 1)) * n + bin(s, 0)].push_back(s);
    std::erase_if(bins, [](const auto& b) { return b.empty(); });
    return bins;
}

WindowBounds::WindowBounds(const float toClip[16], const int viewport[4])
    : x0(INFINITY), y0(INFINITY), x1(-INFINITY), y1(-INFINITY) {
    std::copy(toClip, toClip + 16, m);
    std::copy(viewport, viewport + 4, view);
}

void WindowBounds::add(const Vector& p) {
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = m[r] * p.x + m[4 + r] * p.y + m[8 + r] * p.z + m[12 + r];
    // Written as a negation so that a NaN w is caught as well. Dividing by a w near or below zero
    // would project the point to a meaningless place.
    if (!(clip[3] > 1e-6f)) {
        inFront = false;
        return;
    }
    const float x = view[0] + (clip[0] / clip[3] + 1) * 0.5f * view[2];
    const float y = view[1] + (clip[1] / clip[3] + 1) * 0.5f * view[3];
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
}

void WindowBounds::rect(int out[4]) const {
    // Needs at least one added point, since the initial infinities have no int value. Limiting to
    // the viewport while still in float keeps far-off coordinates from overflowing the conversion.
    const float left = std::max(std::floor(x0) - 1, float(view[0]));
    const float bottom = std::max(std::floor(y0) - 1, float(view[1]));
    const float right = std::min(std::ceil(x1) + 1, float(view[0] + view[2]));
    const float top = std::min(std::ceil(y1) + 1, float(view[1] + view[3]));
    out[0] = int(left);
    out[1] = int(bottom);
    out[2] = right > left ? int(right - left) : 0;
    out[3] = top > bottom ? int(top - bottom) : 0;
}

void addStripAbove(WindowBounds& bounds, const ShadowStrip& strip, const float place[16],
                   float height) {
    // Only the third row of the matrix is needed: world z serves as the height.
    auto worldHeight = [&](const Vector& p) {
        return place[2] * p.x + place[6] * p.y + place[10] * p.z + place[14];
    };
    // The strip's quadrilateral A, A', B', B cut by the height: the corners at or above it
    // and the points where its sides cross it.
    const Vector* c = strip.corner;
    const Vector ring[4] = {c[0], c[1], c[3], c[2]};
    for (int k = 0; k < 4; ++k) {
        const Vector& p = ring[k];
        const Vector& q = ring[(k + 1) % 4];
        const float hp = worldHeight(p), hq = worldHeight(q);
        if (hp >= height)
            bounds.add(p);
        if ((hp < height) != (hq < height)) {
            // The ends lie on different sides of the height, so the divisor is not zero. Heights 2
            // and -2 cut at 1 give t = -1 / -4 = 0.25.
            const float t = (height - hp) / (hq - hp);
            bounds.add(p + (q - p) * t);
        }
    }
}

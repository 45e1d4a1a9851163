/*
 * Turns the block grid of a maze into the triangle mesh of a board. Layout converts block and cell
 * indices to world rectangles, and addFloor and addWalls then walk their grids and emit quads with
 * them. Both put a side face only where a solid tile borders an open one, so no faces are hidden
 * between neighbours. Each begins a solid of its own, so floor and walls share no position index
 * even where they touch.
 */
#include "Board.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace resgen {

namespace {

struct Rect {
    double x0, y0, x1, y1;
    // Strict on all four sides. It is asked about tile midpoints, which lie strictly between cut
    // lines, so the edges never matter.
    bool contains(double x, double y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
};

// Maps indices to world coordinates with the origin at the middle of the board. Even blocks are
// strips of wall thickness centred on a grid line, odd blocks the space between two strips. It
// holds references, so the maze and the sizes must outlive it.
class Layout {
  public:
    Layout(const Maze& maze, const BoardSize& size) : maze_(maze), size_(size) {}

    // World extent of block b along one axis.
    double low(int b) const { return line(b / 2) + (b % 2 == 0 ? -half() : half()); }
    // With 5 cells of 2.0 and walls of 0.4, line(0) is -5, so block 0 spans -5.2 to -4.8 and block
    // 1 spans -4.8 to -3.2.
    double high(int b) const {
        return b % 2 == 0 ? line(b / 2) + half() : line(b / 2 + 1) - half();
    }
    Rect block(int bx, int by) const { return {low(bx), low(by), high(bx), high(by)}; }
    Rect cell(Cell c) const { return block(2 * c.x + 1, 2 * c.y + 1); }
    Rect hole(Cell c) const {
        const Rect r = cell(c);
        const double cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2, h = size_.hole / 2;
        return {cx - h, cy - h, cx + h, cy + h};
    }
    Rect board() const {
        const int last = maze_.blocks() - 1;
        return {low(0), low(0), high(last), high(last)};
    }

  private:
    double half() const { return size_.wall / 2; }
    // The 2.0 keeps the half when the cell count is odd; integer division would push the board off
    // centre.
    double line(int k) const { return size_.cell * (k - maze_.cells() / 2.0); }

    const Maze& maze_;
    const BoardSize& size_;
};

// The set hands its keys out in ascending order, so two neighbouring results bound one tile.
std::vector<double> sortedLines(std::set<long long> keys) {
    std::vector<double> out;
    for (long long k : keys)
        out.push_back(static_cast<double>(k) / 1e6);
    return out;
}

// Lines are compared in whole millionths. An edge reached by two calculations that differ in the
// last bits then gives one cut and not a sliver of a tile.
long long lineKey(double v) {
    return std::llround(v * 1e6);
}

// The floor is cut along every block edge and hole edge, so holes and the goal tile
// are whole grid cells and every rim edge is shared with exactly one side quad.
void addFloor(Mesh& mesh, const Maze& maze, const Layout& layout, const BoardSize& size) {
    std::set<long long> keys;
    for (int b = 0; b < maze.blocks(); ++b) {
        keys.insert(lineKey(layout.low(b)));
        keys.insert(lineKey(layout.high(b)));
    }
    std::vector<Rect> holes;
    for (Cell c : maze.holes()) {
        holes.push_back(layout.hole(c));
        keys.insert(lineKey(holes.back().x0));
        keys.insert(lineKey(holes.back().x1));
        keys.insert(lineKey(holes.back().y0));
        keys.insert(lineKey(holes.back().y1));
    }
    // The board is square, so both axes are cut alike.
    std::set<long long> keysY = keys;
    const std::vector<double> xs = sortedLines(keys), ys = sortedLines(keysY);
    // Lines bound tiles, so there is one tile fewer than lines.
    const int nx = static_cast<int>(xs.size()) - 1, ny = static_cast<int>(ys.size()) - 1;

    // Indices outside the grid count as open, which gives the slab its outer rim faces. Inside, a
    // tile is open when its midpoint lies in a hole; the cuts along hole edges make that true of
    // the whole tile.
    auto solid = [&](int i, int j) {
        if (i < 0 || j < 0 || i >= nx || j >= ny)
            return false;
        const double mx = (xs[i] + xs[i + 1]) / 2, my = (ys[j] + ys[j + 1]) / 2;
        return std::none_of(holes.begin(), holes.end(),
                            [&](const Rect& h) { return h.contains(mx, my); });
    };
    const Rect goal = layout.cell(maze.goal());
    mesh.beginSolid();
    const double fs = 1.0 / size.floorTexture, ws = 1.0 / size.wallTexture, z0 = -size.slab;
    auto floorUV = [fs](Vec3 p) { return std::pair{p.x * fs, p.y * fs}; };
    // Spreads one image over the whole goal cell, not over each tile. Cuts made for holes
    // elsewhere can split the cell, and the pieces still join into one picture.
    auto goalUV = [&goal](Vec3 p) {
        return std::pair{(p.x - goal.x0) / (goal.x1 - goal.x0),
                         (p.y - goal.y0) / (goal.y1 - goal.y0)};
    };
    auto baseUV = [ws](Vec3 p) { return std::pair{p.x * ws, p.y * ws}; };
    // u follows the axis the side runs along. The other coordinate is constant on that face and
    // would smear the image into stripes.
    auto sideUV = [ws](bool alongX) {
        return [ws, alongX](Vec3 p) { return std::pair{(alongX ? p.x : p.y) * ws, p.z * ws}; };
    };

    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            if (!solid(i, j))
                continue;
            const double x0 = xs[i], x1 = xs[i + 1], y0 = ys[j], y1 = ys[j + 1];
            const bool isGoal = goal.contains((x0 + x1) / 2, (y0 + y1) / 2);
            const std::array<Vec3, 4> top{{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}};
            if (isGoal)
                mesh.quad("goal", top, {0, 0, 1}, goalUV);
            else
                mesh.quad("floor", top, {0, 0, 1}, floorUV);
            mesh.quad("base", {{{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}},
                      {0, 0, -1}, baseUV);
            // The corners here need not be counter-clockwise, because quad swaps two of them when
            // their winding disagrees with the normal. The normal, however, must point out of the
            // slab.
            if (!solid(i - 1, j))
                mesh.quad("base", {{{x0, y0, 0}, {x0, y1, 0}, {x0, y1, z0}, {x0, y0, z0}}},
                          {-1, 0, 0}, sideUV(false));
            if (!solid(i + 1, j))
                mesh.quad("base", {{{x1, y0, 0}, {x1, y1, 0}, {x1, y1, z0}, {x1, y0, z0}}},
                          {1, 0, 0}, sideUV(false));
            if (!solid(i, j - 1))
                mesh.quad("base", {{{x0, y0, 0}, {x1, y0, 0}, {x1, y0, z0}, {x0, y0, z0}}},
                          {0, -1, 0}, sideUV(true));
            if (!solid(i, j + 1))
                mesh.quad("base", {{{x0, y1, 0}, {x1, y1, 0}, {x1, y1, z0}, {x0, y1, z0}}},
                          {0, 1, 0}, sideUV(true));
        }
}

// All walls as one solid open at its foot (the floor hides it; a face turned down is
// never lit, so the shadow volume is the same). Every block has its own top, and a
// side wherever it borders open floor, so faces in one plane meet edge to edge:
// no seam inside a wall for the ball to knock on, and no silhouette edge there.
void addWalls(Mesh& mesh, const Maze& maze, const Layout& layout, const BoardSize& size) {
    const int n = maze.blocks();
    // Beyond the grid counts as open, so the outer walls get their outward faces. The range test
    // has to come first: maze.solid does no check, and bx = -1 would land in another row.
    auto solid = [&](int bx, int by) {
        return bx >= 0 && by >= 0 && bx < n && by < n && maze.solid(bx, by);
    };
    const double z0 = 0, z1 = size.wallHeight, s = 1.0 / size.wallTexture;
    auto xz = [s](Vec3 p) { return std::pair{p.x * s, p.z * s}; };
    auto yz = [s](Vec3 p) { return std::pair{p.y * s, p.z * s}; };
    auto xy = [s](Vec3 p) { return std::pair{p.x * s, p.y * s}; };
    mesh.beginSolid();
    for (int by = 0; by < n; ++by)
        for (int bx = 0; bx < n; ++bx) {
            if (!solid(bx, by))
                continue;
            const Rect r = layout.block(bx, by);
            const double x0 = r.x0, x1 = r.x1, y0 = r.y0, y1 = r.y1;
            mesh.quad("wall", {{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}}, {0, 0, 1},
                      xy);
            // Two solid blocks side by side in the open give two tops and six sides, as the two
            // faces between them are left out.
            if (!solid(bx, by - 1))
                mesh.quad("wall", {{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}},
                          {0, -1, 0}, xz);
            if (!solid(bx, by + 1))
                mesh.quad("wall", {{{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}},
                          {0, 1, 0}, xz);
            if (!solid(bx - 1, by))
                mesh.quad("wall", {{{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}}},
                          {-1, 0, 0}, yz);
            if (!solid(bx + 1, by))
                mesh.quad("wall", {{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}},
                          {1, 0, 0}, yz);
        }
}

} // namespace

Mesh boardMesh(const Maze& maze, const BoardSize& size) {
    Mesh mesh;
    const Layout layout(maze, size);
    // The order of these two calls fixes the vertex numbering and the material order in the
    // written file.
    addFloor(mesh, maze, layout, size);
    addWalls(mesh, maze, layout, size);
    return mesh;
}

} // namespace resgen

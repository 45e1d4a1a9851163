/*
 * Builds the whole maze in the constructor, on a block grid that starts out solid. Cells are
 * opened, passages carved between them and the route to the goal searched; then dead ends become
 * traps and posts without walls are cleared. The order is fixed by need: the route follows carved
 * passages, and the traps must avoid the route. The seed is the only source of chance.
 */
#include "Maze.h"

#include <algorithm>
#include <queue>

namespace resgen {

namespace {

// carve picks among candidates listed in this order, so reordering the steps changes the maze a
// seed gives.
constexpr Cell steps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

} // namespace

// blocks() reads n_, so n_ has to stay declared before solid_. Start and goal must lie inside the
// grid, as they index vectors unchecked.
Maze::Maze(int n, uint64_t seed, Cell start, Cell goal)
    : n_(n), start_(start), goal_(goal), solid_(blocks() * blocks(), true) {
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            set(2 * x + 1, 2 * y + 1, false);
    Random random(seed);
    carve(random);
    findRoute();
    placeTraps();
    dropLonePosts();
}

// For adjacent cells only: their blocks are 2a + 1 and 2b + 1, and the wall halfway between is a +
// b + 1. Cells (1, 0) and (2, 0) meet at block (4, 1).
bool Maze::open(Cell a, Cell b) const {
    return !solid(a.x + b.x + 1, a.y + b.y + 1);
}

std::vector<Cell> Maze::openNeighbours(Cell c) const {
    std::vector<Cell> out;
    for (Cell s : steps) {
        const Cell d{c.x + s.x, c.y + s.y};
        if (d.x >= 0 && d.y >= 0 && d.x < n_ && d.y < n_ && open(c, d))
            out.push_back(d);
    }
    return out;
}

// Depth-first carving from the start gives one long winding passage with side branches.
void Maze::carve(Random& random) {
    std::vector<bool> seen(n_ * n_, false);
    std::vector<Cell> stack{start_};
    seen[start_.y * n_ + start_.x] = true;
    // The stack holds the path back to the start, and a cell with no unseen neighbour is popped to
    // resume from the one before. Each cell is entered once, so exactly one path joins any two
    // cells.
    while (!stack.empty()) {
        const Cell c = stack.back();
        std::vector<Cell> fresh;
        for (Cell s : steps) {
            const Cell d{c.x + s.x, c.y + s.y};
            if (d.x >= 0 && d.y >= 0 && d.x < n_ && d.y < n_ && !seen[d.y * n_ + d.x])
                fresh.push_back(d);
        }
        if (fresh.empty()) {
            stack.pop_back();
            continue;
        }
        const Cell d = fresh[random.below(static_cast<int>(fresh.size()))];
        set(c.x + d.x + 1, c.y + d.y + 1, false);
        seen[d.y * n_ + d.x] = true;
        stack.push_back(d);
    }
}

// Breadth-first search in which from holds the index of each cell's predecessor, or -1 while
// unseen. The start is its own predecessor, which ends the walk back from the goal.
void Maze::findRoute() {
    std::vector<int> from(n_ * n_, -1);
    std::queue<Cell> queue;
    queue.push(start_);
    from[start_.y * n_ + start_.x] = start_.y * n_ + start_.x;
    while (!queue.empty()) {
        const Cell c = queue.front();
        queue.pop();
        for (Cell d : openNeighbours(c))
            if (from[d.y * n_ + d.x] < 0) {
                from[d.y * n_ + d.x] = c.y * n_ + c.x;
                queue.push(d);
            }
    }
    // Relies on the goal having been reached, which holds because carve connects all cells.
    for (int i = goal_.y * n_ + goal_.x;; i = from[i]) {
        route_.push_back({i % n_, i / n_});
        if (i == from[i])
            break;
    }
    std::reverse(route_.begin(), route_.end());
}

// Dead ends off the route get a hole in the floor; one on the rim loses its outer wall.
void Maze::placeTraps() {
    std::vector<Cell> deadEnds;
    for (int y = 0; y < n_; ++y)
        for (int x = 0; x < n_; ++x) {
            const Cell c{x, y};
            if (openNeighbours(c).size() == 1 &&
                std::find(route_.begin(), route_.end(), c) == route_.end())
                deadEnds.push_back(c);
        }
    auto onRim = [&](Cell c) { return c.x == 0 || c.y == 0 || c.x == n_ - 1 || c.y == n_ - 1; };
    // An x of -1 means no gap yet, so the first rim dead end in row order wins.
    for (Cell c : deadEnds)
        if (onRim(c) && edgeGap_.x < 0)
            edgeGap_ = c;
    // The gap cell gets no hole as well, and holes stop at two.
    for (Cell c : deadEnds)
        if (!(c == edgeGap_) && holes_.size() < 2)
            holes_.push_back(c);
    if (edgeGap_.x < 0)
        return;
    // A corner cell touches two outer walls. The x tests come first, so it loses only the one on
    // its x side.
    const Cell c = edgeGap_;
    if (c.x == 0)
        set(0, 2 * c.y + 1, false);
    else if (c.x == n_ - 1)
        set(2 * n_, 2 * c.y + 1, false);
    else if (c.y == 0)
        set(2 * c.x + 1, 0, false);
    else
        set(2 * c.x + 1, 2 * n_, false);
}

// A post that no wall reaches would stand alone in the passage.
void Maze::dropLonePosts() {
    // Steps of two visit just the posts. Their neighbours are wall blocks, so clearing one post
    // cannot change the result for another.
    for (int by = 0; by < blocks(); by += 2)
        for (int bx = 0; bx < blocks(); bx += 2) {
            bool reached = false;
            if (bx > 0 && solid(bx - 1, by))
                reached = true;
            if (bx + 1 < blocks() && solid(bx + 1, by))
                reached = true;
            if (by > 0 && solid(bx, by - 1))
                reached = true;
            if (by + 1 < blocks() && solid(bx, by + 1))
                reached = true;
            if (!reached)
                set(bx, by, false);
        }
}

} // namespace resgen

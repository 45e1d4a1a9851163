#pragma once

#include <cstdint>
#include <vector>

#include "Random.h"

namespace resgen {

struct Cell {
    int x, y;
    bool operator==(const Cell&) const = default;
};

// A square maze of n x n cells laid out as a (2n+1) x (2n+1) grid of blocks: odd-odd
// blocks are cells, even-odd and odd-even blocks the walls between them, even-even the
// posts where walls meet.
class Maze {
  public:
    Maze(int n, uint64_t seed, Cell start, Cell goal);

    int cells() const { return n_; }
    int blocks() const { return 2 * n_ + 1; }
    bool solid(int bx, int by) const { return solid_[index(bx, by)]; }

    Cell start() const { return start_; }
    Cell goal() const { return goal_; }
    const std::vector<Cell>& route() const { return route_; }
    const std::vector<Cell>& holes() const { return holes_; }
    // The outer wall opened so the ball can roll off the board there.
    Cell edgeGap() const { return edgeGap_; }

  private:
    int index(int bx, int by) const { return by * blocks() + bx; }
    void set(int bx, int by, bool value) { solid_[index(bx, by)] = value; }
    bool open(Cell a, Cell b) const;
    std::vector<Cell> openNeighbours(Cell c) const;
    void carve(Random& random);
    void findRoute();
    void placeTraps();
    void dropLonePosts();

    int n_;
    Cell start_, goal_;
    std::vector<bool> solid_;
    std::vector<Cell> route_, holes_;
    Cell edgeGap_{-1, -1};
};

} // namespace resgen

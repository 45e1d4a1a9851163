// The ball under the game's own world on the committed maze: it rolls along the walls
// without knocking, and no tilt or frame time sends it through a wall or the floor.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/Controller.h"
#include "play_ball.h"

using namespace play_test;

namespace {

// A straight stretch of wall face: the plane `axis` = `plane`, facing `side` (+1 or -1)
// along that axis, from `lo` to `hi` along the other one.
struct WallFace {
    int axis, side;
    float plane, lo, hi;
};

// The maze's walls and floor as a ball meets them, read from its faces.
class Board {
  public:
    explicit Board(const OBJModel& maze) : maze(maze) {
        std::map<std::tuple<int, int, long>, std::vector<std::pair<float, float>>> planes;
        for (int f = 0; f < maze.faceCount; ++f) {
            if (!is(f, "wall"))
                continue;
            const Vector &a = corner(f, 0), &b = corner(f, 1), &c = corner(f, 2);
            const float nx = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
            const float ny = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
            if (std::abs(nx) < 1e-6f && std::abs(ny) < 1e-6f)
                continue; // a top
            const int axis = std::abs(nx) > std::abs(ny) ? 0 : 1;
            const int side = (axis == 0 ? nx : ny) > 0 ? 1 : -1;
            const auto along = [axis](const Vector& v) { return axis == 0 ? v.y : v.x; };
            planes[{axis, side, std::lround((axis == 0 ? a.x : a.y) * 1000)}].push_back(
                {std::min({along(a), along(b), along(c)}),
                 std::max({along(a), along(b), along(c)})});
        }
        for (auto& [key, stretches] : planes) {
            std::sort(stretches.begin(), stretches.end());
            for (auto [lo, hi] : stretches) {
                WallFace* last = faces.empty() ? nullptr : &faces.back();
                const auto [axis, side, plane] = key;
                if (last && last->axis == axis && last->side == side &&
                    std::lround(last->plane * 1000) == plane && lo <= last->hi + 1e-4f)
                    last->hi = std::max(last->hi, hi);
                else
                    faces.push_back({axis, side, plane / 1000.0f, lo, hi});
            }
        }
    }

    // Under the top of a wall.
    bool inWall(float x, float y) const { return covered(x, y, true); }
    // Over floor that holds the ball up: not over a hole or off the board.
    bool onFloor(float x, float y) const { return covered(x, y, false); }
    bool ballOnFloor(float x, float y) const {
        for (auto [dx, dy] : {std::pair{0.0f, 0.0f},
                              {radius, 0.0f},
                              {-radius, 0.0f},
                              {0.0f, radius},
                              {0.0f, -radius}})
            if (!onFloor(x + dx, y + dy))
                return false;
        return true;
    }

    std::vector<WallFace> faces;

  private:
    bool is(int f, const char* material) const {
        const Material* m = maze.faces[f].material;
        return m && m->name == material;
    }
    const Vector& corner(int f, int k) const { return maze.vertices[maze.faces[f].vertex[k]]; }

    bool covered(float x, float y, bool walls) const {
        for (int f = 0; f < maze.faceCount; ++f) {
            if (walls ? !is(f, "wall") : !(is(f, "floor") || is(f, "goal")))
                continue;
            const Vector &a = corner(f, 0), &b = corner(f, 1), &c = corner(f, 2);
            if (a.z != b.z || a.z != c.z || (walls ? a.z <= 0 : a.z != 0))
                continue;
            const auto side = [&](const Vector& p, const Vector& q) {
                return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
            };
            const float s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
            if ((s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0))
                return true;
            if (!walls && ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)))
                return true;
        }
        return false;
    }

    const OBJModel& maze;
};

// Where the ball's centre is at the start of each world step.
std::vector<Vec3> path;
void followBall(const NewtonBody* body) {
    path.push_back(truePosition());
    PhysicsApplyForceAndTorque(body);
}

class Maze : public testing::Test {
  protected:
    void SetUp() override {
        makeWorld(committedMaze());
        ASSERT_GT(model->faceCount, 0);
        board = std::make_unique<Board>(*model);
    }
    void TearDown() override { destroyWorld(); }
    std::unique_ptr<Board> board;
};

} // namespace

// Along each wall face with floor beside it, both ways: a ball rolling at 3 m/s, held
// against the face by a tilt toward it, from where it can start (a radius from an
// inner corner, at the face's end at an outer one) to short of the far corner.
TEST_F(Maze, RollingAlongEveryWallMakesNoKnock) {
    int rolls = 0;
    for (const WallFace& face : board->faces) {
        const int across = face.axis, along = 1 - face.axis;
        const float beside = face.plane + face.side * radius;
        auto at = [&](float a) {
            Vec3 p{0, 0, radius};
            p[across] = beside;
            p[along] = a;
            return p;
        };
        auto innerCorner = [&](float end, int outward) {
            Vec3 p = at(end + outward * 0.1f);
            p[across] = face.plane + face.side * 0.1f;
            return board->inWall(p[0], p[1]);
        };
        for (int dir : {1, -1}) {
            const float from = dir > 0 ? face.lo : face.hi, to = dir > 0 ? face.hi : face.lo;
            const float a0 = from + dir * (innerCorner(from, -dir) ? radius + 0.02f : 0.02f);
            float a1 = to - dir * (innerCorner(to, dir) ? radius + 0.2f : 0.02f);
            for (float a = a0; (a1 - a) * dir > 0; a += 0.05f * dir)
                if (!board->ballOnFloor(at(a)[0], at(a)[1])) {
                    a1 = a - dir * (radius + 0.2f); // no floor beside the wall from here on
                    break;
                }
            if (!board->ballOnFloor(at(a0)[0], at(a0)[1]) || (a1 - a0) * dir < 0.3f)
                continue;
            SCOPED_TRACE(testing::Message()
                         << "along the face "
                         << "xy"[across] << " = " << face.plane << " from " << a0 << " to " << a1);
            Vec3 velocity{};
            velocity[along] = 3.0f * dir;
            rollBall(at(a0), velocity[0], velocity[1]);
            float tilt[2] = {0, 0};
            tilt[across] = -face.side * 1.0f;
            holdTilt(tilt[0], tilt[1]);
            fastestContact = 0;
            for (int i = 0; i < 300 && (a1 - truePosition()[along]) * dir > 0; ++i)
                frame(1.0f / 60, tilt[0], tilt[1]);
            EXPECT_LT(fastestContact, 0.1f);
            EXPECT_GE((truePosition()[along] - a1) * dir, 0) << "did not get along";
            EXPECT_NEAR(truePosition()[across], beside, 0.01f) << "left the wall";
            EXPECT_NEAR(truePosition()[2], radius, 0.005f) << "left the floor";
            ++rolls;
        }
    }
    EXPECT_GT(rolls, 40) << "the faces were not found";
}

TEST_F(Maze, NoTiltOrFrameTimeSendsTheBallThroughAWallOrTheFloor) {
    struct Run {
        const char* what;
        float frame;   // as the world is asked to step: frame time times the speed
        float seconds; // of play
        float tilt;    // at full tilt, in eight directions; none: off the board
    };
    const Run runs[] = {
        {"full tilt, 1/60 s frames", 1.0f / 60, 20, 3},
        {"full tilt, 0.25 s frames at speed 2", 0.5f, 20, 3},
        {"off the board, down and put back, 1/60 s frames", 1.0f / 60, 6, 0},
        {"off the board, down and put back, 0.25 s frames at speed 2", 0.5f, 6, 0},
    };
    NewtonBodySetForceAndTorqueCallback(ballBody, followBall);
    for (const Run& run : runs) {
        for (int direction = 0; direction < (run.tilt ? 8 : 1); ++direction) {
            SCOPED_TRACE(testing::Message() << run.what << ", direction " << direction);
            const float angle = direction * static_cast<float>(M_PI) / 4;
            const float tx = std::round(run.tilt * std::cos(angle));
            const float ty = std::round(run.tilt * std::sin(angle));
            if (run.tilt)
                putBall({initialBallMatrix[12], initialBallMatrix[13], initialBallMatrix[14]});
            else
                putBall({7, 7, radius});
            holdTilt(0, 0);
            path.clear();
            for (float t = 0; t < run.seconds; t += run.frame)
                frame(run.frame, tx, ty);
            int inWall = 0, underFloor = 0, resets = 0;
            for (size_t i = 1; i < path.size(); ++i) {
                const Vec3 &p = path[i - 1], &q = path[i];
                if (std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]) > 1.0f) {
                    ++resets; // put back at the start
                    continue;
                }
                for (float s = 0; s <= 1; s += 0.25f) {
                    const float x = p[0] + (q[0] - p[0]) * s, y = p[1] + (q[1] - p[1]) * s,
                                z = p[2] + (q[2] - p[2]) * s;
                    inWall += z < 0.6f && z > -0.3f && board->inWall(x, y);
                    underFloor += z < 0 && z > -0.3f && board->onFloor(x, y);
                }
            }
            EXPECT_EQ(inWall, 0);
            EXPECT_EQ(underFloor, 0);
            if (!run.tilt) {
                EXPECT_EQ(resets, 1);
                EXPECT_NEAR(truePosition()[2], radius, 0.01f) << "landed at the start";
            }
        }
    }
}

// The ball under the game's own world and tilt, driven at many frame rates: the play
// is the same at each, and the drawn ball moves smoothly.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/Controller.h"
#include "play_ball.h"

using namespace play_test;

namespace {

// Jitter keeps the average: a shorter and a longer frame together last exactly two plain ones. At
// 1/60 s they alternate between 15 ms and about 18.3 ms.
struct FrameTime {
    float seconds;
    bool jittered; // alternately 10 % shorter and longer
    float at(int frame) const { return jittered ? seconds * (frame % 2 ? 1.1f : 0.9f) : seconds; }
};

std::string name(const FrameTime& t) {
    std::ostringstream text;
    text << "1/" << std::lround(1 / t.seconds) << " s" << (t.jittered ? " jittered" : "");
    return text.str();
}

std::vector<FrameTime> frameTimes() {
    std::vector<FrameTime> times;
    // Nine rates, each steady and jittered, give 18 frame times.
    for (bool jittered : {false, true})
        for (float rate : {30, 60, 80, 120, 144, 165, 240, 500, 1000})
            times.push_back({1 / rate, jittered});
    return times;
}

// Frames of the given time adding up to about `seconds`, from frame `first` on.
int run(const FrameTime& time, float seconds, float tx, int first = 0) {
    // The count comes from the unjittered time, so an odd number of jittered frames is off by a
    // tenth of one frame. The returned index lets a following run carry on the short and long
    // alternation where this one stopped.
    const int frames = static_cast<int>(std::lround(seconds / time.seconds));
    for (int i = first; i < first + frames; ++i)
        frame(time.at(i), tx, 0);
    return first + frames;
}

// The ball rests on open floor for 2 s, then the board is tilted toward +x and held:
// how far the ball has gone after `seconds`, as drawn.
float rolledAfter(const FrameTime& time, float tilt, float seconds) {
    makeWorld(flatFloor());
    putBall({0, 0, radius});
    holdTilt(0, 0);
    // Settling first means the distance measured later comes from the tilt and not from the ball's
    // placement.
    const int settled = run(time, 2, 0);
    const float start = truePosition()[0];
    // Puts gravity straight at its steady value, so the blending toward a new tilt plays no part
    // in the result.
    holdTilt(tilt, 0);
    run(time, seconds, tilt, settled);
    return drawnPosition()[0] - start;
}

// The least tilt (to 0.01) that sets a resting ball rolling: 0.3 m in 3 s.
float startingTilt(const FrameTime& time) {
    // Bisection: still holds a tilt that left the ball at rest and rolls one that moved it, with 3
    // assumed to be enough. Nine halvings bring the gap from 3 to about 0.006. If no tilt moves
    // the ball the result stays 3, which the caller's upper bound rejects.
    float still = 0, rolls = 3;
    while (rolls - still > 0.01f) {
        const float tilt = (still + rolls) / 2;
        (rolledAfter(time, tilt, 3) > 0.3f ? rolls : still) = tilt;
    }
    return rolls;
}

class Steps : public testing::Test {
  protected:
    // Worlds are made inside the tests, since one test may need many of them, so there is no
    // matching SetUp.
    void TearDown() override { destroyWorld(); }
};

} // namespace

TEST_F(Steps, TheTiltThatStartsARestingBallIsTheSameAtEveryFrameTime) {
    std::ostringstream table;
    float lowest = 3, highest = 0;
    for (const FrameTime& time : frameTimes()) {
        const float tilt = startingTilt(time);
        table << name(time) << ": " << tilt << "\n";
        lowest = std::min(lowest, tilt);
        highest = std::max(highest, tilt);
    }
    EXPECT_GE(lowest, 0.6f) << table.str();
    EXPECT_LE(highest, 0.9f) << table.str();
    // If all tilts lie within 10 % of some value t, the lowest is at least 0.9 t and the highest
    // at most 1.1 t. A lowest of 0.72 thus allows a highest of 0.88.
    EXPECT_LE(highest, lowest * 1.1f / 0.9f) << "not within 10 % of one tilt\n" << table.str();
}

TEST_F(Steps, UnderOneTiltTheBallGoesAsFarAtEveryFrameTime) {
    std::ostringstream table;
    float nearest = 1e9f, farthest = -1e9f;
    for (const FrameTime& time : frameTimes()) {
        // A tilt of 1.5 is well above the 0.9 allowed for starting a resting ball, so it should
        // roll at every frame time.
        const float x = rolledAfter(time, 1.5f, 2);
        table << name(time) << ": " << x << " m\n";
        nearest = std::min(nearest, x);
        farthest = std::max(farthest, x);
    }
    // Without this, balls that never moved would agree perfectly and pass the spread check below.
    EXPECT_GT(nearest, 1.0f) << table.str();
    EXPECT_LE(farthest - nearest, 0.05f) << table.str();
}

TEST_F(Steps, AtTwoHundredFortyFramesASecondTheDrawnBallMovesInEveryFrame) {
    makeWorld(flatFloor());
    // The ball needs this push: the tilt of 0.5 used here is below the 0.6 expected to start one
    // from rest.
    rollBall({0, 0, radius}, 1.0f, 0.5f);
    holdTilt(0.5f, 0);
    for (int i = 0; i < 60; ++i) // under way
        frame(1.0f / 240, 0.5f, 0);
    int still = 0;
    Vec3 last = drawnPosition();
    for (int i = 0; i < 480; ++i) {
        frame(1.0f / 240, 0.5f, 0);
        // An exact comparison on purpose: a frame counts as still only when all three coordinates
        // are unchanged.
        still += drawnPosition() == last;
        last = drawnPosition();
    }
    EXPECT_EQ(still, 0);
    EXPECT_GT(speed(), 0.5f) << "still rolling";
}

TEST_F(Steps, ABallLeftOnLevelFloorComesToRestAndStays) {
    struct Arrival {
        const char* how;
        Vec3 at, velocity, omega;
    };
    // The spin of the slowly rolling ball is (-vy / radius, vx / radius, 0), which makes its
    // contact point stand still on the floor. The creeping ball starts at three times the speed
    // allowed later, so it has to be brought to rest too.
    const Arrival arrivals[] = {
        {"dropped from the start's height", {0, 0, 2}, {}, {}},
        {"dropped while drifting", {0, 0, 2}, {0.05f, 0.02f, 0}, {}},
        {"rolling slowly", {0, 0, radius}, {0.3f, 0.1f, 0}, {-0.1f / radius, 0.3f / radius, 0}},
        {"sliding without spin", {0, 0, radius}, {0.2f, -0.1f, 0}, {}},
        {"creeping", {0, 0, radius}, {0.0003f, 0, 0}, {}},
    };
    for (const Arrival& arrival : arrivals) {
        SCOPED_TRACE(arrival.how);
        makeWorld(flatFloor());
        putBall(arrival.at, arrival.velocity, arrival.omega);
        holdTilt(0, 0);
        for (int i = 0; i < 180; ++i)
            frame(1.0f / 60, 0, 0);
        EXPECT_LT(speed(), 1e-4f) << "after 3 s";
        const Vec3 resting = truePosition();
        float fastest = 0;
        for (int i = 0; i < 600; ++i) {
            frame(1.0f / 60, 0, 0);
            // Taking the highest speed over all frames catches a brief twitch that the final
            // position would hide.
            fastest = std::max(fastest, speed());
        }
        EXPECT_LT(fastest, 1e-4f) << "in the 10 s after";
        // Stricter than the speed limit alone: creeping at just under 1e-4 for 10 s would cover
        // almost 1 mm, ten times what is allowed here.
        EXPECT_NEAR(truePosition()[0], resting[0], 1e-4f);
        EXPECT_NEAR(truePosition()[1], resting[1], 1e-4f);
    }
}

/*
 * Checks the sound player on generated clips, then the bump sound built on it. The player tests
 * cover volume, rewinding and files that cannot be opened. The bump tests point the bundle at a
 * temporary folder and call bumpSound with chosen contact speeds, reading the outcome from the
 * global mv. Because mv outlives a single test, the fixture resets it before and after each one.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "app/BumpSound.h"
#include "app/Controller.h"
#include "platform/Bundle.h"
#include "platform/SoundPlayer.h"
#include "play_support.h"

namespace {
using namespace std::chrono_literals;

TEST(SoundPlayer, KeepsVolumeAndPlaysForTheClipsDuration) {
    TempFolder folder;
    writeClip(folder.file("short.aif"), 0.15);
    SoundPlayer player;
    ASSERT_TRUE(player.open(folder.file("short.aif")));
    EXPECT_FALSE(player.isPlaying());

    player.setVolume(0.05f);
    EXPECT_FLOAT_EQ(player.volume(), 0.05f);
    player.setVolume(1.7f); // louder than full scale is kept as asked
    EXPECT_FLOAT_EQ(player.volume(), 1.7f);

    player.gotoBeginning();
    player.start();
    EXPECT_TRUE(player.isPlaying());
    // Well past the 0.15 s clip. This sleep runs no Qt events, so isPlaying() has to turn false
    // without them.
    std::this_thread::sleep_for(400ms);
    EXPECT_FALSE(player.isPlaying());

    // Starting again at the end plays nothing until it is rewound.
    player.start();
    EXPECT_FALSE(player.isPlaying());
    player.gotoBeginning();
    player.start();
    EXPECT_TRUE(player.isPlaying());
}

TEST(SoundPlayer, UnreadableFileIsRefused) {
    TempFolder folder;
    // writeScript serves here just to make a file that exists but holds no audio.
    writeScript(folder.file("noise.aif"), "not a sound\n");
    SoundPlayer player;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(player.open(folder.file("noise.aif")));
    EXPECT_FALSE(player.open(folder.file("absent.aif")));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("absent.aif"), std::string::npos) << log;
    // Starting after a failed open must be harmless and leave the player silent.
    player.start();
    EXPECT_FALSE(player.isPlaying());
}

class BumpSound : public testing::Test {
  protected:
    TempFolder folder;
    void SetUp() override {
        // At two seconds the clip is still playing when a test makes its next contact, which the
        // restart rule depends on.
        writeClip(folder.file("Bop.aif"), 2.0);
        Bundle::main().setResourcePath(folder.path.string());
        mv.reset();
    }
    void TearDown() override { mv.reset(); }
};

TEST_F(BumpSound, FirstContactMakesThePlayerEvenWhenSilent) {
    // 0.05 is under the 0.1 threshold, so nothing is heard, yet mv must be set afterwards.
    bumpSound(0.05f);
    ASSERT_TRUE(mv);
    EXPECT_FALSE(mv->isPlaying());
}

TEST_F(BumpSound, ThresholdIsStrictAndNaNIsSilent) {
    // 0.1 itself is silent because the speed must exceed it, and NaN is silent because a
    // comparison with it is false.
    for (float speed : {0.1f, 0.0f, -3.0f, NAN}) {
        bumpSound(speed);
        EXPECT_FALSE(mv->isPlaying()) << speed;
    }
}

TEST_F(BumpSound, PlayingSoundRestartsOnlyForAFasterContact) {
    bumpSound(0.5f);
    EXPECT_TRUE(mv->isPlaying());
    // The volume is a tenth of the contact speed: 0.5 gives 0.05 and 3.0 gives 0.3.
    EXPECT_FLOAT_EQ(mv->volume(), 0.05f);

    // The speed is compared with the volume itself, so 0.2 beats 0.05.
    bumpSound(0.2f);
    EXPECT_TRUE(mv->isPlaying());
    EXPECT_FLOAT_EQ(mv->volume(), 0.02f);

    bumpSound(3.0f);
    EXPECT_FLOAT_EQ(mv->volume(), 0.3f);
    // Now 0.2 is below the current volume of 0.3, so the contact is ignored and the volume stays.
    bumpSound(0.2f);
    EXPECT_FLOAT_EQ(mv->volume(), 0.3f);
}

TEST_F(BumpSound, MissingSoundIsLookedForOnceAndStaysSilent) {
    // This folder does not exist. The path has to change before the first contact, since the
    // lookup is not repeated: two contacts leave one line in the log.
    Bundle::main().setResourcePath(folder.file("empty"));
    testing::internal::CaptureStderr();
    bumpSound(0.5f);
    bumpSound(0.9f);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(mv);
    EXPECT_FALSE(mv->isPlaying());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("Bop.aif"), std::string::npos) << log;
}
} // namespace

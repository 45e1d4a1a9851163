/*
 * Checks option parsing, mount matrix parsing, and finding and sampling IIO accelerometers whose
 * files are written through FakeTree. A reading test writes raw, scale, offset or matrix files,
 * opens the device and compares a sample with the expected axes. Samples are in units of 1/44 g
 * with y reversed, so where 1000 counts make 1 g an expected value is the raw count times 0.044.
 * Files are changed after opening where a test is about sample() and not about open().
 */
#include "amstracker_fake_tree.h"

#include "tools/amstracker/EvdevAccelerometer.h"
#include "tools/amstracker/IioAccelerometer.h"
#include "tools/amstracker/MountMatrix.h"
#include "tools/amstracker/Options.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

using namespace amstracker;

namespace {

constexpr const char* oneGPerThousand = "0.00980665\n"; // raw 1000 = 1 g

// A failed ASSERT leaves this helper only; the calling test carries on with its next line.
void expectReading(const Sample& sample, double x, double y, double z) {
    ASSERT_EQ(sample.status, Sample::Status::ok) << sample.error;
    EXPECT_NEAR(sample.reading.x, x, 1e-9);
    EXPECT_NEAR(sample.reading.y, y, 1e-9);
    EXPECT_NEAR(sample.reading.z, z, 1e-9);
}

std::unique_ptr<IioAccelerometer> openDevice(const FakeTree& tree, int n,
                                             TextReader reader = readTextFile) {
    std::string problem;
    auto device = IioAccelerometer::open(tree.device(n), problem, std::move(reader));
    // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(device) << problem;
    return device;
}

} // namespace

TEST(AmstrackerOptions, AcceptedForms) {
    struct Case {
        std::vector<std::string> args;
        bool stream;
        double interval;
        bool help;
    } cases[] = {
        {{"-su 0.1"}, true, 0.1, false},      // as the game passes it: one argument
        {{"-su", "0.25"}, true, 0.25, false}, // the same as separate arguments
        {{"-s", "-u", "2"}, true, 2.0, false},
        {{"-su0.5"}, true, 0.5, false},
        {{"  -s  "}, true, 0.1, false},
        {{}, false, 0.1, false},
        {{"-h"}, false, 0.1, true},
    };
    // Where no interval is given, with or without -s, 0.1 is expected.
    for (const auto& c : cases) {
        ParsedOptions parsed = parseOptions(c.args);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.options.stream, c.stream);
        EXPECT_DOUBLE_EQ(parsed.options.interval, c.interval);
        EXPECT_EQ(parsed.options.help, c.help);
    }
}

TEST(AmstrackerOptions, RejectedForms) {
    // The interval has to be a finite number above zero, with an upper limit that 1e9 exceeds, and
    // nothing may follow it.
    const std::vector<std::string> cases[] = {
        {"-x"},      {"-su"},     {"-su 0"},   {"-su -1"}, {"-su abc"},       {"-su 0.1x"},
        {"-su nan"}, {"-su inf"}, {"-su 1e9"}, {"stream"}, {"-su 0.1 extra"},
    };
    for (const auto& args : cases) {
        ParsedOptions parsed = parseOptions(args);
        EXPECT_FALSE(parsed.ok) << args.front();
        EXPECT_FALSE(parsed.error.empty());
    }
}

TEST(AmstrackerMountMatrix, ParsesKernelFormAndRejectsOthers) {
    auto m = parseMountMatrix("0, 1, 0; -1, 0, 0; 0, 0, 1\n");
    ASSERT_TRUE(m);
    // Each row times the vector gives one component: 0*1 + 1*2 + 0*3 = 2 for the first row, -1*1 =
    // -1 for the second.
    EXPECT_EQ(toDeviceFrame(*m, {1, 2, 3}), (std::array<double, 3>{2, -1, 3}));
    auto halves = parseMountMatrix("0.5,0,0;0,0.5,0;0,0,-0.5");
    ASSERT_TRUE(halves);
    EXPECT_EQ(toDeviceFrame(*halves, {2, 4, 6}), (std::array<double, 3>{1, 2, -3}));

    for (const char* bad :
         {"", "1, 0, 0; 0, 1, 0", "1, 0; 0, 1; 0, 0", "1, 0, 0, 0; 0, 1, 0; 0, 0, 1",
          "1, 0, 0; 0, one, 0; 0, 0, 1", "1, 0, 0; 0, 1, 0; 0, 0, 1;"})
        EXPECT_FALSE(parseMountMatrix(bad)) << bad;
}

TEST(AmstrackerIio, SharedScaleGivesSensorUnitAndAxisSense) {
    FakeTree tree;
    // x: 10 counts are 0.01 g, times 44 is 0.44. y: -20 counts are -0.02 g, reversed and times 44
    // is 0.88.
    tree.accelerometer(0, 10, -20, 1000);
    tree.write(0, "in_accel_scale", oneGPerThousand);
    // 1/44 g per unit; y is flipped so that a far edge tipped down reads positive.
    expectReading(openDevice(tree, 0)->sample(), 0.44, 0.88, 44.0);
}

TEST(AmstrackerIio, PerAxisScaleAndOffsetTakePrecedence) {
    FakeTree tree;
    tree.accelerometer(0, 10, -20, 1000);
    tree.write(0, "in_accel_scale", oneGPerThousand);
    tree.write(0, "in_accel_x_scale", "0.0196133\n"); // twice the shared scale
    tree.write(0, "in_accel_offset", "5\n");
    // An axis's own offset replaces the shared one and is not added to it: z becomes 1000 - 500,
    // or 22 units, while x and y take the shared 5.
    tree.write(0, "in_accel_z_offset", "-500\n");
    auto device = openDevice(tree, 0);
    EXPECT_NEAR(device->scales()[0], 0.0196133, 1e-12);
    EXPECT_NEAR(device->scales()[1], 0.00980665, 1e-12);
    expectReading(device->sample(), (10 + 5) * 2 * 0.044, -(-20 + 5) * 0.044, (1000 - 500) * 0.044);
}

TEST(AmstrackerIio, NoScaleMeansRawIsAlreadyMetresPerSecondSquared) {
    FakeTree tree;
    tree.accelerometer(0, 0, 0, 0);
    // 9.80665 is one g in metres per second squared, so 44 is expected with no scale file present.
    tree.write(0, "in_accel_z_raw", "9.80665\n");
    expectReading(openDevice(tree, 0)->sample(), 0, 0, 44.0);
}

TEST(AmstrackerIio, MountMatrixIsAppliedUnderEachName) {
    for (const char* name : {"mount_matrix", "in_mount_matrix", "in_accel_mount_matrix"}) {
        FakeTree tree;
        tree.accelerometer(0, 10, -20, 1000);
        tree.write(0, "in_accel_scale", oneGPerThousand);
        tree.write(0, name, "0, 1, 0; -1, 0, 0; 0, 0, 1\n");
        // Device frame (-0.02, -0.01, 1) g.
        SCOPED_TRACE(name);
        // The matrix is applied before y is reversed: -0.01 g on the device's y axis becomes 0.44.
        expectReading(openDevice(tree, 0)->sample(), -0.88, 0.44, 44.0);
    }
}

TEST(AmstrackerIio, UnreadableMountMatrixFallsBackToIdentity) {
    FakeTree tree;
    tree.accelerometer(0, 10, -20, 1000);
    tree.write(0, "in_accel_scale", oneGPerThousand);
    tree.write(0, "mount_matrix", "garbage\n");
    expectReading(openDevice(tree, 0)->sample(), 0.44, 0.88, 44.0);
}

TEST(AmstrackerIio, RawFilesAreReadAgainOnEverySample) {
    FakeTree tree;
    tree.accelerometer(0, 0, 0, 1000);
    tree.write(0, "in_accel_scale", oneGPerThousand);
    auto device = openDevice(tree, 0);
    expectReading(device->sample(), 0, 0, 44.0);
    tree.accelerometer(0, -342, 0, 940);
    expectReading(device->sample(), -342 * 0.044, 0, 940 * 0.044);
}

TEST(AmstrackerIio, BusyReadRepeatsTheLastSample) {
    FakeTree tree;
    tree.accelerometer(0, 100, 0, 1000);
    tree.write(0, "in_accel_scale", oneGPerThousand);
    bool busy = true;
    // The reader fails on the y file alone, and holds busy by reference so that the test can
    // switch it between samples.
    auto device = openDevice(tree, 0, [&busy](const std::string& path) {
        if (busy && path.ends_with("_y_raw"))
            return TextRead{EBUSY, ""};
        return readTextFile(path);
    });
    EXPECT_EQ(device->sample().status, Sample::Status::busy); // nothing to repeat yet
    busy = false;
    expectReading(device->sample(), 4.4, 0, 44.0);
    busy = true;
    tree.accelerometer(0, 900, 0, 0);
    // x now holds 900 and z 0, yet the earlier sample comes back whole; nothing of the interrupted
    // reading is mixed in.
    expectReading(device->sample(), 4.4, 0, 44.0);
}

TEST(AmstrackerIio, OtherReadErrorsFailWithTheFileNamed) {
    FakeTree tree;
    tree.accelerometer(0, 0, 0, 1000);
    auto device = openDevice(tree, 0);
    // Replaced after opening, so that the failure belongs to sample().
    std::filesystem::remove(tree.device(0) + "/in_accel_x_raw");
    std::filesystem::create_directory(tree.device(0) + "/in_accel_x_raw"); // EISDIR on read
    Sample failed = device->sample();
    EXPECT_EQ(failed.status, Sample::Status::failed);
    EXPECT_NE(failed.error.find("iio:device0: in_accel_x_raw"), std::string::npos) << failed.error;

    tree.write(1, "in_accel_x_raw", "12abc\n");
    tree.write(1, "in_accel_y_raw", "\n");
    tree.write(1, "in_accel_z_raw", "0\n");
    // Text that is not wholly a number is found at sampling, not at opening, which openDevice
    // expects to succeed.
    EXPECT_EQ(openDevice(tree, 1)->sample().status, Sample::Status::failed);
}

TEST(AmstrackerIio, FindsFirstAccelerometerInDeviceNumberOrder) {
    FakeTree tree;
    tree.write(0, "in_voltage0_raw", "7\n"); // not an accelerometer
    tree.write(1, "in_accel_x_raw", "1\n");  // lacks y and z
    // Ten is written before two and would also come first in text order, so the numbers themselves
    // have to be compared. Without a scale file the raw 2000 of device 2 is taken as metres per
    // second squared, about 203.9 g.
    tree.accelerometer(10, 0, 0, 1000);
    tree.accelerometer(2, 0, 0, 2000);
    std::string problem;
    auto found = findIioAccelerometer(tree.sysfs(), problem);
    ASSERT_TRUE(found);
    EXPECT_TRUE(problem.empty()) << problem;
    EXPECT_NEAR(found->sample().reading.z, 2000 / 9.80665 * 44.0, 1e-6); // iio:device2, not 10
}

TEST(AmstrackerIio, DeviceFolderMayBeALink) {
    // As in the real sysfs, where each iio:deviceN links to the device's own folder.
    FakeTree tree;
    tree.accelerometer(7, 0, 0, 1000);
    tree.write(7, "in_accel_scale", oneGPerThousand);
    // After the rename no iio:device7 is left, so the search can succeed only through the link.
    std::filesystem::rename(tree.device(7), tree.sysfs() + "/real-device");
    std::filesystem::create_directory_symlink(tree.sysfs() + "/real-device", tree.device(0));
    std::string problem;
    auto found = findIioAccelerometer(tree.sysfs(), problem);
    ASSERT_TRUE(found) << problem;
    expectReading(found->sample(), 0, 0, 44.0);
}

TEST(AmstrackerIio, BadScaleIsReportedWhenNothingElseWorks) {
    FakeTree tree;
    tree.accelerometer(0, 0, 0, 1000);
    tree.write(0, "in_accel_scale", "fast\n");
    // The search gives null and leaves the reason here, with the device named first.
    std::string problem;
    EXPECT_FALSE(findIioAccelerometer(tree.sysfs(), problem));
    EXPECT_EQ(problem, "iio:device0: cannot read in_accel_scale as a number");
}

TEST(AmstrackerSearch, NothingFoundInEmptyOrMissingFolders) {
    FakeTree tree;
    std::filesystem::create_directories(tree.devInput());
    { std::ofstream(tree.devInput() + "/event0") << "not a device"; }
    // A missing folder or a plain file called event0 counts as finding nothing, not as a problem,
    // so the text is still empty after the four searches.
    std::string problem;
    EXPECT_FALSE(findIioAccelerometer(tree.sysfs(), problem));
    EXPECT_FALSE(findEvdevAccelerometer(tree.devInput(), tree.sysfs(), problem));
    EXPECT_FALSE(findIioAccelerometer(tree.sysfs() + "/missing", problem));
    EXPECT_FALSE(findEvdevAccelerometer(tree.sysfs() + "/missing", tree.sysfs(), problem));
    EXPECT_TRUE(problem.empty()) << problem;
}

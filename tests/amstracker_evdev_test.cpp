// The evdev path of the tool against recorded devices, set up with the ranges,
// resolutions and event streams of the kernel drivers that make motion-sensor nodes.

#include "amstracker_fake_tree.h"
#include "amstracker_recorded_device.h"

#include "tools/amstracker/EvdevAccelerometer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace amstracker;

namespace {

// Proper acceleration in g in the tool's device frame: toward the right edge, toward
// the far edge, out of the face.
struct Pose {
    const char* name;
    double right, far, up;
    double x, y, z; // the tool's reading
};

const double s20 = std::sin(20 * M_PI / 180), c20 = std::cos(20 * M_PI / 180);
const Pose poses[] = {
    {"flat, face up", 0, 0, 1, 0, 0, 44},
    {"right edge 20 degrees down", -s20, 0, c20, -15.05, 0, 41.35},
    {"far edge 20 degrees down", 0, -s20, c20, 0, 15.05, 41.35},
    {"face down", 0, 0, -1, 0, 0, -44},
};

struct Driver {
    const char* driver;
    std::string name;
    int minimum, maximum, fuzz, resolution;
    // ABS_X, ABS_Y, ABS_Z of the pose, in g, as the controller's axes lie.
    std::function<std::array<double, 3>(const Pose&)> axes;
    bool gyro;
    int samplesPerRead;
};

// hid-sony and hid-playstation: x to the right, y up out of the face, z toward the player.
std::array<double, 3> sonyAxes(const Pose& p) {
    return {p.right, p.up, -p.far};
}
// hid-nintendo: x toward the triggers, y to the left, z up.
std::array<double, 3> nintendoAxes(const Pose& p) {
    return {p.far, -p.right, p.up};
}

const Driver drivers[] = {
    {"hid-playstation DualSense",
     "Sony Interactive Entertainment DualSense Wireless Controller Motion Sensors", -32768, 32768,
     16, 8192, sonyAxes, true, 1},
    {"hid-sony DualShock 4", "Sony Interactive Entertainment Wireless Controller Motion Sensors",
     -32768, 32768, 16, 8192, sonyAxes, true, 1},
    {"hid-sony Sixaxis", "Sony PLAYSTATION(R)3 Controller Motion Sensors", -512, 511, 4, 113,
     sonyAxes, false, 1},
    {"hid-nintendo Pro Controller", "Nintendo Switch Pro Controller IMU", -32767, 32767, 10, 4096,
     nintendoAxes, true, 3},
    {"hid-nintendo left Joy-Con", "Nintendo Switch Left Joy-Con IMU", -32767, 32767, 10, 4096,
     nintendoAxes, true, 3},
};

class Evdev : public testing::Test {
  protected:
    FakeTree tree;
    RecordedDevices devices;

    // A node under the tree's input folder, known to the recorded kernel.
    RecordedDevice& node(int n) {
        const std::string path = tree.devInput() + "/event" + std::to_string(n);
        std::ofstream(path).put('\n');
        return devices.nodes[path];
    }
    std::string path(int n) const { return tree.devInput() + "/event" + std::to_string(n); }

    RecordedDevice& motionSensor(int n, const Driver& d) {
        RecordedDevice& device = node(n);
        device.name = d.name;
        device.accelerometerAxes(d.minimum, d.maximum, d.fuzz, d.resolution);
        if (d.gyro)
            for (int code : {ABS_RX, ABS_RY, ABS_RZ})
                device.axes[code] = input_absinfo{};
        return device;
    }

    std::unique_ptr<Accelerometer> find(std::string& problem) {
        return findEvdevAccelerometer(tree.devInput(), tree.sysfs(), problem, devices);
    }
};

// What the driver reports for a pose: counts of 1/resolution g within its range, each
// report with the gyro beside the accelerometer as these drivers send them.
std::vector<input_event> driverRead(const Driver& d, const Pose& pose) {
    std::vector<input_event> events;
    const std::array<double, 3> g = d.axes(pose);
    for (int sample = 0; sample < d.samplesPerRead; ++sample) {
        std::vector<std::pair<int, int>> values;
        if (d.gyro)
            values = {{ABS_RX, 12 + sample}, {ABS_RY, -3}, {ABS_RZ, 40}};
        const int codes[3] = {ABS_X, ABS_Y, ABS_Z};
        for (int a = 0; a < 3; ++a) {
            const long counts = std::lround(g[a] * d.resolution);
            values.push_back({codes[a], int(std::clamp<long>(counts, d.minimum, d.maximum))});
        }
        std::vector<input_event> one = report(values, d.gyro);
        events.insert(events.end(), one.begin(), one.end());
    }
    return events;
}

TEST_F(Evdev, OrientationAndScaleOfEachDriver) {
    for (const Driver& d : drivers) {
        for (const Pose& pose : poses) {
            SCOPED_TRACE(std::string(d.driver) + ", " + pose.name);
            RecordedDevices fresh;
            devices = fresh;
            RecordedDevice& device = motionSensor(2, d);
            // Lying flat at first, then the pose.
            device.reads = {driverRead(d, poses[0]), driverRead(d, pose)};
            std::string problem;
            auto sensor = find(problem);
            ASSERT_TRUE(sensor) << problem;
            Sample sample = sensor->sample();
            ASSERT_EQ(sample.status, Sample::Status::ok) << sample.error;
            const double count = 44.0 / d.resolution; // one count of the sensor
            EXPECT_NEAR(sample.reading.x, pose.x, 0.01 + count);
            EXPECT_NEAR(sample.reading.y, pose.y, 0.01 + count);
            EXPECT_NEAR(sample.reading.z, pose.z, 0.01 + count);
        }
    }
}

TEST_F(Evdev, AxesChangeAtTheEndOfAReportAndKeepTheirValueUntilReported) {
    RecordedDevice& device = motionSensor(0, drivers[1]);
    device.axes[ABS_Y].value = 8192; // at rest before the first event: up is y for this pad
    // The kernel sends only the axes that changed, and a report may span two reads.
    std::vector<input_event> tipped = report({{ABS_X, -2802}, {ABS_Y, 7698}}, true);
    tipped.pop_back();
    device.reads = {tipped};
    std::string problem;
    auto sensor = find(problem);
    ASSERT_TRUE(sensor) << problem;
    Sample sample = sensor->sample();
    ASSERT_EQ(sample.status, Sample::Status::ok) << sample.error;
    EXPECT_NEAR(sample.reading.x, 0, 1e-9) << "a report counts once it is complete";
    EXPECT_NEAR(sample.reading.z, 44, 0.01);

    devices.nodes[path(0)].reads.push_back({synEvent(SYN_REPORT)});
    sample = sensor->sample();
    EXPECT_NEAR(sample.reading.x, -15.05, 0.01);
    EXPECT_NEAR(sample.reading.y, 0, 1e-9) << "z, which did not change, keeps its value";
    EXPECT_NEAR(sample.reading.z, 41.34, 0.01);
}

TEST_F(Evdev, AfterDroppedEventsTheAxesAreReadAgain) {
    const Driver& pro = drivers[3];
    RecordedDevice& device = motionSensor(0, pro);
    device.axes[ABS_Z].value = 4096;
    // The buffer overflowed: what follows SYN_DROPPED up to the report is not to be
    // trusted, and the kernel's own values are the ones that count.
    std::vector<input_event> read = {synEvent(SYN_DROPPED)};
    std::vector<input_event> stale = report({{ABS_X, 3000}});
    read.insert(read.end(), stale.begin(), stale.end());
    device.reads = {read};
    device.unseen[0] = {{ABS_X, 0}, {ABS_Y, 1401}, {ABS_Z, 3849}}; // right edge down
    std::string problem;
    auto sensor = find(problem);
    ASSERT_TRUE(sensor) << problem;
    Sample sample = sensor->sample();
    ASSERT_EQ(sample.status, Sample::Status::ok) << sample.error;
    EXPECT_NEAR(sample.reading.x, -15.05, 0.02);
    EXPECT_NEAR(sample.reading.y, 0, 1e-9);
    EXPECT_NEAR(sample.reading.z, 41.35, 0.02);
}

TEST_F(Evdev, DeviceThatDisappearsMidRunEndsWithOneLine) {
    const Driver& dualSense = drivers[0];
    RecordedDevice& device = motionSensor(4, dualSense);
    device.reads = {driverRead(dualSense, poses[0])};
    std::string problem;
    auto sensor = find(problem);
    ASSERT_TRUE(sensor) << problem;
    Sample sample = sensor->sample();
    ASSERT_EQ(sample.status, Sample::Status::ok) << sample.error;
    EXPECT_NEAR(sample.reading.z, 44, 0.01);
    devices.nodes[path(4)].endError = ENODEV; // unplugged: every later read fails so
    sample = sensor->sample();
    EXPECT_EQ(sample.status, Sample::Status::failed);
    EXPECT_EQ(sample.error,
              "the accelerometer " + path(4) + " (" + dualSense.name + ") was disconnected");
}

TEST_F(Evdev, NodeWithoutReadPermissionNamesTheInputGroup) {
    struct Case {
        const char* what;
        const char* properties; // sysfs mask; INPUT_PROP_ACCELEROMETER is bit 6
        bool reported;
    } cases[] = {{"motion sensors", "40\n", true}, {"a keyboard", "0\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedDevices fresh;
        devices = fresh;
        RecordedDevice& device = motionSensor(5, drivers[3]);
        device.openError = EACCES;
        const std::string sysfs = tree.sysfs() + "/class/input/event5/device";
        std::filesystem::create_directories(sysfs);
        std::ofstream(sysfs + "/properties") << c.properties;
        std::ofstream(sysfs + "/name") << drivers[3].name << "\n";
        std::string problem;
        EXPECT_FALSE(find(problem));
        if (c.reported)
            EXPECT_EQ(problem, "no permission to read the accelerometer " + path(5) + " (" +
                                   drivers[3].name +
                                   "); add your user to the 'input' group and log in again");
        else
            EXPECT_EQ(problem, "");
    }
}

TEST_F(Evdev, FindsTheMotionSensorsBesideTheControllersOtherNodes) {
    RecordedDevice& gamepad = node(0); // sticks on ABS_X/Y/Z, no accelerometer
    gamepad.name = "Sony Interactive Entertainment Wireless Controller";
    gamepad.accelerometer = false;
    gamepad.accelerometerAxes(0, 255, 0, 0);
    RecordedDevice& unresolved = node(1);
    unresolved.name = "Some Motion Sensors";
    unresolved.accelerometerAxes(-100, 100, 0, 0);
    RecordedDevice& sensors = motionSensor(2, drivers[1]);
    sensors.axes[ABS_Y].value = 8192;

    std::string problem;
    auto sensor = find(problem);
    ASSERT_TRUE(sensor);
    EXPECT_EQ(static_cast<EvdevAccelerometer&>(*sensor).deviceName(), drivers[1].name);
    EXPECT_NEAR(sensor->sample().reading.z, 44, 0.01) << "at rest before any event";
    EXPECT_EQ(devices.closed, 2) << "the other nodes are closed";
    EXPECT_EQ(problem, path(1) + " (Some Motion Sensors): the accelerometer gives no resolution "
                                 "(units per g)");
    sensor.reset();
    EXPECT_EQ(devices.closed, 3);
}

} // namespace

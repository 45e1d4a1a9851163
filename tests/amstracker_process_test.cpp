// Runs the real tool, as the game does, with its output and error joined in one pipe.

#include "amstracker_fake_tree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The defaults describe a process that has not ended; code and signal exclude each other, so the
// one that does not apply keeps its default.
struct ExitStatus {
    bool exited = false; // false: still running at the deadline
    int code = -1;       // when it exited normally
    int signal = 0;      // when a signal ended it
};

// Owns one child process and the read end of its output pipe. Text passes from the pipe through
// fill() into buffer, and line() and linesFor() take whole lines out of it.
class Tool {
  public:
    // hostileSignals: start it with SIGTERM and SIGPIPE ignored and blocked, as a careless
    // parent might leave them.
    Tool(const FakeTree& tree, std::vector<std::string> args, bool hostileSignals = false) {
        int fds[2];
        // The tool keeps only the dup2 copies, which do not close on exec. If it inherited the
        // read end as well, closing the test's end would leave a reader and no SIGPIPE would come.
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            // Set after the fork, so the test's own environment stays as it was.
            setenv("AMSTRACKER_SYSFS", tree.sysfs().c_str(), 1);
            setenv("AMSTRACKER_DEVINPUT", tree.devInput().c_str(), 1);
            // Ignored signals and the blocked mask survive execv, which is how they reach the
            // tool.
            if (hostileSignals) {
                signal(SIGTERM, SIG_IGN);
                signal(SIGPIPE, SIG_IGN);
                sigset_t set;
                sigemptyset(&set);
                sigaddset(&set, SIGTERM);
                sigaddset(&set, SIGPIPE);
                sigprocmask(SIG_BLOCK, &set, nullptr);
            }
            // Each string becomes one argument, so "-su 0.1" arrives with its blank inside a
            // single argv entry.
            std::vector<char*> argv{const_cast<char*>(AMSTRACKER_PATH)};
            for (auto& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and buffered output
            // that the child copied from the test process.
            _exit(127);
        }
        // While the test held this write end, read() would never report the end of the output
        // after the tool exits.
        close(fds[1]);
        out = fds[0];
    }

    ~Tool() {
        // A reaped pid may already belong to another process, so it must not be signalled. SIGKILL
        // can be neither ignored nor blocked, so the wait ends after a hostile start too.
        if (pid > 0 && !reaped) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        closeOutput();
    }

    // The next whole line, or "" when none comes before the deadline or the pipe ends.
    std::string line(std::chrono::milliseconds within = 3000ms) {
        auto deadline = Clock::now() + within;
        for (;;) {
            // The buffer is searched before the pipe is read, because one read can bring several
            // lines or part of one.
            auto end = buffer.find('\n');
            if (end != std::string::npos) {
                std::string text = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                return text;
            }
            if (!fill(deadline))
                return "";
        }
    }

    // Every line that arrives within the time given.
    std::vector<std::string> linesFor(std::chrono::milliseconds time) {
        std::vector<std::string> lines;
        auto deadline = Clock::now() + time;
        while (Clock::now() < deadline) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            std::string text = line(left);
            // An empty line from the tool ends the collection as well, since line() returns the
            // same for it.
            if (text.empty())
                break;
            lines.push_back(text);
        }
        return lines;
    }

    void closeOutput() {
        if (out >= 0)
            close(out);
        out = -1;
    }

    void sendSignal(int number) { kill(pid, number); }

    // Polls because waitpid has no time limit. Once this has returned an exit, a further call
    // finds no child and runs to its deadline.
    ExitStatus waitFor(std::chrono::milliseconds within = 3000ms) {
        ExitStatus status;
        auto deadline = Clock::now() + within;
        while (Clock::now() < deadline) {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid) {
                reaped = true;
                status.exited = true;
                if (WIFEXITED(raw))
                    status.code = WEXITSTATUS(raw);
                if (WIFSIGNALED(raw))
                    status.signal = WTERMSIG(raw);
                return status;
            }
            usleep(5000);
        }
        return status;
    }

  private:
    bool fill(Clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // A negative timeout would make poll wait without limit, hence the check of the time left.
        if (out < 0 || left.count() <= 0)
            return false;
        pollfd p{out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char chunk[512];
        ssize_t n = read(out, chunk, sizeof chunk);
        // When the writer is gone, poll reports the pipe ready and read returns 0, which ends the
        // output here.
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    pid_t pid = -1;
    int out = -1;
    bool reaped = false;
    std::string buffer;
};

// The game reads the first two numbers of a chunk; this reads all three of a line.
bool parseLine(const std::string& line, double reading[3]) {
    return std::sscanf(line.c_str(), "%lf %lf %lf", &reading[0], &reading[1], &reading[2]) == 3;
}

void makeLevelSensor(const FakeTree& tree) {
    // 1000 counts at this scale are 9.80665 m/s², which is 1 g, so the tool shows 44.00 for z.
    tree.accelerometer(0, 0, 0, 1000);
    tree.write(0, "in_accel_scale", "0.00980665\n");
}

} // namespace

TEST(AmstrackerTool, StreamsReadingsAndPicksUpRewrittenRawFiles) {
    FakeTree tree;
    makeLevelSensor(tree);
    Tool tool(tree, {"-su 0.1"});
    EXPECT_EQ(tool.line(), "0.00 0.00 44.00");

    tree.accelerometer(0, -342, 200, 940); // right edge and near edge down
    std::string changed;
    // Lines printed before the rewrite may still be in the pipe, so up to 30 are read until one
    // differs.
    for (int i = 0; i < 30 && changed.empty(); ++i) {
        std::string next = tool.line();
        ASSERT_FALSE(next.empty()) << "the stream stopped";
        if (next != "0.00 0.00 44.00")
            changed = next;
    }
    double reading[3];
    ASSERT_TRUE(parseLine(changed, reading)) << changed;
    // One count is 0.044 here: -342 gives -15.05 and 940 gives 41.36, while the 200 of y comes out
    // with its sign turned as -8.8.
    EXPECT_NEAR(reading[0], -15.05, 0.01); // negative x: the game rolls the ball right
    EXPECT_NEAR(reading[1], -8.8, 0.01);
    EXPECT_NEAR(reading[2], 41.36, 0.01);
}

TEST(AmstrackerTool, HonoursTheInterval) {
    FakeTree tree;
    makeLevelSensor(tree);
    struct Case {
        const char* args;
        size_t fewest, most; // over 1.2 s; loose, the machine may be busy
    } cases[] = {{"-su 0.1", 7, 16}, {"-su 0.5", 2, 4}};
    for (const auto& c : cases) {
        Tool tool(tree, {c.args});
        size_t count = tool.linesFor(1200ms).size();
        EXPECT_GE(count, c.fewest) << c.args;
        EXPECT_LE(count, c.most) << c.args;
    }
}

TEST(AmstrackerTool, SigtermEndsItAtOnce) {
    FakeTree tree;
    makeLevelSensor(tree);
    for (bool hostile : {false, true}) {
        SCOPED_TRACE(hostile ? "started with SIGTERM ignored and blocked" : "plain start");
        Tool tool(tree, {"-su 10"}, hostile); // asleep until the next tick when signalled
        // A first line shows that the tool is past its start before the signal is sent.
        ASSERT_FALSE(tool.line().empty());
        tool.sendSignal(SIGTERM);
        // One second is far less than the interval of ten, so the signal has to cut the sleep
        // short.
        ExitStatus status = tool.waitFor(1000ms);
        ASSERT_TRUE(status.exited);
        // The tool has to die of the signal itself, not exit with a code, even when it was started
        // with SIGTERM ignored and blocked.
        EXPECT_EQ(status.signal, SIGTERM);
    }
}

TEST(AmstrackerTool, ClosedPipeEndsIt) {
    FakeTree tree;
    makeLevelSensor(tree);
    for (bool hostile : {false, true}) {
        SCOPED_TRACE(hostile ? "started with SIGPIPE ignored and blocked" : "plain start");
        Tool tool(tree, {"-su 0.05"}, hostile);
        ASSERT_FALSE(tool.line().empty());
        // This was the only reader, so the tool's next write, due within a short interval, fails
        // or raises SIGPIPE.
        tool.closeOutput();
        ExitStatus status = tool.waitFor(1000ms);
        ASSERT_TRUE(status.exited);
        EXPECT_TRUE(status.signal == SIGPIPE || status.code == 0);
    }
}

TEST(AmstrackerTool, NoAccelerometerIsOneLineThatIsNoReading) {
    FakeTree tree;
    // The device folder exists but has no acceleration files, so finding a device is not enough.
    tree.write(0, "in_temp_raw", "21\n");
    Tool tool(tree, {"-su 0.1"});
    std::vector<std::string> lines = tool.linesFor(1000ms);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "amstracker: no accelerometer found");
    ExitStatus status = tool.waitFor();
    ASSERT_TRUE(status.exited);
    EXPECT_NE(status.code, 0);
}

TEST(AmstrackerTool, BadArgumentsGiveUsageAndStatusTwo) {
    FakeTree tree;
    makeLevelSensor(tree);
    // In turn: an unknown option, a missing interval, one that is not a number, and zero.
    for (const char* bad : {"-q", "-su", "-su fast", "-su 0"}) {
        Tool tool(tree, {bad});
        std::vector<std::string> lines = tool.linesFor(1000ms);
        ASSERT_FALSE(lines.empty()) << bad;
        // Only the last line is compared; a message may come before it.
        EXPECT_EQ(lines.back(), "usage: amstracker [-s] [-u seconds] [-h]") << bad;
        ExitStatus status = tool.waitFor();
        ASSERT_TRUE(status.exited) << bad;
        EXPECT_EQ(status.code, 2) << bad;
    }
}

TEST(AmstrackerTool, UsageTextNamesTheUnit) {
    // No sensor is made, so the help has to work without one.
    FakeTree tree;
    Tool tool(tree, {"-h"});
    std::string all;
    for (const auto& line : tool.linesFor(1000ms))
        all += line + "\n";
    EXPECT_NE(all.find("1/44 g"), std::string::npos) << all;
    EXPECT_EQ(tool.waitFor().code, 0);
}

TEST(AmstrackerTool, WithoutStreamPrintsOneReading) {
    FakeTree tree;
    makeLevelSensor(tree);
    Tool tool(tree, {});
    // The pipe ends when the tool exits, so this returns early, and a second reading would make
    // the lists differ.
    EXPECT_EQ(tool.linesFor(1000ms), std::vector<std::string>{"0.00 0.00 44.00"});
    EXPECT_EQ(tool.waitFor().code, 0);
}

/*
 * Runs TaskRunner on small shell scripts written into a temporary folder and checks what its
 * client is told. A Recorder logs the calls in order while runEventsUntil turns the Qt event loop,
 * from which output and the end are delivered. Scripts whose process matters write their own id to
 * a file, and the tests read it back to see whether that process is gone. The runner is given the
 * recorder's address, so the recorder is declared first and outlives it.
 */
#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TaskRunner.h"
#include "play_support.h"

namespace {
struct Recorder : TaskRunnerClient {
    std::vector<std::string> reports;
    std::vector<std::string> lines;
    void taskStarted() override { reports.push_back("started"); }
    void taskOutput(const std::string& chunk) override {
        reports.push_back("output");
        lines.push_back(chunk);
    }
    void taskEnded() override { reports.push_back("ended"); }
    // Looks at the last report alone, so a call arriving after the end would make this false
    // again.
    bool ended() const { return !reports.empty() && reports.back() == "ended"; }
};

class Runner : public testing::Test {
  protected:
    TempFolder folder;
    Recorder client;
    // Both paths are built from folder during construction, so folder has to stay declared above
    // them.
    std::string tool = folder.file("tool");
    std::string pidFile = folder.file("pid");

    // Reopens the file until a number can be read, as the script may not have written it yet.
    // Gives 0 when the ten-second limit passes, so callers check for a positive id before using
    // it.
    int toolPid() {
        int pid = 0;
        runEventsUntil([&] { return bool(std::ifstream(pidFile) >> pid); });
        return pid;
    }
};

bool gone(int pid) {
    // Signal 0 delivers nothing and only asks whether the process exists. A child that has exited
    // but has not been waited for still exists, so for the runner's tool true also means it was
    // reaped.
    return ::kill(pid, 0) != 0;
}

TEST_F(Runner, DeliversJoinedOutputAsWholeLinesBetweenStartAndEnd) {
    // Lines written in pieces, one split inside a number, and a last line with no end.
    writeScript(tool, "echo \"$#:$1\"\nsleep 0.2\necho 'to error' >&2\nprintf '0.3 -0.'\n"
                      "sleep 0.2\nprintf '2 0.9\\r\\ncaf\\303\\251\\n\\nlast'\n");
    TaskRunner runner(&client, {tool, "-su 0.1"});
    runner.start();
    // No events have run yet, so the start report has to come from within start() itself.
    ASSERT_EQ(client.reports.size(), 1u);
    EXPECT_EQ(client.reports[0], "started");
    ASSERT_TRUE(runEventsUntil([&] { return client.ended(); }));
    // "1:" is the script's argument count: "-su 0.1" arrives as one argument, space included. The
    // carriage return is dropped, the empty line is kept, and the unfinished last line is
    // delivered once the output ends.
    EXPECT_EQ(client.lines, (std::vector<std::string>{"1:-su 0.1", "to error", "0.3 -0.2 0.9",
                                                      "caf\xc3\xa9", "", "last"}));
    EXPECT_EQ(runner.endDescription(), "exited with status 0");
}

TEST_F(Runner, ABacklogArrivesInWholeLinesNewestLast) {
    // Far more than one read of the pipe, all written before the game reads any of it.
    writeScript(tool, "i=0\nwhile [ $i -lt 3000 ]; do echo \"0.3 -0.2 0.9\"; i=$((i+1)); done\n"
                      "echo '0.5 0.25 1'\necho $$ > " +
                          pidFile + "\nexec sleep 30\n");
    TaskRunner runner(&client, {tool});
    runner.start();
    int pid = 0;
    // The script writes its id after its output, so a readable id means all 3001 lines, about 39
    // kB, are already written. The exec then keeps that id and holds the pipe open, so no end of
    // output interferes.
    for (int i = 0; i < 1000 && !(std::ifstream(pidFile) >> pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // no events meanwhile
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(runEventsUntil([&] { return client.lines.size() >= 3001; }));
    // The wait stops at 3001 or more, so the exact count is what catches a line cut in two.
    EXPECT_EQ(client.lines.size(), 3001u);
    EXPECT_EQ(std::count(client.lines.begin(), client.lines.end(), "0.3 -0.2 0.9"), 3000);
    EXPECT_EQ(client.lines.back(), "0.5 0.25 1");
}

TEST_F(Runner, EndOfOutputEndsTheToolAndTellsHow) {
    struct Case {
        const char* what;
        std::string body;
        std::string description;
    } cases[] = {
        {"closes its output and goes on", "exec >&- 2>&-\nexec sleep 30\n", "closed its output"},
        {"closes its output and ignores SIGTERM", "trap '' TERM\nexec >&- 2>&-\nsleep 30\n",
         "closed its output"},
        {"fails", "exit 3\n", "exited with status 3"},
        {"crashes", "kill -SEGV $$\n", "was killed by signal 11 (Segmentation fault)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An id left by the previous case would be read at once and name a process that is already
        // gone.
        std::remove(pidFile.c_str());
        Recorder recorder;
        writeScript(tool, "echo $$ > " + pidFile + "\necho 0.1 0.2 0.3\n" + c.body);
        TaskRunner runner(&recorder, {tool, "-su 0.1"});
        runner.start();
        const int pid = toolPid();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(runEventsUntil([&] { return recorder.ended(); }));
        // Checked without waiting: by the time the end is reported the tool must already be dead
        // and reaped, even the one that ignores SIGTERM.
        EXPECT_TRUE(gone(pid));
        EXPECT_EQ(recorder.lines, std::vector<std::string>{"0.1 0.2 0.3"});
        EXPECT_EQ(runner.endDescription(), c.description);
        const size_t reports = recorder.reports.size();
        // The condition never holds, so events run for the full 200 ms and a late or repeated
        // report has time to show up.
        runEventsUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(recorder.reports.size(), reports) << "nothing after the end report";
    }
}

TEST_F(Runner, DroppingTheRunnerEndsTheToolWithoutAReport) {
    for (bool ignoresTerm : {false, true}) {
        SCOPED_TRACE(ignoresTerm ? "a tool that ignores SIGTERM" : "a plain tool");
        std::remove(pidFile.c_str());
        Recorder recorder;
        writeScript(tool, std::string(ignoresTerm ? "trap '' TERM\n" : "") + "echo $$ > " +
                              pidFile + "\nwhile :; do sleep 0.1; done\n");
        auto runner = std::make_unique<TaskRunner>(&recorder, std::vector<std::string>{tool});
        runner->start();
        const int pid = toolPid();
        ASSERT_GT(pid, 0);
        // No end report may follow, but the process may take a while to go, so the next check
        // keeps running events until it has.
        runner.reset();
        EXPECT_TRUE(runEventsUntil([&] { return gone(pid); }));
        EXPECT_EQ(recorder.reports, std::vector<std::string>{"started"});
    }
}

TEST_F(Runner, MissingToolOrEmptyListIsLoggedOnce) {
    struct Case {
        std::vector<std::string> launch;
        // A missing program still gets its start and end reports, while an empty list produces no
        // report at all.
        bool started;
    } cases[] = {{{folder.file("absent"), "-su 0.1"}, true}, {{}, false}};
    for (auto& c : cases) {
        Recorder recorder;
        // Capture begins before the runner is built and ends after the wait, so a message from any
        // stage counts toward the single line allowed.
        testing::internal::CaptureStderr();
        TaskRunner runner(&recorder, c.launch);
        runner.start();
        if (c.started) {
            EXPECT_TRUE(runEventsUntil([&] { return recorder.ended(); }));
        } else {
            EXPECT_TRUE(recorder.reports.empty());
        }
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("sensor tool"), std::string::npos) << log;
        EXPECT_TRUE(recorder.lines.empty());
        if (c.started) {
            EXPECT_NE(runner.endDescription().find("could not be started"), std::string::npos);
        }
    }
}
} // namespace

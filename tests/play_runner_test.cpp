#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TaskRunner.h"
#include "play_support.h"

namespace {
struct Recorder : TaskRunnerClient {
    std::vector<std::string> reports;
    std::string output;
    void taskStarted() override { reports.push_back("started"); }
    void taskOutput(const std::string& chunk) override {
        reports.push_back("output");
        output += chunk;
    }
    void taskEnded() override { reports.push_back("ended"); }
    bool ended() const { return !reports.empty() && reports.back() == "ended"; }
};

class Runner : public testing::Test {
  protected:
    TempFolder folder;
    Recorder client;
    std::string tool = folder.file("tool");
};

TEST_F(Runner, DeliversJoinedOutputBetweenStartAndEnd) {
    writeScript(tool,
                "echo \"$#:$1\"\nsleep 0.2\necho 'to error' >&2\nprintf 'caf\\303\\251\\n'\n");
    TaskRunner runner(&client, {tool, "-su 0.1"});
    runner.start();
    ASSERT_EQ(client.reports.size(), 1u);
    EXPECT_EQ(client.reports[0], "started");
    ASSERT_TRUE(runEventsUntil([&] { return client.ended(); }));
    EXPECT_EQ(client.output, "1:-su 0.1\nto error\ncaf\xc3\xa9\n");
    EXPECT_GE(client.reports.size(), 3u);
    EXPECT_EQ(client.reports[1], "output");
}

TEST_F(Runner, EndOfOutputTerminatesTheTool) {
    // The tool closes its output but would go on running for half a minute.
    std::string pidFile = folder.file("pid");
    writeScript(tool,
                "echo $$ > " + pidFile + "\necho 0.1 0.2 0.3\nexec >&- 2>&-\nexec sleep 30\n");
    TaskRunner runner(&client, {tool, "-su 0.1"});
    runner.start();
    ASSERT_TRUE(runEventsUntil([&] { return client.ended(); }));
    EXPECT_EQ(client.output, "0.1 0.2 0.3\n");
    int pid = 0;
    std::ifstream(pidFile) >> pid;
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(runEventsUntil([&] { return ::kill(pid, 0) != 0; }));
    size_t reports = client.reports.size();
    runEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(client.reports.size(), reports) << "nothing after the end report";
}

TEST_F(Runner, MissingToolOrEmptyListIsLoggedOnce) {
    struct Case {
        std::vector<std::string> launch;
        bool started;
    } cases[] = {{{folder.file("absent"), "-su 0.1"}, true}, {{}, false}};
    for (auto& c : cases) {
        Recorder recorder;
        testing::internal::CaptureStderr();
        TaskRunner runner(&recorder, c.launch);
        runner.start();
        if (c.started)
            EXPECT_TRUE(runEventsUntil([&] { return recorder.ended(); }));
        else
            EXPECT_TRUE(recorder.reports.empty());
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("sensor tool"), std::string::npos) << log;
        EXPECT_TRUE(recorder.output.empty());
    }
}
} // namespace

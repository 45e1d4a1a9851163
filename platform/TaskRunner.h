#pragma once

#include <memory>
#include <string>
#include <vector>

// Receives a child process's reports on the main thread.
class TaskRunnerClient {
  public:
    virtual ~TaskRunnerClient() = default;
    virtual void taskStarted() = 0;
    // One whole line of the tool's output, UTF-8, without its line end. Lines come in
    // the order written; the last one of a batch is the newest that has arrived.
    virtual void taskOutput(const std::string& chunk) = 0;
    // The tool has ended (or could not start); see TaskRunner::endDescription.
    virtual void taskEnded() = 0;
};

// Runs an outside tool with its output and error joined in one pipe. The list
// holds the launch path first, then the arguments. When the tool's output ends the
// tool is ended too: SIGTERM, then SIGKILL after a short grace. The tool never
// outlives the game: it is ended the same way when the runner is destroyed or the
// game leaves, and the kernel kills it should the game die first.
class TaskRunner {
  public:
    TaskRunner(TaskRunnerClient* client, std::vector<std::string> launchPathAndArguments);
    // Ends a tool still running, without a report.
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    void start();
    bool hasEnded() const;
    // After the end report: how the tool ended, as the end of a sentence about it
    // ("exited with status 1", "was killed by signal 11 (Segmentation fault)").
    std::string endDescription() const;

    // How long a tool has to end after SIGTERM before it is sent SIGKILL.
    static constexpr int terminateGraceMs = 1000;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

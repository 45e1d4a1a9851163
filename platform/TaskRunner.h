#pragma once

#include <memory>
#include <string>
#include <vector>

// Receives a child process's reports on the main thread.
class TaskRunnerClient {
  public:
    virtual ~TaskRunnerClient() = default;
    virtual void taskStarted() = 0;
    virtual void taskOutput(const std::string& chunk) = 0; // UTF-8 text of one read
    virtual void taskEnded() = 0;
};

// Runs an outside tool with its output and error joined in one pipe. The list
// holds the launch path first, then the arguments.
class TaskRunner {
  public:
    TaskRunner(TaskRunnerClient* client, std::vector<std::string> launchPathAndArguments);
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    void start();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

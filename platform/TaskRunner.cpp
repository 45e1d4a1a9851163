#include "TaskRunner.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include "ProcessExit.h"
#include "SystemLog.h"

namespace {

// Bounds on what one wake-up of the pipe takes in, so a tool that floods its output
// cannot hold up the frames, and on a line that never ends.
constexpr size_t readPerWakeUp = 64 * 1024;
constexpr size_t longestLine = 64 * 1024;

// Every tool process not yet finished, those being ended included.
// Never destroyed: runners held by globals end their tools after the static
// destructors have run.
std::set<QProcess*>& liveTools() {
    static auto* tools = new std::set<QProcess*>;
    return *tools;
}

void killAfterGrace(QProcess* process) {
    QTimer::singleShot(TaskRunner::terminateGraceMs, process, [process] { process->kill(); });
}

// SIGTERM, then SIGKILL after the grace unless the tool has finished by then. The
// process object deletes itself once the tool has finished.
void endTool(QProcess* process) {
    process->disconnect();
    QObject::connect(process, &QProcess::finished, process, [process] {
        liveTools().erase(process);
        process->deleteLater();
    });
    if (process->state() == QProcess::NotRunning) {
        liveTools().erase(process);
        process->deleteLater();
        return;
    }
    process->terminate();
    killAfterGrace(process);
}

// At the game's end the run loop no longer turns, so the tools are waited for here.
void endToolsAtExit() {
    const std::set<QProcess*> tools = liveTools();
    for (QProcess* process : tools) {
        process->disconnect(); // no reports any more
        if (process->state() != QProcess::NotRunning)
            process->terminate();
    }
    for (QProcess* process : tools)
        if (!process->waitForFinished(TaskRunner::terminateGraceMs)) {
            process->kill();
            process->waitForFinished(TaskRunner::terminateGraceMs);
        }
}

void track(QProcess* process) {
    static const bool registered = (atProcessExit(endToolsAtExit), true);
    (void)registered;
    liveTools().insert(process);
}

// Runs in the child between fork and exec.
void prepareChild(int writeEnd, pid_t game) {
    ::dup2(writeEnd, STDOUT_FILENO);
    ::dup2(writeEnd, STDERR_FILENO);
    // The game ignores SIGPIPE for itself; the tool gets the usual signals.
    ::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != game)
        ::_exit(127); // the game died before the line above
}

std::string describeExit(QProcess::ExitStatus status, int code) {
    if (status == QProcess::CrashExit)
        return "was killed by signal " + std::to_string(code) + " (" + strsignal(code) + ")";
    return "exited with status " + std::to_string(code);
}

} // namespace

// The tool's output and error go to one pipe of our own rather than QProcess's
// channels: QProcess tells nothing when the output ends while the tool still runs,
// and the end of output is what stops the tool.
struct TaskRunner::Impl {
    TaskRunnerClient* client = nullptr;
    std::vector<std::string> launch;
    // Owned by the application object, so that it can outlive the runner while the
    // tool is being ended.
    QPointer<QProcess> process;
    QPointer<QSocketNotifier> notifier;
    int readEnd = -1;
    int writeEnd = -1;
    std::string partial;     // the start of a line whose end has not arrived
    bool discarding = false; // inside a line longer than longestLine
    bool outputEnded = false;
    bool terminatedAtEnd = false; // sent SIGTERM because its output ended
    bool ended = false;
    std::string description;

    ~Impl() {
        delete notifier.data();
        closePipe();
        if (process)
            endTool(process);
    }

    void closePipe() {
        if (readEnd >= 0)
            ::close(readEnd);
        if (writeEnd >= 0)
            ::close(writeEnd);
        readEnd = writeEnd = -1;
    }

    void stopListening() {
        if (notifier)
            notifier->setEnabled(false);
        closePipe();
    }

    void deliverLines(const char* data, size_t size) {
        size_t start = 0;
        for (size_t i = 0; i < size; ++i) {
            if (data[i] != '\n')
                continue;
            if (!discarding) {
                partial.append(data + start, i - start);
                deliver();
            }
            partial.clear();
            discarding = false;
            start = i + 1;
        }
        if (!discarding)
            partial.append(data + start, size - start);
        if (partial.size() > longestLine) {
            partial.clear();
            discarding = true;
        }
    }

    void deliver() {
        if (!partial.empty() && partial.back() == '\r')
            partial.pop_back();
        client->taskOutput(
            QString::fromUtf8(partial.data(), qsizetype(partial.size())).toStdString());
    }

    // Takes in what the pipe holds now; true when its end has been reached.
    bool readAvailable() {
        char buffer[4096];
        for (size_t taken = 0; taken < readPerWakeUp;) {
            const ssize_t count = ::read(readEnd, buffer, sizeof buffer);
            if (count > 0) {
                deliverLines(buffer, size_t(count));
                taken += size_t(count);
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            return !(count < 0 && errno == EAGAIN);
        }
        return false;
    }

    void onReadable() {
        if (readEnd < 0 || !readAvailable())
            return;
        endOfOutput();
    }

    // The tool's last line counts even without a line end.
    void flushPartial() {
        if (!partial.empty() && !discarding)
            deliver();
        partial.clear();
    }

    void endOfOutput() {
        if (outputEnded)
            return;
        outputEnded = true;
        stopListening();
        flushPartial();
        if (process && process->state() != QProcess::NotRunning) {
            terminatedAtEnd = true;
            process->terminate();
            killAfterGrace(process);
            return; // the end report follows when it has finished
        }
        report(description.empty() ? "ended" : description);
    }

    void onFinished(int code, QProcess::ExitStatus status) {
        liveTools().erase(process);
        const bool endedByUs = terminatedAtEnd && status == QProcess::CrashExit &&
                               (code == SIGTERM || code == SIGKILL);
        if (description.empty())
            description = endedByUs ? "closed its output" : describeExit(status, code);
        if (!outputEnded && readEnd >= 0) {
            // Whatever it wrote before it went is still in the pipe.
            readAvailable();
            outputEnded = true;
            stopListening();
            flushPartial();
        }
        report(description);
    }

    void report(const std::string& how) {
        if (ended)
            return;
        ended = true;
        description = how;
        client->taskEnded();
    }
};

TaskRunner::TaskRunner(TaskRunnerClient* client, std::vector<std::string> launchPathAndArguments)
    : impl(std::make_unique<Impl>()) {
    impl->client = client;
    impl->launch = std::move(launchPathAndArguments);
}

TaskRunner::~TaskRunner() = default;

bool TaskRunner::hasEnded() const {
    return impl->ended;
}

std::string TaskRunner::endDescription() const {
    return impl->description;
}

void TaskRunner::start() {
    if (impl->launch.empty() || impl->launch.front().empty()) {
        systemLog("cannot start the sensor tool: it was not found");
        return;
    }
    if (impl->process || impl->ended) {
        systemLog("the sensor tool \"%s\" was started already", impl->launch.front().c_str());
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        systemLog("cannot start the sensor tool \"%s\": no pipe", impl->launch.front().c_str());
        return;
    }
    impl->readEnd = fds[0];
    impl->writeEnd = fds[1];
    ::fcntl(impl->readEnd, F_SETFL, ::fcntl(impl->readEnd, F_GETFL) | O_NONBLOCK);

    Impl* state = impl.get();
    impl->notifier = new QSocketNotifier(impl->readEnd, QSocketNotifier::Read);
    QObject::connect(impl->notifier, &QSocketNotifier::activated, impl->notifier,
                     [state] { state->onReadable(); });

    auto* process = new QProcess(QCoreApplication::instance());
    impl->process = process;
    track(process);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    const int writeEnd = impl->writeEnd;
    const pid_t game = ::getpid();
    process->setChildProcessModifier([writeEnd, game] { prepareChild(writeEnd, game); });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [state](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            const std::string why = state->process->errorString().toLocal8Bit().constData();
            systemLog("cannot start the sensor tool \"%s\": %s", state->launch.front().c_str(),
                      why.c_str());
            liveTools().erase(state->process);
            state->stopListening();
            state->outputEnded = true;
            state->report("could not be started (" + why + ")");
        });
    QObject::connect(
        process, &QProcess::finished, process,
        [state](int code, QProcess::ExitStatus status) { state->onFinished(code, status); });

    QStringList arguments;
    for (size_t i = 1; i < impl->launch.size(); ++i)
        arguments << QString::fromStdString(impl->launch[i]);
    impl->client->taskStarted();
    process->start(QString::fromStdString(impl->launch.front()), arguments, QIODevice::ReadOnly);
    // Only the tool writes into the pipe now, so its end of output is the end of the pipe.
    if (impl->writeEnd >= 0) {
        ::close(impl->writeEnd);
        impl->writeEnd = -1;
    }
}

#include "TaskRunner.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringList>

#include "SystemLog.h"

// The tool's output and error go to one pipe of our own rather than QProcess's
// channels: QProcess tells nothing when the output ends while the tool still runs,
// and the end of output is what stops the tool.
struct TaskRunner::Impl {
    TaskRunnerClient* client = nullptr;
    std::vector<std::string> launch;
    // Owned by the application object, so the tool is stopped when the application ends.
    QPointer<QProcess> process;
    QPointer<QSocketNotifier> notifier;
    int readEnd = -1;
    int writeEnd = -1;
    bool ended = false;

    ~Impl() {
        delete notifier.data();
        closePipe();
    }

    void closePipe() {
        if (readEnd >= 0)
            ::close(readEnd);
        if (writeEnd >= 0)
            ::close(writeEnd);
        readEnd = writeEnd = -1;
    }

    void read() {
        char buffer[4096];
        ssize_t count = ::read(readEnd, buffer, sizeof buffer);
        if (count > 0) {
            client->taskOutput(QString::fromUtf8(buffer, count).toStdString());
            return;
        }
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        end(true);
    }

    void end(bool terminate) {
        if (ended)
            return;
        ended = true;
        if (notifier)
            notifier->setEnabled(false);
        closePipe();
        client->taskEnded();
        if (terminate && process && process->state() != QProcess::NotRunning)
            process->terminate();
    }
};

TaskRunner::TaskRunner(TaskRunnerClient* client, std::vector<std::string> launchPathAndArguments)
    : impl(std::make_unique<Impl>()) {
    impl->client = client;
    impl->launch = std::move(launchPathAndArguments);
}

TaskRunner::~TaskRunner() {
    if (impl->process)
        impl->process->disconnect();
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
                     [state] { state->read(); });

    auto* process = new QProcess(QCoreApplication::instance());
    impl->process = process;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    const int writeEnd = impl->writeEnd;
    process->setChildProcessModifier([writeEnd] {
        ::dup2(writeEnd, STDOUT_FILENO);
        ::dup2(writeEnd, STDERR_FILENO);
    });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [state](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            systemLog("cannot start the sensor tool \"%s\": %s", state->launch.front().c_str(),
                      state->process->errorString().toLocal8Bit().constData());
            state->end(false);
        });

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

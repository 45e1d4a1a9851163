#include "Application.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QSocketNotifier>
#include <QUiLoader>
#include <QWidget>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <xcb/xcb.h>

#include "Bundle.h"
#include "Display.h"
#include "ProcessExit.h"
#include "SystemLog.h"
#include "WidgetControls.h"
#include "Window.h"

namespace {

constexpr int showTimeoutMs = 5000;

std::map<std::string, DelegateClass>& registry() {
    static std::map<std::string, DelegateClass> classes;
    return classes;
}

template <class T>
T* lookup(const std::map<std::string, std::unique_ptr<T>>& objects, const std::string& name) {
    auto found = objects.find(name);
    return found == objects.end() ? nullptr : found->second.get();
}

// The objects made from the interface file. They live as long as the application.
class LoadedInterface : public InterfaceObjects {
  public:
    std::unique_ptr<QWidget> root;
    std::vector<std::unique_ptr<QWidget>> panels;
    std::vector<std::unique_ptr<View>> views;
    std::map<std::string, std::unique_ptr<Window>> windows;
    std::map<std::string, std::unique_ptr<CheckBox>> checkBoxes;
    std::map<std::string, std::unique_ptr<Slider>> sliders;
    std::map<std::string, std::unique_ptr<TextField>> textFields;

    Window* window(const std::string& name) const override { return lookup(windows, name); }
    CheckBox* checkBox(const std::string& name) const override { return lookup(checkBoxes, name); }
    Slider* slider(const std::string& name) const override { return lookup(sliders, name); }
    TextField* textField(const std::string& name) const override {
        return lookup(textFields, name);
    }
};

std::string text(const QString& s) {
    return s.toStdString();
}

// Each direct child of the file's hidden root is a window; its content view is the
// child widget marked "contentView", or the window itself.
void collectWindows(LoadedInterface& ui) {
    for (QWidget* panel : ui.root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QWidget* viewWidget = panel;
        for (QWidget* child : panel->findChildren<QWidget*>())
            if (child->property("contentView").toBool()) {
                viewWidget = child;
                break;
            }
        ui.views.push_back(std::make_unique<View>(viewWidget));
        ui.windows[text(panel->objectName())] =
            std::make_unique<Window>(panel, ui.views.back().get());
    }
}

void collectControls(LoadedInterface& ui) {
    for (QCheckBox* box : ui.root->findChildren<QCheckBox*>())
        ui.checkBoxes[text(box->objectName())] = std::make_unique<WidgetCheckBox>(box);
    for (QSlider* slider : ui.root->findChildren<QSlider*>())
        ui.sliders[text(slider->objectName())] = std::make_unique<WidgetSlider>(slider);
    for (QLineEdit* field : ui.root->findChildren<QLineEdit*>())
        ui.textFields[text(field->objectName())] = std::make_unique<WidgetTextField>(field);
    for (QLabel* label : ui.root->findChildren<QLabel*>())
        ui.textFields[text(label->objectName())] = std::make_unique<WidgetLabel>(label);
}

QStringList& loaderMessages() {
    static QStringList messages;
    return messages;
}

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    loaderMessages().append(message);
}

std::unique_ptr<LoadedInterface> loadInterface(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        systemLog("Tiltwell: cannot open the interface file %s", path.c_str());
        return nullptr;
    }
    QUiLoader loader;
    auto ui = std::make_unique<LoadedInterface>();
    // The loader also warns about a file it cannot read; its error string says the same,
    // in our one line. Warnings about a file it did read are passed on.
    loaderMessages().clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    ui->root.reset(loader.load(&file));
    qInstallMessageHandler(previous);
    if (ui->root)
        for (const QString& message : loaderMessages())
            qWarning("%s", qUtf8Printable(message));
    if (!ui->root) {
        systemLog("Tiltwell: cannot read the interface file %s: %s", path.c_str(),
                  loader.errorString().toUtf8().constData());
        return nullptr;
    }
    collectWindows(*ui);
    collectControls(*ui);
    return ui;
}

// A window that must stay while the game runs (its view is drawn every frame) has no
// close button and refuses to close; it does not count as a window keeping the game open.
class RefuseClose : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }
};

void keepOpen(QWidget* panel) {
    panel->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    panel->setAttribute(Qt::WA_QuitOnClose, false);
    panel->installEventFilter(new RefuseClose(panel));
}

// Takes each window out of the hidden root and shows it where the file placed it.
void showWindows(LoadedInterface& ui) {
    for (auto& [name, window] : ui.windows) {
        QWidget* panel = window->widget();
        const QPoint place = panel->pos();
        panel->setParent(nullptr, Qt::Window);
        panel->move(place);
        const QVariant closable = panel->property("closable");
        if (closable.isValid() && !closable.toBool())
            keepOpen(panel);
        ui.panels.emplace_back(panel);
        panel->show();
    }
    QElapsedTimer clock;
    clock.start();
    for (auto& [name, window] : ui.windows) {
        QWindow* handle = window->widget()->windowHandle();
        while (handle && !handle->isExposed() && clock.elapsed() < showTimeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!handle || !handle->isExposed())
            systemLog("Tiltwell: window %s did not appear on screen", name.c_str());
    }
}

// SIGTERM, SIGINT and SIGHUP end the run loop as closing the main window does.
int terminatePipe[2] = {-1, -1};
bool quitRequested = false;
int quitStatus = 0;

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(terminatePipe[1], &byte, 1);
}

void requestQuit(int status) {
    if (!quitRequested)
        quitStatus = status;
    quitRequested = true;
    // Straight out of the run loop: quit() would close the other windows first, and
    // frames in between would find their views gone.
    QCoreApplication::exit(quitStatus);
}

void watchTermination(QObject* owner) {
    if (pipe2(terminatePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(terminatePipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte;
        while (read(terminatePipe[0], &byte, 1) > 0) {
        }
        requestQuit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    // A SIGINT or SIGHUP that the game was started with ignored (nohup, a background
    // job) stays ignored.
    for (int number : {SIGINT, SIGHUP}) {
        struct sigaction inherited = {};
        if (sigaction(number, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN)
            sigaction(number, &action, nullptr);
    }
}

// Another X client may destroy a window of ours (xdotool windowclose does). Its views
// are then drawn no more, and the game ends as if its main window had been closed.
class LostWindowWatch : public QAbstractNativeEventFilter {
  public:
    explicit LostWindowWatch(LoadedInterface& ui) : ui(ui) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        for (auto& [name, window] : ui.windows) {
            if (!window->ownsNativeWindow(destroyed->window))
                continue;
            window->contentView()->loseSurface();
            if (!quitRequested)
                systemLog("Tiltwell: the window \"%s\" was destroyed by another program; the "
                          "game ends",
                          window->title().c_str());
            requestQuit(0);
        }
        return false;
    }

  private:
    LoadedInterface& ui;
};

} // namespace

void registerDelegateClass(const std::string& name, DelegateClass delegateClass) {
    registry()[name] = std::move(delegateClass);
}

const DelegateClass* findDelegateClass(const std::string& name) {
    auto found = registry().find(name);
    return found == registry().end() ? nullptr : &found->second;
}

void terminateApplication(int status) {
    requestQuit(status);
}

void runAlertPanel(const std::string& message, const std::string& detail) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tiltwell"),
                    QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(detail));
    box.exec();
}

int applicationMain(int argc, char** argv) {
    // A log line written to a reader that has gone away is dropped, not fatal.
    std::signal(SIGPIPE, SIG_IGN);
    if (std::optional<std::string> problem = displayProblem(argc, argv)) {
        systemLog("Tiltwell: %s", problem->c_str());
        return 1;
    }
    QApplication app(argc, argv);
    releaseDisplayCheck();
    watchTermination(&app);
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, [] { requestQuit(0); });

    const std::optional<std::string> path = Bundle::main().pathForResource("Tiltwell", "ui");
    if (!path) {
        systemLog("Tiltwell: the interface file Tiltwell.ui is missing from %s",
                  Bundle::main().resourcePath().c_str());
        return 1;
    }
    std::unique_ptr<LoadedInterface> ui = loadInterface(*path);
    if (!ui)
        return 1;
    const std::string className = text(ui->root->property("delegateClass").toString());
    const DelegateClass* delegateClass = findDelegateClass(className);
    if (!delegateClass) {
        systemLog("Tiltwell: the interface file names no known delegate class (\"%s\")",
                  className.c_str());
        return 1;
    }
    std::string error;
    std::shared_ptr<void> delegate = delegateClass->make(*ui, error);
    if (!delegate) {
        systemLog("Tiltwell: %s", error.c_str());
        return 1;
    }

    showWindows(*ui);
    LostWindowWatch lostWindows(*ui);
    app.installNativeEventFilter(&lostWindows);
    delegateClass->didFinishLaunching(delegate.get());
    const int status = quitRequested ? quitStatus : app.exec();
    leaveProcess(status);
}

#include "Application.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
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

#include "Bundle.h"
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

// SIGTERM ends the run loop as closing the main window does.
int terminatePipe[2] = {-1, -1};
bool quitRequested = false;

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(terminatePipe[1], &byte, 1);
}

void requestQuit() {
    quitRequested = true;
    // Straight out of the run loop: quit() would close the other windows first, and
    // frames in between would find their views gone.
    QCoreApplication::exit(0);
}

void watchTermination(QObject* owner) {
    if (pipe2(terminatePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(terminatePipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte;
        while (read(terminatePipe[0], &byte, 1) > 0) {
        }
        requestQuit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

void registerDelegateClass(const std::string& name, DelegateClass delegateClass) {
    registry()[name] = std::move(delegateClass);
}

const DelegateClass* findDelegateClass(const std::string& name) {
    auto found = registry().find(name);
    return found == registry().end() ? nullptr : &found->second;
}

int applicationMain(int argc, char** argv) {
    QApplication app(argc, argv);
    watchTermination(&app);
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, requestQuit);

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
    delegateClass->didFinishLaunching(delegate.get());
    const int status = quitRequested ? 0 : app.exec();

    // The game keeps its objects, Qt's among them, for the life of the process; tearing
    // them down in static-destruction order after the application is gone is not safe.
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef TILTWELL_SANITIZE
    return status; // through teardown, so that LeakSanitizer checks the program at exit
#else
    std::_Exit(status);
#endif
}

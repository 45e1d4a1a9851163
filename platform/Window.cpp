/*
 * Gives a Qt widget an OpenGL surface and reports its size in device pixels. A View embeds a
 * native QWindow in its widget on the first request, keeps it while the requested buffer layout
 * stays the same and replaces it otherwise. A Window pairs a panel with its View and asks both
 * when a native id has to be matched. Neither class deletes the widget it was given.
 */
#include "Window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSurfaceFormat>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "SystemLog.h"

namespace {

// A view's surface appears on screen asynchronously; this bounds the wait.
constexpr int exposeTimeoutMs = 5000;

bool sameLayout(const QSurfaceFormat& a, const QSurfaceFormat& b) {
    return a.swapBehavior() == b.swapBehavior() && a.depthBufferSize() == b.depthBufferSize() &&
           a.stencilBufferSize() == b.stencilBufferSize() &&
           a.redBufferSize() == b.redBufferSize() && a.alphaBufferSize() == b.alphaBufferSize();
}

// Events are processed while waiting, so other handlers can run before openGLWindow() returns.
bool waitUntilExposed(QWindow* window) {
    QElapsedTimer clock;
    clock.start();
    while (!window->isExposed() && clock.elapsed() < exposeTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return window->isExposed();
}

} // namespace

struct View::Impl {
    QWidget* widget = nullptr;
    QWidget* container = nullptr;
    QWindow* window = nullptr;
    QSurfaceFormat format;
};

View::View(QWidget* widget) : impl(std::make_unique<Impl>()) {
    impl->widget = widget;
}

View::~View() = default;

// The game sizes viewports and the view's texture from the frame, so it is given in
// the drawable's pixels (on a scaled screen Qt's sizes are in larger units).
Rect View::frame() const {
    return {{0, 0}, {float(pixelWidth()), float(pixelHeight())}};
}

int View::pixelWidth() const {
    // Adding 0.5 rounds to the nearest pixel: 101 units at a ratio of 1.5 are 151.5 and give 152.
    return int(impl->widget->width() * impl->widget->devicePixelRatioF() + 0.5);
}

int View::pixelHeight() const {
    return int(impl->widget->height() * impl->widget->devicePixelRatioF() + 0.5);
}

QWindow* View::openGLWindow(const QSurfaceFormat& format) {
    if (impl->window && sameLayout(impl->format, format))
        return impl->window;
    // A QWindow pointer returned earlier is invalid from here on.
    delete impl->container; // takes its window with it
    // The format kept is the one requested, not the one the platform grants, so an equal request
    // finds the window again.
    impl->format = format;
    impl->window = new QWindow;
    impl->window->setSurfaceType(QWindow::OpenGLSurface);
    impl->window->setFormat(format);
    impl->window->setTitle(impl->widget->objectName());
    impl->container = QWidget::createWindowContainer(impl->window, impl->widget);
    impl->container->setMinimumSize(impl->widget->size());
    auto* layout = impl->widget->layout();
    if (!layout) {
        layout = new QVBoxLayout(impl->widget);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(impl->container);
    impl->container->show();
    if (!waitUntilExposed(impl->window))
        systemLog("OpenGL view %s did not appear on screen",
                  impl->widget->objectName().toUtf8().constData());
    return impl->window;
}

bool View::ownsNativeWindow(uintptr_t id) const {
    // winId() would create a native window where there is none; testing handle() first keeps this
    // query free of that effect.
    if (impl->window && impl->window->handle() && impl->window->winId() == id)
        return true;
    return impl->container && impl->container->internalWinId() == id;
}

Window::Window(QWidget* widget, View* contentView) : panel(widget), view(contentView) {}

Window::~Window() = default;

std::string Window::title() const {
    return panel->windowTitle().toStdString();
}

bool Window::ownsNativeWindow(uintptr_t id) const {
    return (panel->internalWinId() && panel->internalWinId() == id) ||
           (view && view->ownsNativeWindow(id));
}

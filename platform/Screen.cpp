/*
 * Reports the pointer position and the usable area of the primary screen with y growing upwards.
 * Both are first made relative to that screen's top-left corner, then flipped by its height.
 * Without a primary screen the result is a default value.
 */
#include "Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "ScreenCoordinates.h"

Point pointFromTopLeft(int x, int y, int mainScreenHeight) {
    return {float(x), float(mainScreenHeight - y)};
}

// The origin becomes the lower-left corner: at screen height 1080, y 30 and height 1000 give 1080
// - 1030 = 50.
Rect rectFromTopLeft(int x, int y, int width, int height, int mainScreenHeight) {
    return {{float(x), float(mainScreenHeight - (y + height))}, {float(width), float(height)}};
}

namespace {
QScreen* mainScreen() { return QGuiApplication::primaryScreen(); }
} // namespace

Point mouseLocation() {
    QScreen* screen = mainScreen();
    if (!screen)
        return {};
    const QRect main = screen->geometry();
    const QPoint p = QCursor::pos(screen) - main.topLeft();
    return pointFromTopLeft(p.x(), p.y(), main.height());
}

Rect mainScreenVisibleFrame() {
    QScreen* screen = mainScreen();
    if (!screen)
        return {};
    const QRect main = screen->geometry();
    const QRect visible = screen->availableGeometry().translated(-main.topLeft());
    return rectFromTopLeft(visible.x(), visible.y(), visible.width(), visible.height(),
                           main.height());
}

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <GL/gl.h>

#include "Geometry.h"

class QWidget;
class QWindow;
class QSurfaceFormat;
class QOpenGLContextGroup;

// A texture whose image is the drawable of a view: every flush of the context
// drawing into that view copies the drawable into level 0.
struct TextureTie {
    GLenum target = 0;
    GLuint texture = 0;
    int width = 0, height = 0;
    QOpenGLContextGroup* shareGroup = nullptr;
};

// The area of a window that an OpenGL context draws into.
class View {
  public:
    explicit View(QWidget* widget);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Frame and size in device pixels: the size of the drawable.
    Rect frame() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // The OpenGL surface of this view, made for the format on first use and made
    // again when a context of another buffer layout attaches; on screen and exposed
    // (or logged) when this returns.
    QWindow* openGLWindow(const QSurfaceFormat& format);

    const TextureTie* textureTie() const { return tie.texture ? &tie : nullptr; }
    void tieTexture(const TextureTie& t) { tie = t; }

    // Once another program has destroyed the view's window, nothing draws into it.
    bool surfaceLost() const { return lost; }
    void loseSurface() { lost = true; }

    // Whether the native (X) window is this view's surface or its container.
    bool ownsNativeWindow(uintptr_t id) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    TextureTie tie;
    bool lost = false;
};

// A window of the interface file, with the view that is its drawable.
class Window {
  public:
    Window(QWidget* widget, View* contentView);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    View* contentView() const { return view; }
    std::string title() const;
    QWidget* widget() const { return panel; }
    // Whether the native (X) window is this window or one inside it.
    bool ownsNativeWindow(uintptr_t id) const;

  private:
    QWidget* panel;
    View* view;
};

#pragma once

#include <memory>

#include <GL/gl.h>

class View;
class OpenGLPixelFormat;

// An OpenGL context drawing into a view. A context may share its textures and
// display lists with another.
class OpenGLContext {
  public:
    OpenGLContext(const OpenGLPixelFormat& format, OpenGLContext* shareContext);
    ~OpenGLContext();
    OpenGLContext(const OpenGLContext&) = delete;
    OpenGLContext& operator=(const OpenGLContext&) = delete;

    // False when the renderer could not make the context (no usable OpenGL).
    bool isValid() const;
    void setView(View* view);
    void makeCurrentContext();
    static void clearCurrentContext();
    static OpenGLContext* currentContext();
    // Whether the current context's window has been destroyed by another program,
    // asked of the X server. Drawing into it then fails with errors that say nothing
    // of the game; the end of the game follows.
    static bool currentSurfaceGone();
    void clearDrawable();
    // Swaps a double-buffered context, flushes a single-buffered one, and copies the
    // drawable into any texture tied to this context's view.
    // Nothing is drawn into a view whose surface is lost.
    void flushBuffer();
    // Ties the texture bound to target in this context to the view's drawable. A view
    // without area has no drawable to tie: the texture is left as it is.
    void createTexture(GLenum target, View* view, GLenum internalFormat);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Copies the lower-left width x height of the current read buffer into level 0 of the
// texture bound to target (GL_TEXTURE_2D), top row first, on the GPU.
void copyFramebufferIntoTexture(GLenum target, int width, int height);

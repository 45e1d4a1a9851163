#pragma once

#include <memory>
#include <vector>

#include <GL/gl.h>

class QOpenGLContext;
class QOffscreenSurface;
class QOpenGLFramebufferObject;

// A current compatibility-profile OpenGL context for tests, drawing into an
// offscreen framebuffer of the given size with depth and 8 stencil bits.
class GLTestContext {
  public:
    GLTestContext(int width = 64, int height = 64);
    ~GLTestContext();

    bool valid() const;
    int width() const { return w; }
    int height() const { return h; }

    // RGBA bytes of the framebuffer, bottom row first (as glReadPixels gives them).
    std::vector<unsigned char> readPixels() const;
    // One pixel, x from the left and y from the bottom.
    struct RGBA {
        int r, g, b, a;
    };
    RGBA pixel(int x, int y) const;

  private:
    int w, h;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

#pragma once

#include <cstdint>
#include <memory>

class QSurfaceFormat;

// Pixel format attributes, as lists of words ending in 0. The sizes are followed
// by their value; the others stand alone.
using OpenGLPixelFormatAttribute = uint32_t;
enum : OpenGLPixelFormatAttribute {
    OpenGLPFADoubleBuffer = 5,
    OpenGLPFAColorSize = 8,
    OpenGLPFAAlphaSize = 11,
    OpenGLPFADepthSize = 12,
    OpenGLPFAStencilSize = 13,
    OpenGLPFAAccelerated = 73,
};

// What a context is asked to be, and what the renderer grants for it.
class OpenGLPixelFormat {
  public:
    explicit OpenGLPixelFormat(const OpenGLPixelFormatAttribute* attributes);
    ~OpenGLPixelFormat();
    OpenGLPixelFormat(const OpenGLPixelFormat&) = delete;
    OpenGLPixelFormat& operator=(const OpenGLPixelFormat&) = delete;

    // The granted value of one attribute (0 for one not known here). There is one
    // virtual screen.
    void getValues(int32_t* value, OpenGLPixelFormatAttribute attribute, int screen) const;

    const QSurfaceFormat& surfaceFormat() const;
    bool doubleBuffered() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// True for Mesa's software rasterisers, from the GL_RENDERER text.
bool isSoftwareRenderer(const char* renderer);

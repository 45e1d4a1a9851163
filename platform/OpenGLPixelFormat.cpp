/*
 * Turns a zero-terminated attribute list into a QSurfaceFormat, then makes a throwaway context to
 * learn what the renderer gives for it. The constructor does both once and keeps the results
 * apart: surfaceFormat and doubleBuffered answer from the request, getValues from the granted
 * numbers. Probing changes the current context, so the constructor puts back the one that was
 * current before.
 */
#include "OpenGLPixelFormat.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <algorithm>
#include <cctype>
#include <string>

#include "SystemLog.h"

namespace {

// Stays all zero when the probe fails, so getValues then reports 0 for every attribute.
struct Granted {
    int32_t colorSize = 0, alphaSize = 0, depthSize = 0, stencilSize = 0;
    int32_t doubleBuffer = 0, accelerated = 0;
};

// Whether a value word follows the attribute in the list. The parser has to consume that word, or
// it would be read as the next attribute.
bool takesValue(OpenGLPixelFormatAttribute attribute) {
    return attribute == OpenGLPFAColorSize || attribute == OpenGLPFAAlphaSize ||
           attribute == OpenGLPFADepthSize || attribute == OpenGLPFAStencilSize;
}

QSurfaceFormat formatFromAttributes(const OpenGLPixelFormatAttribute* attributes) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    // OpenGL 2.1 predates the core profile, so fixed-function drawing and display lists are there.
    format.setVersion(2, 1);
    // Settings for what the list leaves out: one buffer, no depth, no stencil. Qt's own defaults
    // leave these unspecified.
    format.setSwapBehavior(QSurfaceFormat::SingleBuffer);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    // A null list is taken like an empty one and gives the settings above.
    for (const OpenGLPixelFormatAttribute* a = attributes; a && *a; ++a) {
        const OpenGLPixelFormatAttribute attribute = *a;
        if (attribute == OpenGLPFADoubleBuffer) {
            format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
            continue;
        }
        if (attribute == OpenGLPFAAccelerated)
            continue; // taken as a wish: the game also runs on a software renderer
        // Without knowing the attribute there is no telling whether a value follows it, so parsing
        // cannot go on in step. What was set before it stays.
        if (!takesValue(attribute)) {
            systemLog("OpenGL pixel format: unknown attribute %u, the rest of the list ignored",
                      unsigned(attribute));
            break;
        }
        // Capped while still unsigned, so a huge word becomes 64 and not a negative int.
        const int value = int(std::min<OpenGLPixelFormatAttribute>(*++a, 64));
        if (attribute == OpenGLPFAColorSize) {
            // The colour size is the total of three channels, shared out rounding up: 24 gives 26
            // / 3 = 8 each, 16 gives 18 / 3 = 6 each.
            const int channel = (value + 2) / 3;
            format.setRedBufferSize(channel);
            format.setGreenBufferSize(channel);
            format.setBlueBufferSize(channel);
        } else if (attribute == OpenGLPFAAlphaSize) {
            format.setAlphaBufferSize(value);
        } else if (attribute == OpenGLPFADepthSize) {
            format.setDepthBufferSize(value);
        } else {
            format.setStencilBufferSize(value);
        }
    }
    return format;
}

// What the renderer gives for the format: a context is made on an offscreen
// surface only to ask it.
Granted probe(const QSurfaceFormat& requested) {
    Granted granted;
    QOffscreenSurface surface;
    surface.setFormat(requested);
    surface.create();
    QOpenGLContext context;
    context.setFormat(requested);
    if (!context.create() || !context.makeCurrent(&surface)) {
        systemLog("OpenGL pixel format: no renderer grants this format");
        return granted;
    }
    const QSurfaceFormat actual = context.format();
    // Qt reports an unspecified size as -1; taken as 0, it cannot lower the sum. Three channels of
    // 8 give 24.
    granted.colorSize = std::max(0, actual.redBufferSize()) +
                        std::max(0, actual.greenBufferSize()) +
                        std::max(0, actual.blueBufferSize());
    granted.alphaSize = std::max(0, actual.alphaBufferSize());
    granted.depthSize = std::max(0, actual.depthBufferSize());
    granted.stencilSize = std::max(0, actual.stencilBufferSize());
    granted.doubleBuffer = actual.swapBehavior() != QSurfaceFormat::SingleBuffer;
    // Has to be asked while the context is current. A null answer counts as not accelerated.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    granted.accelerated = renderer && !isSoftwareRenderer(renderer);
    context.doneCurrent();
    return granted;
}

} // namespace

bool isSoftwareRenderer(const char* renderer) {
    std::string text(renderer);
    // Lower case makes the match ignore case. The unsigned char parameter matters: tolower is
    // undefined for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "software", "swrast"})
        if (text.find(name) != std::string::npos)
            return true;
    return false;
}

struct OpenGLPixelFormat::Impl {
    QSurfaceFormat format;
    Granted granted;
};

OpenGLPixelFormat::OpenGLPixelFormat(const OpenGLPixelFormatAttribute* attributes)
    : impl(std::make_unique<Impl>()) {
    impl->format = formatFromAttributes(attributes);
    // The format a context is made from is kept apart from the probe's current context.
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    // A current context may have lost its surface, and it can be made current again only with one.
    QSurface* previousSurface = previous ? previous->surface() : nullptr;
    impl->granted = probe(impl->format);
    if (previous && previousSurface)
        previous->makeCurrent(previousSurface);
}

OpenGLPixelFormat::~OpenGLPixelFormat() = default;

void OpenGLPixelFormat::getValues(int32_t* value, OpenGLPixelFormatAttribute attribute,
                                  int screen) const {
    if (!value)
        return;
    const Granted& g = impl->granted;
    *value = 0;
    // Any screen but 0 gets the 0 already written, so the caller never reads an unset value.
    if (screen != 0)
        return;
    switch (attribute) {
    case OpenGLPFAColorSize: *value = g.colorSize; break;
    case OpenGLPFAAlphaSize: *value = g.alphaSize; break;
    case OpenGLPFADepthSize: *value = g.depthSize; break;
    case OpenGLPFAStencilSize: *value = g.stencilSize; break;
    case OpenGLPFADoubleBuffer: *value = g.doubleBuffer; break;
    case OpenGLPFAAccelerated: *value = g.accelerated; break;
    default: break;
    }
}

const QSurfaceFormat& OpenGLPixelFormat::surfaceFormat() const { return impl->format; }

bool OpenGLPixelFormat::doubleBuffered() const {
    // Tells what was asked for, which can differ from the granted value that getValues gives.
    return impl->format.swapBehavior() != QSurfaceFormat::SingleBuffer;
}

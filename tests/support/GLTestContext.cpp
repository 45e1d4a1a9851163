/*
 * Creates an OpenGL 2.1 compatibility context without a window, directs drawing into a framebuffer
 * object and reads its pixels back. Construction reports no failure itself, so callers check
 * valid() before drawing or reading. Reads act on the current context and its bound framebuffer.
 */
#include "GLTestContext.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

GLTestContext::GLTestContext(int width, int height) : w(width), h(height) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(format);
    surface->create();
    context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    // Returning here leaves fbo null, which is how valid() later tells that no context could be
    // made.
    if (!context->create() || !context->makeCurrent(surface.get()))
        return;
    QOpenGLFramebufferObjectFormat fboFormat;
    fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fbo = std::make_unique<QOpenGLFramebufferObject>(w, h, fboFormat);
    fbo->bind();
    glViewport(0, 0, w, h);
}

GLTestContext::~GLTestContext() {
    // The framebuffer's OpenGL objects can only be freed with their context current, so it goes
    // first, before the members are destroyed.
    if (context && context->makeCurrent(surface.get())) {
        fbo.reset();
        context->doneCurrent();
    }
}

bool GLTestContext::valid() const {
    return fbo && fbo->isValid();
}

std::vector<unsigned char> GLTestContext::readPixels() const {
    std::vector<unsigned char> pixels(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

GLTestContext::RGBA GLTestContext::pixel(int x, int y) const {
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

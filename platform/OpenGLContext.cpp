/*
 * Wraps Qt's OpenGL contexts and draws them into the windows of View objects. setView chooses the
 * window, makeCurrentContext directs drawing to it, and flushBuffer shows the frame. createTexture
 * ties a texture to a view; from then on, flushing a context of the same share group that is set
 * to that view first copies its frame into the texture. The copy goes through a staging
 * framebuffer kept per context, which turns the rows over. Calls that switch contexts for their
 * own work put the previous one back.
 */
#include "OpenGLContext.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSurfaceFormat>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <xcb/xcb.h>

#include "OpenGLPixelFormat.h"
#include "SystemLog.h"
#include "Window.h"

namespace {

// Lets currentContext find the wrapper that belongs to Qt's current context. The constructor adds
// each object and the destructor removes it, so no pointer here outlives its object.
std::vector<OpenGLContext*>& liveContexts() {
    static std::vector<OpenGLContext*> contexts;
    return contexts;
}

} // namespace

struct OpenGLContext::Impl {
    QSurfaceFormat format;
    QOpenGLContext context;
    View* view = nullptr;
    // Set together with view by setView, so a window here implies that view is not null.
    QWindow* window = nullptr;
    bool reportedMakeCurrent = false;

    // Anything but an explicit SingleBuffer counts as double buffered, the default behaviour
    // included.
    bool doubleBuffered() const { return format.swapBehavior() != QSurfaceFormat::SingleBuffer; }
    bool surfaceLost() const { return view && view->surfaceLost(); }
    bool isCurrent() const { return QOpenGLContext::currentContext() == &context; }
    void copyIntoTiedTexture();
};

OpenGLContext::OpenGLContext(const OpenGLPixelFormat& format, OpenGLContext* shareContext)
    : impl(std::make_unique<Impl>()) {
    impl->format = format.surfaceFormat();
    impl->context.setFormat(impl->format);
    // Sharing can only be asked for before create(). Qt may still make a context that does not
    // share, hence the areSharing check afterwards.
    if (shareContext)
        impl->context.setShareContext(&shareContext->impl->context);
    if (!impl->context.create())
        systemLog("OpenGL context could not be made");
    else if (shareContext &&
             !QOpenGLContext::areSharing(&impl->context, &shareContext->impl->context))
        systemLog("OpenGL context does not share with the context asked for");
    liveContexts().push_back(this);
}

OpenGLContext::~OpenGLContext() {
    auto& contexts = liveContexts();
    contexts.erase(std::remove(contexts.begin(), contexts.end(), this), contexts.end());
    if (impl->isCurrent())
        impl->context.doneCurrent();
}

bool OpenGLContext::isValid() const {
    return impl->context.isValid();
}

void OpenGLContext::setView(View* view) {
    // The context lets go of the old window before it is given another or none.
    if (impl->isCurrent())
        impl->context.doneCurrent();
    impl->view = view;
    impl->window = view ? view->openGLWindow(impl->format) : nullptr;
}

void OpenGLContext::makeCurrentContext() {
    if (impl->surfaceLost()) {
        // The game is ending; its last frame draws into no window.
        if (impl->isCurrent())
            impl->context.doneCurrent();
        return;
    }
    if (impl->window && impl->context.makeCurrent(impl->window))
        return;
    // Callers may try on every frame, so a failure is logged once per context.
    if (!impl->reportedMakeCurrent)
        systemLog("OpenGL context could not be made current%s",
                  impl->window ? "" : ": it has no view");
    impl->reportedMakeCurrent = true;
}

void OpenGLContext::clearCurrentContext() {
    if (QOpenGLContext* current = QOpenGLContext::currentContext())
        current->doneCurrent();
}

// Returns null when no context is current, and also when the current one was made outside this
// class.
OpenGLContext* OpenGLContext::currentContext() {
    for (OpenGLContext* context : liveContexts())
        if (context->impl->isCurrent())
            return context;
    return nullptr;
}

// Asks the X server whether the window still exists, which costs a round trip unless the view
// already knows that its surface is lost. On other platforms just that flag counts.
bool OpenGLContext::currentSurfaceGone() {
    OpenGLContext* current = currentContext();
    if (!current || !current->impl->window)
        return false;
    if (current->impl->surfaceLost())
        return true;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return false;
    xcb_connection_t* connection = x11->connection();
    const auto window = xcb_window_t(current->impl->window->winId());
    xcb_generic_error_t* error = nullptr;
    // The attributes themselves are not needed, only the error, so the reply is freed at once;
    // free accepts the null reply of a failed request.
    std::free(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), &error));
    // Only a bad-window error proves the window gone. Other errors, or no error at all, count as
    // still there.
    const bool gone = error && error->error_code == XCB_WINDOW;
    std::free(error);
    // Passes the finding to the view, whose surfaceLost() makeCurrentContext and flushBuffer check
    // before they touch the window.
    if (gone)
        current->impl->view->loseSurface();
    return gone;
}

void OpenGLContext::clearDrawable() {
    setView(nullptr);
}

void OpenGLContext::flushBuffer() {
    if (!impl->window || impl->surfaceLost())
        return;
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* previousSurface = previous ? previous->surface() : nullptr;
    if (!impl->isCurrent() && !impl->context.makeCurrent(impl->window))
        return;
    // Has to run before the swap, after which the contents of the back buffer are undefined. It
    // also runs while the window is not exposed and no swap follows.
    impl->copyIntoTiedTexture();
    if (!impl->doubleBuffered())
        glFlush();
    else if (impl->window->isExposed())
        impl->context.swapBuffers(impl->window);
    if (previous && previous != &impl->context && previousSurface)
        previous->makeCurrent(previousSurface);
}

// The drawable of this context's view goes into the texture tied to that view, on
// the GPU: the texture lives in the shared namespace.
void OpenGLContext::Impl::copyIntoTiedTexture() {
    // A texture name means something only within its share group, so a tie from another group is
    // ignored.
    const TextureTie* tie = view ? view->textureTie() : nullptr;
    if (!tie || tie->shareGroup != context.shareGroup())
        return;
    // The copy uses texture unit 0. The active unit and that unit's 2D binding are saved and put
    // back, so the game's own texture state is unchanged.
    GLint activeUnit = GL_TEXTURE0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(tie->target, tie->texture);
    // The texture keeps the size the view had when tied. If that was 800 x 600 and the view is now
    // 640 x 700, 640 x 600 pixels are copied.
    const int width = std::min(tie->width, view->pixelWidth());
    const int height = std::min(tie->height, view->pixelHeight());
    copyFramebufferIntoTexture(tie->target, width, height);
    glBindTexture(tie->target, GLuint(bound));
    glActiveTexture(GLenum(activeUnit));
}

namespace {

// Where a context's copies into tied textures reverse their rows: an image of the context's
// own that nothing samples. A texture that has been a render target makes the next draw
// that samples it wait for the whole frame drawn so far, so the tied texture only ever
// receives a plain copy.
class TieStaging : public QObject {
  public:
    static TieStaging& of(QOpenGLContext* context) {
        auto* staging = context->findChild<TieStaging*>(QString(), Qt::FindDirectChildrenOnly);
        return staging ? *staging : *new TieStaging(context);
    }

    // Binds the staging framebuffer for drawing, sized width x height.
    GLuint bindForDrawing(QOpenGLExtraFunctions* gl, int width, int height) {
        // Made on the first copy. Framebuffer objects are not shared between contexts, even in one
        // share group, so the names belong to the current context.
        if (!framebuffer) {
            gl->glGenFramebuffers(1, &framebuffer);
            gl->glGenRenderbuffers(1, &renderbuffer);
        }
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        // Storage is allocated again only when the size changes. The renderbuffer binding is
        // restored here, but the draw framebuffer stays bound for the caller to restore.
        if (width != this->width || height != this->height) {
            GLint bound = 0;
            glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
            gl->glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            gl->glBindRenderbuffer(GL_RENDERBUFFER, GLuint(bound));
            gl->glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_RENDERBUFFER, renderbuffer);
            this->width = width;
            this->height = height;
        }
        return framebuffer;
    }

  private:
    explicit TieStaging(QOpenGLContext* context) : QObject(context) {
        // A direct connection runs release while the signal is being emitted, when the GL context
        // still exists.
        connect(context, &QOpenGLContext::aboutToBeDestroyed, this, &TieStaging::release,
                Qt::DirectConnection);
    }

    // A context that is not current when it goes takes its framebuffer with it.
    void release() {
        auto* context = static_cast<QOpenGLContext*>(parent());
        if (QOpenGLContext::currentContext() != context || !framebuffer)
            return;
        context->extraFunctions()->glDeleteFramebuffers(1, &framebuffer);
        context->extraFunctions()->glDeleteRenderbuffers(1, &renderbuffer);
        framebuffer = renderbuffer = 0;
    }

    GLuint framebuffer = 0, renderbuffer = 0;
    int width = 0, height = 0;
};

} // namespace

// The rows are reversed on the way, so that the drawable's top row lands in texture row 0:
// a tied texture reads the way image textures do (t = 0 at the top), and the mirror ball
// shows the floor below it.
void copyFramebufferIntoTexture(GLenum target, int width, int height) {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current || width <= 0 || height <= 0)
        return;
    QOpenGLExtraFunctions* gl = current->extraFunctions();
    GLint source = 0, destination = 0;
    // Both bindings are read before bindForDrawing replaces the draw framebuffer; otherwise the
    // originals could not be restored.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &source);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &destination);
    const GLuint staging = TieStaging::of(current).bindForDrawing(gl, width, height);
    // The destination runs from height down to 0, which turns the image over: with 600 rows,
    // source row 599, the top one, lands in row 0.
    gl->glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    // glCopyTexSubImage2D reads from the read framebuffer, so staging changes from target to
    // source. It writes to the texture bound to target on the active unit, which the caller must
    // have bound.
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, staging);
    glCopyTexSubImage2D(target, 0, 0, 0, 0, 0, width, height);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(destination));
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(source));
}

// The caller binds a texture first. This gives it storage of the view's size and records the tie;
// the picture arrives with a later flushBuffer.
void OpenGLContext::createTexture(GLenum target, View* view, GLenum internalFormat) {
    if (!view)
        return;
    if (target != GL_TEXTURE_2D) {
        systemLog("OpenGL texture from a view: target 0x%04x is not supported", unsigned(target));
        return;
    }
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* previousSurface = previous ? previous->surface() : nullptr;
    if (!impl->isCurrent() && !(impl->window && impl->context.makeCurrent(impl->window))) {
        systemLog("OpenGL texture from a view: the context cannot be made current");
        return;
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (bound == 0) {
        systemLog("OpenGL texture from a view: no texture is bound");
    } else if (view->pixelWidth() <= 0 || view->pixelHeight() <= 0) {
        systemLog("OpenGL texture from a view: the view is %d x %d pixels, so the texture shows "
                  "nothing",
                  view->pixelWidth(), view->pixelHeight());
    } else {
        TextureTie tie{target, GLuint(bound), view->pixelWidth(), view->pixelHeight(),
                       impl->context.shareGroup()};
        // The null pointer reserves storage without filling it. Later copies only replace parts of
        // an existing image, so the storage has to be there first.
        glTexImage2D(target, 0, GLint(internalFormat), tie.width, tie.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        view->tieTexture(tie);
    }
    if (previous && previous != &impl->context && previousSurface)
        previous->makeCurrent(previousSurface);
}

/*
 * Exercises OpenGL contexts on real X windows, along with the Qt-backed controls and the timer. In
 * the SharedContexts tests two contexts share their objects: one draws into its own window, and
 * flushing it refreshes a texture that the other context reads back. Further tests destroy a
 * window from a second X connection, or give a view no size, and check that drawing goes on
 * without errors. The control and timer tests need no OpenGL. The program's main creates the
 * QApplication first, as the widgets, windows and timers depend on it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <vector>

#include <xcb/xcb.h>

#include "platform/OpenGLContext.h"
#include "platform/OpenGLPixelFormat.h"
#include "platform/Timer.h"
#include "platform/WidgetControls.h"
#include "platform/Window.h"
#include "tests/support/QtTestMain.h"

namespace {

// A flag such as double buffering stands alone in the list, a size is followed by its value, and 0
// ends the list.
const OpenGLPixelFormatAttribute doubleBuffered[] = {
    OpenGLPFADoubleBuffer, OpenGLPFAColorSize, 24, OpenGLPFADepthSize, 16, 0};
const OpenGLPixelFormatAttribute singleBuffered[] = {OpenGLPFAColorSize, 24, OpenGLPFADepthSize, 24,
                                                     0};

// A top-level window holding one view of the given size.
struct TestWindow {
    // Declaration order matters here: the view is destroyed before the window, which owns the
    // view's widget as its child and deletes it.
    QWidget window;
    QWidget* viewWidget;
    View view;
    // The comma expression gives the widget its fixed size before the View is built on it. The x
    // offset sets the windows side by side so that they do not cover each other.
    TestWindow(int x, int width, int height)
        : viewWidget(new QWidget(&window)),
          view((viewWidget->setFixedSize(width, height), viewWidget)) {
        window.setGeometry(x, 0, width, height);
        window.show();
    }
};

using RGBA = std::array<unsigned char, 4>;

// Reads the whole of level 0, so width and height must be the texture's real size or the buffer
// will not fit. A context that shares the texture must be current, and the texture stays bound in
// it. Texel (15, 24) of a 64 wide texture starts at byte (24 * 64 + 15) * 4 = 6204.
RGBA texel(GLuint texture, int x, int y, int width, int height) {
    std::vector<unsigned char> pixels(size_t(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const size_t at = (size_t(y) * width + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

void clearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Members are built in order and destroyed in reverse: the windows outlive the contexts that draw
// into them, and the surface context goes before the primary one it shares with. Sharing is what
// makes one texture name valid in both.
class SharedContexts : public testing::Test {
  protected:
    TestWindow primaryWindow{0, 96, 64};
    TestWindow surfaceWindow{200, 64, 32};
    OpenGLPixelFormat primaryFormat{doubleBuffered};
    OpenGLPixelFormat surfaceFormat{singleBuffered};
    OpenGLContext primary{primaryFormat, nullptr};
    OpenGLContext surface{surfaceFormat, &primary};
    GLuint texture = 0;

    // Views come first, since a context needs one to become current. The texture must then be
    // bound in the primary context before createTexture, which is given no texture name.
    void SetUp() override {
        primary.setView(&primaryWindow.view);
        surface.setView(&surfaceWindow.view);
        primary.makeCurrentContext();
        ASSERT_EQ(OpenGLContext::currentContext(), &primary);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        primary.createTexture(GL_TEXTURE_2D, &surfaceWindow.view, GL_RGBA);
    }
    // Runs before the members are destroyed, so no context is still current when the contexts and
    // windows go.
    void TearDown() override { OpenGLContext::clearCurrentContext(); }

    struct DrawnView {
        OpenGLContext* context;
        TestWindow* window;
        const char* name;
    };
    std::array<DrawnView, 2> bothViews() {
        return {{{&primary, &primaryWindow, "primary"}, {&surface, &surfaceWindow, "surface"}}};
    }
};

// What xdotool windowclose does: another X client destroys the window, and waits until
// the server has done it.
void destroyByAnotherProgram(const TestWindow& window) {
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    xcb_destroy_window(other, xcb_window_t(window.window.winId()));
    // The server handles a connection's requests in order, so once this reply arrives the window
    // is destroyed. The reply itself is of no interest, but xcb allocates it with malloc and the
    // caller must free it.
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    xcb_disconnect(other);
}

// The expected 64 by 32 is the surface window's size; the primary's 96 by 64 would show that the
// wrong view was measured.
TEST_F(SharedContexts, TextureTakesTheViewsSize) {
    GLint width = -1, height = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SharedContexts, EachFlushOfTheSurfaceRefreshesTheTexture) {
    // Two colours in turn, because a single pass could not tell a refresh at each flush from one
    // copy made at the first.
    for (const RGBA expected : {RGBA{255, 0, 0, 255}, RGBA{0, 255, 0, 255}}) {
        surface.makeCurrentContext();
        ASSERT_EQ(OpenGLContext::currentContext(), &surface);
        clearTo(expected[0] / 255.0f, expected[1] / 255.0f, expected[2] / 255.0f);
        // Bindings belong to a context, so this clears the surface context's own. If the flush
        // bound the texture for its copy and did not put the binding back, the query below would
        // see it.
        glBindTexture(GL_TEXTURE_2D, 0);
        surface.flushBuffer();
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0) << "the flush leaves the surface context's binding alone";
        EXPECT_EQ(OpenGLContext::currentContext(), &surface);

        primary.makeCurrentContext();
        // Opposite corners are read, so a copy that covers only part of the texture fails.
        EXPECT_EQ(texel(texture, 0, 0, 64, 32), expected);
        EXPECT_EQ(texel(texture, 63, 31, 64, 32), expected);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// Texture row 0 is the drawable's top row, as image textures keep the image's top at t = 0.
TEST_F(SharedContexts, TextureHoldsTheDrawableTopRowFirst) {
    surface.makeCurrentContext();
    clearTo(0, 1, 0);
    glEnable(GL_SCISSOR_TEST);
    // The scissor limits the clear to 16 columns and the 8 lowest rows. OpenGL counts rows from
    // the bottom, so rows 0 to 7 become texture rows 31 to 24. Below, (0, 31) and (15, 24) are
    // opposite corners of that red block, while (16, 24) and (0, 23) lie just outside it.
    glScissor(0, 0, 16, 8); // bottom-left corner
    clearTo(1, 0, 0);
    glDisable(GL_SCISSOR_TEST);
    surface.flushBuffer();
    primary.makeCurrentContext();
    EXPECT_EQ(texel(texture, 0, 31, 64, 32), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(texel(texture, 15, 24, 64, 32), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(texel(texture, 16, 24, 64, 32), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(texel(texture, 0, 23, 64, 32), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(texel(texture, 0, 0, 64, 32), (RGBA{0, 255, 0, 255}));
}

// The texture is tied to the surface's view alone, so it must keep the red after the primary
// flushes blue.
TEST_F(SharedContexts, FlushOfAnotherViewLeavesTheTextureAlone) {
    surface.makeCurrentContext();
    clearTo(1, 0, 0);
    surface.flushBuffer();
    primary.makeCurrentContext();
    clearTo(0, 0, 1);
    primary.flushBuffer();
    EXPECT_EQ(texel(texture, 10, 10, 64, 32), (RGBA{255, 0, 0, 255}));
}

TEST_F(SharedContexts, FlushShowsTheFrameOnScreen) {
    for (const DrawnView& c : bothViews()) {
        c.context->makeCurrentContext();
        clearTo(0, 0, 1);
        c.context->flushBuffer();
        // Drawing has to be finished and pending events handled before the grab, which reads the
        // window's content back from the screen. The RGB32 format sets alpha to 255, as qRgb does,
        // so the pixels compare directly.
        glFinish();
        QCoreApplication::processEvents();
        const QImage shot = c.window->window.screen()
                                ->grabWindow(c.window->window.winId())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.pixel(5, 5), qRgb(0, 0, 255)) << c.name;
    }
}

TEST_F(SharedContexts, AViewWhoseWindowAnotherProgramDestroyedIsDrawnNoMore) {
    surface.makeCurrentContext();
    ASSERT_EQ(OpenGLContext::currentContext(), &surface);
    EXPECT_FALSE(OpenGLContext::currentSurfaceGone());

    // No events are processed after this, so the checks below pass only if the loss is noticed
    // without Qt being told of it.
    destroyByAnotherProgram(surfaceWindow);

    EXPECT_TRUE(OpenGLContext::currentSurfaceGone());
    EXPECT_TRUE(surfaceWindow.view.surfaceLost());
    // Making a lost view's context current leaves none current, even though this same context was
    // current until now.
    surface.makeCurrentContext();
    EXPECT_EQ(OpenGLContext::currentContext(), nullptr);
    surface.flushBuffer(); // draws nothing, says nothing
    primary.makeCurrentContext();
    EXPECT_EQ(OpenGLContext::currentContext(), &primary) << "the other view draws on";
    EXPECT_FALSE(OpenGLContext::currentSurfaceGone());
}

// The game learns of a destroyed window only from the next event it reads; the frames
// drawn before then go to a window that is gone, and must neither fault nor fail.
TEST_F(SharedContexts, FramesDrawnBeforeTheGameHearsItsWindowIsGoneDoNoHarm) {
    for (const DrawnView& c : bothViews()) {
        c.context->makeCurrentContext();
        clearTo(0, 0, 1);
        c.context->flushBuffer();
        // The first frame is completed while the window still exists, so only the later frames
        // meet its destruction.
        glFinish();
        destroyByAnotherProgram(*c.window);

        // The loop handles no events, so the frames are drawn as they would be before the program
        // hears of the loss. Each one makes the context current again, draws and flushes.
        for (int frame = 0; frame < 3; ++frame) {
            c.context->makeCurrentContext();
            clearTo(1, 0, 0);
            glBegin(GL_TRIANGLES);
            glVertex2f(-1, -1);
            glVertex2f(1, -1);
            glVertex2f(0, 1);
            glEnd();
            c.context->flushBuffer();
            glFinish();
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.name << " frame " << frame;
        }
    }
}

TEST(EmptyView, GetsNoTextureTieAndFlushesWithoutErrors) {
    TestWindow primaryWindow{0, 96, 64};
    TestWindow emptyWindow{200, 0, 0};
    OpenGLPixelFormat primaryFormat{doubleBuffered};
    OpenGLPixelFormat surfaceFormat{singleBuffered};
    OpenGLContext primary{primaryFormat, nullptr};
    OpenGLContext surface{surfaceFormat, &primary};
    primary.setView(&primaryWindow.view);
    surface.setView(&emptyWindow.view);
    primary.makeCurrentContext();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The capture spans both createTexture and the five flushes. Comparing the whole log with one
    // line therefore shows that the empty view is reported once and that the flushes add nothing.
    testing::internal::CaptureStderr();
    primary.createTexture(GL_TEXTURE_2D, &emptyWindow.view, GL_RGBA);
    EXPECT_EQ(emptyWindow.view.textureTie(), nullptr);
    surface.makeCurrentContext();
    for (int frame = 0; frame < 5; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        surface.flushBuffer();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "OpenGL texture from a view: the view is 0 x 0 pixels, so the texture shows "
                   "nothing\n");
    // There is no fixture to do this here, and the contexts and windows are locals destroyed on
    // return.
    OpenGLContext::clearCurrentContext();
}

TEST_F(SharedContexts, ClearingTheCurrentContextLeavesNone) {
    OpenGLContext::clearCurrentContext();
    EXPECT_EQ(OpenGLContext::currentContext(), nullptr);
    // Without its view the surface context has nothing to draw into, so making it current must
    // fail quietly and the flush after it must do no harm.
    surface.clearDrawable();
    surface.makeCurrentContext(); // no view: logged, not current
    surface.flushBuffer();
    EXPECT_EQ(OpenGLContext::currentContext(), nullptr);
}

TEST(WidgetControls, SlidersMapTheirIntegerRangeOntoFloats) {
    struct Case {
        int minimum, maximum, value;
        QVariant low, high;
        float expected;
    };
    // The position within the integer range is carried over to the float range: 500 of 0 to 900 on
    // 10 to 100 gives 10 + 500 / 900 * 90 = 60. Without the two properties the integer value comes
    // back as it is. So it does when minimum and maximum are equal, where the division would be by
    // zero.
    for (const Case& c : {Case{0, 900, 500, 10.0, 100.0, 60}, // sensitivity
                          Case{0, 1000, 500, 0.0, 2.0, 1},    // speed
                          Case{0, 1000, 1000, 0.0, 2.0, 2},
                          Case{0, 100, 40, QVariant(), QVariant(), 40}, // plain integer slider
                          Case{5, 5, 5, 0.0, 2.0, 5}}) {                // no range to map
        QSlider slider;
        slider.setRange(c.minimum, c.maximum);
        slider.setValue(c.value);
        slider.setProperty("floatMinimum", c.low);
        slider.setProperty("floatMaximum", c.high);
        EXPECT_FLOAT_EQ(WidgetSlider(&slider).floatValue(), c.expected);
    }
}

TEST(WidgetControls, CheckBoxStatesAndTextField) {
    QCheckBox box;
    box.setTristate(true);
    WidgetCheckBox check(&box);
    for (auto [state, expected] : {std::pair{Qt::Checked, 1}, std::pair{Qt::Unchecked, 0},
                                   std::pair{Qt::PartiallyChecked, -1}}) {
        box.setCheckState(state);
        EXPECT_EQ(check.state(), expected);
        // Resetting the box makes setState do the work in the checked and partial cases; otherwise
        // the state set above would still be there and pass.
        box.setCheckState(Qt::Unchecked);
        check.setState(expected);
        EXPECT_EQ(box.checkState(), state);
    }
    QLineEdit line;
    WidgetTextField(&line).setStringValue("97.50 fps");
    EXPECT_EQ(line.text(), "97.50 fps");
    // A status line shows a tool's text as it stands, never as markup.
    QLabel label;
    WidgetLabel(&label).setStringValue("<b>no accelerometer</b>");
    EXPECT_EQ(label.text(), "<b>no accelerometer</b>");
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST(RunLoopTimer, RepeatsOrFiresOnce) {
    for (bool repeats : {true, false}) {
        int fired = 0;
        Timer* seen = nullptr;
        // The callback keeps references to fired and seen, which are declared before the timer and
        // so outlive it.
        auto timer = Timer::scheduledTimer(
            0.0001,
            [&](Timer* t) {
                ++fired;
                seen = t;
            },
            repeats);
        QEventLoop loop;
        // The loop runs its full 200 ms in both cases, so a second firing of the one-shot timer
        // would be counted. The repeating timer only has to pass two firings, which leaves room
        // for a slow machine.
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_EQ(seen, timer.get());
        if (repeats)
            EXPECT_GT(fired, 2);
        else
            EXPECT_EQ(fired, 1);
    }
}

} // namespace

// The full QApplication is needed because the tests create widgets.
int main(int argc, char** argv) {
    return runTestsUnderQt<QApplication>(argc, argv);
}

// Mesa's software renderer under GLX asks for the size of the window it draws into with
// XGetGeometry once per frame and uses the answer without looking at whether the request
// failed. When another program has destroyed the window, the game draws a frame or two
// into it before it reads the destroy event, and the size the renderer reads is whatever
// lay on its stack: it then makes buffers of any size, fails with GL_OUT_OF_MEMORY or
// writes past their end. This definition, exported from the executable, stands in front
// of Xlib's: it passes the call on and, when the request fails, answers a window of one
// pixel at the origin, which the renderer draws into like any other until the game stops.

#include <dlfcn.h>

#include <X11/Xlib.h>

extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned int* width, unsigned int* height, unsigned int* border,
                               unsigned int* depth) {
    using Query = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*,
                             unsigned int*, unsigned int*);
    static const auto xlib = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "XGetGeometry"));
    const Status status =
        xlib ? xlib(display, drawable, root, x, y, width, height, border, depth) : 0;
    if (status == 0) {
        *root = None;
        *x = *y = 0;
        *width = *height = 1;
        *border = *depth = 0;
    }
    return status;
}

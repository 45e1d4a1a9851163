#include "Texture.h"

#include "MTLLoader.h"
#include "platform/BitmapImage.h"
#include "platform/SystemLog.h"

namespace {

// Without a current context every GL call would be lost; say so rather than
// hand out a name that was never made.
bool haveContext() {
    if (glGetString(GL_VERSION))
        return true;
    systemLog("GetOpenGLTexture: no current OpenGL context.");
    return false;
}

void setParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

// Level 0 of the bound texture from the bitmap. OpenGL may refuse an image (a side
// longer than it allows, no memory): the proxy asks first without raising an error,
// and the level's width tells whether the upload took. A refused image gives no
// texture, so the material draws untextured, and one line naming the image.
bool upload(GLenum format, GLenum type, const BitmapImage& bitmap, const std::string& source) {
    const int W = bitmap.pixelsWide(), H = bitmap.pixelsHigh();
    GLint width = 0;
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GLint(format), W, H, 0, format, type, nullptr);
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    if (width != 0) {
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), W, H, 0, format, type, bitmap.bitmapData());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        if (width == 0)
            glGetError(); // the upload's own error, told in the line below
    }
    if (width != 0 || W == 0 || H == 0)
        return true;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    systemLog("GetOpenGLTexture: OpenGL refused the %d x %d image%s%s (largest side %d).", W, H,
              source.empty() ? "" : " ", source.c_str(), int(largest));
    return false;
}

GLuint refuse(GLuint name) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
    return kNoTexture;
}

} // namespace

GLuint GetOpenGLTextureFromPath(const std::string& path) {
    std::unique_ptr<BitmapImage> bitmap = BitmapImage::imageRepWithContentsOfFile(path);
    if (!bitmap) {
        systemLog("GetOpenGLTexture: Can't read an image from %s.", path.c_str());
        return kNoTexture;
    }
    if (bitmap->isPlanar()) {
        systemLog("GetOpenGLTexture: Can't handle planar images.");
        return kNoTexture;
    }
    int S = bitmap->samplesPerPixel();
    int B = bitmap->bitsPerPixel();
    bool A = bitmap->hasAlpha();
    int W = bitmap->pixelsWide();
    int H = bitmap->pixelsHigh();

    int bitsPerSample = S > 0 ? B / S : 0;
    GLenum type;
    switch (bitsPerSample) {
    case 8:
        type = GL_UNSIGNED_BYTE;
        break;
    case 16:
        type = GL_UNSIGNED_SHORT;
        break;
    case 32:
        type = GL_UNSIGNED_INT;
        break;
    default:
        systemLog("GetOpenGLTexture: Can't handle bits per sample of %d/%d.", B, S);
        return kNoTexture;
    }

    int C = A ? S - 1 : S;
    GLenum format;
    if (C == 1)
        format = A ? GL_LUMINANCE_ALPHA : GL_LUMINANCE;
    else if (C == 3)
        format = A ? GL_RGBA : GL_RGB;
    else {
        systemLog("GetOpenGLTexture sample confused: %d, %d, %d, %d, %d", C, B, A ? 1 : 0, W, H);
        return kNoTexture;
    }

    if (!haveContext())
        return kNoTexture;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    setParameters();
    return upload(format, type, *bitmap, path) ? name : refuse(name);
}

GLuint GetOpenGLTexture(const Image& image) {
    const BitmapImage* bitmap = nullptr;
    for (const auto& rep : image.representations()) {
        auto* b = dynamic_cast<const BitmapImage*>(rep.get());
        if (!b)
            continue;
        if (b->isPlanar()) {
            systemLog("GetOpenGLTexture: Can't handle planar images.");
            return kNoTexture;
        }
        bitmap = b;
    }
    if (!bitmap) {
        systemLog("GetOpenGLTexture: Can't find a bitmap in the image.");
        return kNoTexture;
    }
    int B = bitmap->bitsPerPixel();
    bool A = bitmap->hasAlpha();

    if (!haveContext())
        return kNoTexture;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);

    if (A)
        B = int(B * 0.75);
    GLenum type;
    switch (B) {
    case 24:
        type = GL_UNSIGNED_BYTE;
        break;
    case 48:
        type = GL_UNSIGNED_SHORT;
        break;
    case 96:
        type = GL_UNSIGNED_INT;
        break;
    default:
        systemLog("GetOpenGLTexture: Can't handle bits per pixel of %d.", B);
        return kNoTexture;
    }
    GLenum format = A ? GL_RGBA : GL_RGB;
    setParameters();
    return upload(format, type, *bitmap, "") ? name : refuse(name);
}

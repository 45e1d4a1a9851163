#pragma once

#include <string>

#include <GL/gl.h>

class Image;

// Both leave the new texture bound to GL_TEXTURE_2D and answer kNoTexture on failure.
GLuint GetOpenGLTextureFromPath(const std::string& path);
GLuint GetOpenGLTexture(const Image& image);

#pragma once

// The mirror ball: a hemisphere turned toward the eye point, textured with the image the
// reflection pass takes from the ball's centre.

// The ball's frame in OpenGL's column order: side axis X, third axis Y, the unit direction D
// toward the eye point, then the ball's position. When the eye point gives no direction (it
// coincides with the ball or is not a point) D is straight up; when D is vertical the side
// axis is taken against the y axis instead of the up vector.
void ballFrame(const float ball[3], const float camera[3], float frame[16]);

// What the reflection pass hands to its look-at: from the ball toward the eye point, with an
// up direction that never lines up with the line of sight.
struct ReflectionView {
    float eye[3];
    float centre[3];
    float up[3];
};
ReflectionView reflectionView(const float ball[3], const float camera[3]);

// The hemisphere: 8 quad strips of 18 vertices, in the ball's frame.
struct HemisphereVertex {
    float normal[3];
    float texCoord[2];
    float position[3];
};

constexpr int kHemisphereBands = 8;
constexpr int kHemisphereStripLength = 18;

// The texture scale that matches a reflection pass of the given field of view.
float hemisphereScale(float fieldOfViewDegrees);

void hemisphereStrip(int band, float radius, float fieldOfViewDegrees,
                     HemisphereVertex strip[kHemisphereStripLength]);

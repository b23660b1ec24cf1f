/*
 * Maps between screen pixels and the world for an orthographic camera, taking position and axes
 * from its object's transform and the scale from HalfHeight, which both directions share so that
 * they stay inverses.
 */
#include "platform/engine/Camera.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"

Vec3 Camera::Forward() const { return gameObject().WorldRotation().Rotate({0, 0, 1}); }
Vec3 Camera::Up() const { return gameObject().WorldRotation().Rotate({0, 1, 0}); }
Vec3 Camera::Right() const { return gameObject().WorldRotation().Rotate({1, 0, 0}); }

// A narrow screen raises the half height until minimumWidth fits: size 5, minimum width 12 and
// aspect 0.5 give 12, thus a width of 12.
float Camera::HalfHeight(Vec2 screen) const {
    if (framedHalfHeight > 0) return framedHalfHeight;
    float aspect = screen.y > 0 ? screen.x / screen.y : 1;
    return aspect > 0 ? std::max(orthographicSize, minimumWidth * 0.5f / aspect) : orthographicSize;
}

Ray Camera::ScreenPointToRay(Vec2 pixel, Vec2 screen) const {
    float aspect = screen.y > 0 ? screen.x / screen.y : 1;
    float nx = (pixel.x / screen.x) * 2 - 1;
    // Pixel y grows downwards: 0 is the top edge, +1.
    float ny = 1 - (pixel.y / screen.y) * 2;
    float half = HalfHeight(screen);
    Vec3 origin = gameObject().WorldPosition() + Right() * (nx * half * aspect) + Up() * (ny * half);
    return {origin, Forward()};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world, Vec2 screen) const {
    float aspect = screen.y > 0 ? screen.x / screen.y : 1;
    Vec3 d = world - gameObject().WorldPosition();
    float half = HalfHeight(screen);
    float nx = Dot(d, Right()) / (half * aspect);
    float ny = Dot(d, Up()) / half;
    return {(nx + 1) * 0.5f * screen.x, (1 - ny) * 0.5f * screen.y};
}

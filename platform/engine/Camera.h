#pragma once

#include "platform/engine/Component.h"

struct Ray {
    Vec3 origin;
    Vec3 direction;
};

// An orthographic camera looking along its object's forward axis (+z rotated by the object's
// world rotation). orthographicSize is half the height of the view in world units.
class Camera : public ComponentOf<Camera> {
public:
    Color backgroundColor = Color::Hex(0x202830);
    float orthographicSize = 5;
    float nearClip = 0.1f;
    float farClip = 200;
    // The width in world units the view keeps on narrow screens: where the screen is too narrow
    // for it at orthographicSize, the view grows taller instead of cutting the sides off.
    float minimumWidth = 0;
    // Above 0: the half height the scene frames its view to instead, whatever the two above
    // say (a landscape screen that shows the board beside the queue, as large as it goes).
    float framedHalfHeight = 0;

    // Half the height of the view on this screen: orthographicSize, or more on a narrow screen,
    // or what the scene framed.
    float HalfHeight(Vec2 screenSize) const;

    Vec3 Forward() const;
    Vec3 Up() const;
    Vec3 Right() const;
    // Pixel coordinates: (0, 0) top left, y down, as window systems give them.
    Ray ScreenPointToRay(Vec2 pixel, Vec2 screenSize) const;
    Vec2 WorldToScreenPoint(Vec3 world, Vec2 screenSize) const;
};

#pragma once

#include "platform/engine/Component.h"

// A box-shaped area, in its object's local units, that takes pointer presses.
class TouchBox : public ComponentOf<TouchBox> {
public:
    Vec3 center;
    Vec3 size = Vec3::One();
};

// The surface that gives every pointer event its world point: the pointer's ray meets the
// horizontal plane at this object's world height.
class HitPlane : public ComponentOf<HitPlane> {};

#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

// Translucent things blend with what is already drawn behind them, so they are drawn from the
// farthest to the nearest.
struct DepthKey {
    float depth;     // along the camera's view, from the camera
    uint32_t index;  // the thing's place in the order it was collected
};

// How far in front of the camera a point lies.
inline float ViewDepth(Vec3 world, Vec3 cameraPosition, Vec3 forward) { return Dot(world - cameraPosition, forward); }

// Farthest first; things at the same depth keep the order they were collected in.
void SortBackToFront(std::vector<DepthKey>& keys);

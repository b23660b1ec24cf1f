#pragma once

#include <string>

#include "platform/Engine.h"
#include "platform/Ui.h"

// The scene's builders place their interface objects the same way: a rectangle anchored at one
// point of its parent, at a position and size in canvas units.
inline SceneObject* AnchoredRect(Engine& e, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                                 Vec2 size) {
    SceneObject* o = e.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

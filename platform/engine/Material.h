#pragma once

#include <memory>
#include <string>

#include "platform/math/Math.h"

// A surface look shared by every renderer that uses it: changing its colour recolours them all.
class Material {
public:
    Material(std::string name_, Color color_) : name(std::move(name_)), color(color_) {}
    std::string name;
    Color color;
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(std::string name, Color color) {
    return std::make_shared<Material>(std::move(name), color);
}

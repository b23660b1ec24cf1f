#pragma once

#include "platform/ui/UiLayout.h"

// The fonts the desktop backend needs inside the asset directory (found by Assets::Find).
class AssetLocator {
public:
    static constexpr const char* kTextFont = UiFonts::kTextFile;
    static constexpr const char* kIconFont = UiFonts::kIconFile;
};

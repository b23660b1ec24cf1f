#pragma once

// The fonts the desktop backend needs inside the asset directory (found by Assets::Find).
class AssetLocator {
public:
    static constexpr const char* kTextFont = "fonts/Comfortaa-Bold.ttf";
    static constexpr const char* kIconFont = "fonts/MaterialIcons-Regular.ttf";
};

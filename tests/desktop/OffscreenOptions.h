#pragma once

#include "platform/sdl/SdlBackend.h"

// The real renderer on SDL's offscreen driver as the desktop tests open it: a surface nobody
// sees, drawn as fast as it goes, silent, played by the test alone.
inline SdlBackend::Options OffscreenOptions(int width = 540, int height = 960) {
    SdlBackend::Options o;
    o.offscreen = true;
    o.width = width;
    o.height = height;
    o.vsync = false;
    o.audio = false;
    o.userInput = false;
    o.assetDir = TESSALINE_ASSET_DIR;
    return o;
}

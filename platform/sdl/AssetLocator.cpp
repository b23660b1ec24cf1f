#include "platform/sdl/AssetLocator.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

std::string AssetLocator::Find(const std::string& builtIn) {
    if (const char* env = std::getenv("TESSALINE_ASSETS"); env && *env) return env;
    std::error_code ec;
    auto has = [&](const std::string& dir) { return std::filesystem::exists(dir + "/" + kTextFont, ec); };
    if (!builtIn.empty() && has(builtIn)) return builtIn;
    if (char* base = SDL_GetBasePath()) {
        std::string exe = base;
        SDL_free(base);
        for (const char* rel : {"assets", "../share/tessaline/assets"})
            if (has(exe + rel)) return exe + rel;
    }
    // Nothing found: the built-in path, so that the error names the file that was expected.
    return builtIn;
}

#include "platform/sdl/SdlClipboard.h"

#include <SDL.h>

void SdlClipboard::SetText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

std::string SdlClipboard::GetText() const {
    char* text = SDL_GetClipboardText();  // an empty string, never null, when there is none
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

#pragma once

#include "app/Options.h"
#include "platform/sdl/SdlBackend.h"

class ScriptSource;
// Runs the game in a window (or, offscreen, on the real renderer with no display), playing a
// script when one is given. Returns the exit code.
int RunDesktop(AppOptions& options, ScriptSource* script);

class Engine;
// The backend's options of a window in real play (its surface, its sampling, drawing only the
// frames that change), before the size and the files are chosen. The window bench opens the same.
SdlBackend::Options WindowOptions();
// The window's loop: real time between frames (none while minimized), until the window closes
// or the game quits.
int RunWindow(SdlBackend& backend, Engine& engine);

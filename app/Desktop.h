#pragma once

#include "app/Options.h"

class ScriptSource;
// Runs the game in a window (or, offscreen, on the real renderer with no display), playing a
// script when one is given. Returns the exit code.
int RunDesktop(AppOptions& options, ScriptSource* script);

class SdlBackend;
class Engine;
// The window's loop: real time between frames (none while minimized), until the window closes
// or the game quits.
int RunWindow(SdlBackend& backend, Engine& engine);

#pragma once

class Engine;

// A termination signal (SIGTERM from a player's kill, SIGHUP from a closing terminal, SIGINT from
// Ctrl-C) ends any run as closing its window does: the run stops at its next frame or while it
// waits for a script's next line, and the game goes to the background, saving what it keeps.
namespace Termination {
// Catches the signals. Where a handler is in place already (SDL's, which turns SIGTERM and SIGINT
// into a window's quit), it still runs.
void Install();
bool Requested();
// What a closed window does on its way out: the game loses its focus and is paused.
void Leave(Engine& engine);
}  // namespace Termination

/*
 * Hands each frame to a hook instead of drawing it, then skips sound forward.
 */
#include "platform/headless/HeadlessBackend.h"

#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"

void HeadlessBackend::Render(Engine& engine) {
    if (onRender) onRender(engine);
    engine.audio.SkipTime(engine.unscaledDeltaTime);
}

#include "platform/headless/HeadlessBackend.h"

#include "platform/Audio.h"
#include "platform/Engine.h"

void HeadlessBackend::Render(Engine& engine) {
    if (onRender) onRender(engine);
    engine.audio.SkipTime(engine.unscaledDeltaTime);
}

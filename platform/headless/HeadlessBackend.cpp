#include "platform/headless/HeadlessBackend.h"

#include "platform/Engine.h"

void HeadlessBackend::Render(Engine& engine) {
    if (onRender) onRender(engine);
    audioDebt_ += double(engine.unscaledDeltaTime) * engine.audio.sampleRate();
    int frames = int(audioDebt_);
    audioDebt_ -= frames;
    if (frames > 0) engine.audio.Skip(frames);
}

#include "platform/web/WebAudioOutput.h"

#include <emscripten.h>

// The page's side of the worklet (WebLibrary.js). Messages made before the worklet exists wait
// there (clips) or are dropped (voices: Begun starts them from where they are).
extern "C" {
void tessaline_web_audio_clip(int id, const char* name, const float* samples, int count, int sampleRate);
void tessaline_web_audio_forget(int id);
// kind: 0 start, 1 stop, 2 release, 3 volume, 4 pitch, 5 master volume.
void tessaline_web_audio_voice(int kind, const void* owner, int clip, float volume, float pitch, int loop,
                               double position);
}

namespace {
WebAudioOutput* current = nullptr;
enum Kind { kStart, kStop, kRelease, kVolume, kPitch, kMaster };
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tessaline_audio_begun() {
    if (current) current->Begun();
}

WebAudioOutput::WebAudioOutput(Mixer& mixer) : mixer_(mixer) {
    mixer_.remote = this;
    current = this;
}

WebAudioOutput::~WebAudioOutput() {
    if (mixer_.remote == this) mixer_.remote = nullptr;
    if (current == this) current = nullptr;
}

int WebAudioOutput::ClipId(const AudioClipPtr& clip) {
    auto found = clips_.find(clip.get());
    if (found != clips_.end() && found->second.clip.lock() == clip) return found->second.id;
    // Clips the game let go of are dropped from the worklet too, so that new games' sounds do
    // not pile up there (an address may come back for another clip).
    for (auto it = clips_.begin(); it != clips_.end();) {
        if (it->second.clip.expired()) {
            tessaline_web_audio_forget(it->second.id);
            it = clips_.erase(it);
        } else {
            ++it;
        }
    }
    int id = nextId_++;
    clips_[clip.get()] = {clip, id};
    tessaline_web_audio_clip(id, clip->name.c_str(), clip->samples.data(), int(clip->samples.size()), clip->sampleRate);
    return id;
}

void WebAudioOutput::Started(const void* owner, const Mixer::Settings& s) {
    // An empty clip still cuts off what the owner was playing.
    int id = s.clip && !s.clip->samples.empty() ? ClipId(s.clip) : 0;
    tessaline_web_audio_voice(kStart, owner, id, s.volume, s.pitch, s.loop, 0);
}

void WebAudioOutput::Stopped(const void* owner) { tessaline_web_audio_voice(kStop, owner, 0, 0, 0, 0, 0); }

void WebAudioOutput::Released(const void* owner) { tessaline_web_audio_voice(kRelease, owner, 0, 0, 0, 0, 0); }

void WebAudioOutput::VolumeSet(const void* owner, float volume) {
    tessaline_web_audio_voice(kVolume, owner, 0, volume, 0, 0, 0);
}

void WebAudioOutput::PitchSet(const void* owner, float pitch) {
    tessaline_web_audio_voice(kPitch, owner, 0, 0, pitch, 0, 0);
}

void WebAudioOutput::Frame() {
    float master = mixer_.masterVolume.load(std::memory_order_relaxed);
    if (master == master_) return;
    master_ = master;
    tessaline_web_audio_voice(kMaster, nullptr, 0, master, 0, 0, 0);
}

void WebAudioOutput::Begun() {
    master_ = -1;
    Frame();
    for (const auto& v : mixer_.Voices()) {
        if (v.stopping || !v.settings.clip || v.settings.clip->samples.empty()) continue;
        int id = ClipId(v.settings.clip);
        tessaline_web_audio_voice(kStart, v.owner, id, v.settings.volume, v.settings.pitch, v.settings.loop,
                                  v.position);
    }
}

// The game's mixer on the audio thread: it plays what the game's own mixer is told (start, stop,
// volume, pitch, as WebAudioOutput sends them), from clips whose samples come once each. The
// mixing is the engine's (platform/audio/Audio.cpp): linear interpolation at the voice's pitch, a fade
// of a few milliseconds on a stop, and the same soft limiter on the sum.
const STOP_FADE = 256;  // as the engine's mixer: about 6 ms
const START = 0, STOP = 1, RELEASE = 2, VOLUME = 3, PITCH = 4, MASTER = 5;
const FADING_OUT = -1;  // the owner of a sound cut off by the next one of its player
const REPORT_EVERY = 32;  // blocks between two reports of the counts (about 90 ms)

function limit(x) {
    const knee = 0.8;
    const a = Math.abs(x);
    if (a <= knee) return x;
    const y = knee + (1 - knee) * Math.tanh((a - knee) / (1 - knee));
    return x < 0 ? -y : y;
}

class TessalineMixer extends AudioWorkletProcessor {
    constructor() {
        super();
        this.clips = new Map();  // id -> {name, samples, sampleRate}
        this.voices = [];
        this.master = 0.8;
        this.blocks = 0;        // blocks made while something was playing
        this.silentBlocks = 0;  // of those, the ones that came out as nothing but silence
        this.sinceReport = 0;
        this.port.onmessage = (event) => this.take(event.data);
    }

    take(m) {
        if (m.type === 'clip') {
            this.clips.set(m.id, {name: m.name, samples: m.samples, sampleRate: m.sampleRate});
            let sum = 0;
            for (let i = 0; i < m.samples.length; ++i) sum += Math.abs(m.samples[i]);
            this.port.postMessage({type: 'clip', name: m.name, length: m.samples.length, sum: sum});
            return;
        }
        if (m.type === 'forget') {
            const clip = this.clips.get(m.id);
            this.clips.delete(m.id);
            this.voices = this.voices.filter((v) => v.clip !== clip);
            if (clip) this.port.postMessage({type: 'forget', name: clip.name});
            return;
        }
        const find = () => this.voices.find((v) => v.owner === m.owner);
        if (m.kind === START) {
            const v = find();
            if (v) {
                if (v.position === 0) this.voices.splice(this.voices.indexOf(v), 1);
                else {
                    if (v.fade === 0) v.fade = STOP_FADE;
                    v.owner = FADING_OUT;
                }
            }
            const clip = this.clips.get(m.clip);
            if (!clip) return;
            this.voices.push({
                owner: m.owner, clip: clip, volume: m.volume, pitch: m.pitch, loop: m.loop, position: m.position,
                fade: 0, sentAt: m.position === 0 ? m.at : -1
            });
        } else if (m.kind === STOP) {
            const v = find();
            if (v && v.fade === 0) v.fade = STOP_FADE;
        } else if (m.kind === RELEASE) {
            this.voices = this.voices.filter((v) => v.owner !== m.owner);
        } else if (m.kind === VOLUME) {
            const v = find();
            if (v) v.volume = m.volume;
        } else if (m.kind === PITCH) {
            const v = find();
            if (v) v.pitch = m.pitch;
        } else if (m.kind === MASTER) {
            this.master = m.volume;
        }
    }

    process(inputs, outputs) {
        const out = outputs[0];
        const left = out[0], right = out[1] || out[0];
        const frames = left.length;
        left.fill(0);
        const playing = this.voices.some((v) => v.volume * this.master > 0);
        for (const voice of this.voices) {
            const s = voice.clip.samples;
            const step = voice.pitch * voice.clip.sampleRate / sampleRate;
            const gain = voice.volume * this.master;
            if (voice.sentAt >= 0) {
                // Its first sample goes out in this block: how long after the game played it.
                this.port.postMessage({type: 'started', name: voice.clip.name, lateMs: (currentTime - voice.sentAt) * 1000});
                voice.sentAt = -1;
            }
            for (let f = 0; f < frames; ++f) {
                let i = Math.floor(voice.position);
                if (i >= s.length) {
                    if (!voice.loop) {
                        voice.position = -1;
                        break;
                    }
                    voice.position %= s.length;
                    i = Math.floor(voice.position);
                }
                const frac = voice.position - i;
                const a = s[i], b = i + 1 < s.length ? s[i + 1] : (voice.loop ? s[0] : 0);
                let v = (a + (b - a) * frac) * gain;
                if (voice.fade > 0) {
                    v *= voice.fade / STOP_FADE;
                    if (--voice.fade === 0) {
                        voice.position = -1;
                        left[f] += v;
                        break;
                    }
                }
                left[f] += v;
                voice.position += step;
            }
        }
        this.voices = this.voices.filter((v) => v.position >= 0);
        let heard = false;
        for (let f = 0; f < frames; ++f) {
            left[f] = limit(left[f]);
            if (left[f] !== 0) heard = true;
        }
        if (right !== left) right.set(left);
        if (playing) {
            ++this.blocks;
            if (!heard) ++this.silentBlocks;
        }
        if (++this.sinceReport >= REPORT_EVERY) {
            this.sinceReport = 0;
            this.port.postMessage({type: 'blocks', blocks: this.blocks, silentBlocks: this.silentBlocks});
        }
        return true;
    }
}

registerProcessor('tessaline-mixer', TessalineMixer);

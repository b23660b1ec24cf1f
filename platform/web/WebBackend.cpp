#include "platform/web/WebBackend.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/gles/SceneRenderer.h"
#include "platform/gles/UiRenderer.h"
#include "platform/storage/Log.h"
#include "platform/web/WebAudioOutput.h"

// Our small JavaScript library (WebLibrary.js): Web Audio, vibration, links and the page's
// own events that the html5 API does not carry.
extern "C" {
void tessaline_web_audio_install(int sampleRate);
int tessaline_web_vibrate(int milliseconds);
void tessaline_web_open_url(const char* url);
void tessaline_web_page_hooks();
void tessaline_web_log(int error, const char* text, size_t length);
void tessaline_web_safe_area(float* insets);
void tessaline_web_text_field(int focused);
int tessaline_web_take_text(char* out, int size);
}

namespace {
WebBackend* current = nullptr;

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (!current || e->button != 0) return EM_FALSE;
    WebBackend& b = *current;
    // A touch has its own events; the mouse copies a browser may still send are not a second pointer.
    if (b.fingerDown) return EM_FALSE;
    float x = float(e->clientX), y = float(e->clientY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (b.mouseDown) return EM_FALSE;
        b.mouseDown = true;
        b.Pointer(InputEvent::Type::PointerDown, x, y);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (!b.mouseDown) return EM_FALSE;
        b.mouseDown = false;
        b.Pointer(InputEvent::Type::PointerUp, x, y);
    } else if (b.mouseDown && !(e->buttons & 1)) {
        // The button went up where the page could not see it (in another window, after Alt+Tab):
        // the first move without it is the release, or the piece would follow a free mouse.
        b.mouseDown = false;
        b.Pointer(InputEvent::Type::PointerUp, x, y);
    } else if (b.mouseDown) {
        b.Pointer(InputEvent::Type::PointerMove, x, y);
    }
    return EM_FALSE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!current) return EM_FALSE;
    WebBackend& b = *current;
    if (b.mouseDown) return EM_TRUE;
    // The first finger only: the game follows one pointer.
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        float x = float(t.clientX), y = float(t.clientY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (b.fingerDown) continue;
            b.fingerDown = true;
            b.finger = t.identifier;
            b.Pointer(InputEvent::Type::PointerDown, x, y);
        } else if (b.fingerDown && t.identifier == b.finger) {
            bool up = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
            b.Pointer(up ? InputEvent::Type::PointerUp : InputEvent::Type::PointerMove, x, y);
            if (up) b.fingerDown = false;
        }
    }
    return EM_TRUE;  // no scrolling, zooming or mouse copies of the touch
}

// The keys that play without a pointer, by the browser's name of the key.
const Key* PlayKey(const char* name, bool shift) {
    static const std::pair<const char*, Key> keys[] = {
        {"Enter", Key::Enter},   {" ", Key::Space},       {"ArrowUp", Key::Up},     {"ArrowDown", Key::Down},
        {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right}, {"1", Key::Num1},       {"2", Key::Num2},
        {"3", Key::Num3},        {"Backspace", Key::Backspace}};
    static const Key tab = Key::Tab, shiftTab = Key::ShiftTab;
    if (std::strcmp(name, "Tab") == 0) return shift ? &shiftTab : &tab;
    for (auto& [n, k] : keys)
        if (std::strcmp(name, n) == 0) return &k;
    return nullptr;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void*) {
    if (!current || e->repeat) return EM_FALSE;
    // With Ctrl, Alt or Cmd a key is the browser's shortcut (Ctrl+D bookmarks the page, Ctrl+S
    // saves it): it is not the game's key, and the browser keeps it.
    if (e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
    // While a text field has the focus, a key that types goes to the page's hidden field as
    // text (and comes back from it typed); the engine would not take it as a key anyway.
    if (current->TextFieldFocused() && std::strlen(e->key) == 1) return EM_FALSE;
    // A letter counts with Shift or Caps Lock too, as on the desktop.
    char letter = std::strlen(e->key) == 1 ? char(std::tolower(static_cast<unsigned char>(e->key[0]))) : 0;
    if (std::strcmp(e->key, "Escape") == 0)
        current->KeyDown(Key::Back);
    else if (letter == 's')
        current->KeyDown(Key::S);
    else if (letter == 'l')
        current->KeyDown(Key::L);
    else if (letter == 'd')
        current->KeyDown(Key::D);
    else if (const Key* k = PlayKey(e->key, e->shiftKey))
        current->KeyDown(*k);
    else
        return EM_FALSE;
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (current) current->Pause(e->hidden);
    return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent* e, void*) {
    // The page's hidden text field taking or leaving the focus is the game's own doing, not the
    // player leaving the page: the window sees it only because it listens in the capture phase.
    if (std::strcmp(e->id, "tessaline-text") == 0) return EM_FALSE;
    if (current) current->Focus(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

// A phone may take the page's WebGL context away (the app in the background, the GPU busy
// elsewhere). Taking the event (true) is what asks the browser to give a new one back.
EM_BOOL OnContextLost(int, const void*, void*) {
    if (current) current->ContextLost();
    return EM_TRUE;
}

EM_BOOL OnContextRestored(int, const void*, void*) {
    if (current) current->ContextRestored();
    return EM_TRUE;
}
}  // namespace

// Called by the page's JavaScript.
extern "C" {
// The page goes away (pagehide): as a phone's app going to the background.
EMSCRIPTEN_KEEPALIVE void tessaline_page_hidden() {
    if (current) current->Pause(true);
}
// The browser's back gesture, caught through the page's history.
EMSCRIPTEN_KEEPALIVE void tessaline_back() {
    if (current) current->KeyDown(Key::Back);
}
}

WebBackend::WebBackend() {
    current = this;
    // A quarter of a second of a drag's lines, and then some: gathering them takes no heap memory.
    console_.reserve(16 * 1024);
}

WebBackend::~WebBackend() {
    Detach();
    if (current == this) current = nullptr;
    ui_.reset();
    scene_.reset();
    if (context_) emscripten_webgl_destroy_context(context_);
}

bool WebBackend::Open(const std::string& canvas, const std::string& assetDir, std::string& error) {
    canvas_ = canvas;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_TRUE;            // smooth cube edges, as the desktop window's multisampling
    attrs.premultipliedAlpha = EM_FALSE;  // as the page's check asks for it (loader.js): one context
    context_ = emscripten_webgl_create_context(canvas.c_str(), &attrs);
    if (context_ <= 0) {
        context_ = 0;
        error = "this browser has no WebGL 2";
        return false;
    }
    emscripten_webgl_make_context_current(context_);
    UpdateScreenSize();
    scene_ = std::make_unique<SceneRenderer>();
    if (!scene_->Init(error)) return false;
    ui_ = std::make_unique<UiRenderer>();
    return ui_->Init(assetDir + "/fonts/Comfortaa-Bold.ttf", assetDir + "/fonts/MaterialIcons-Regular.ttf", error);
}

void WebBackend::Attach(Engine& engine) {
    engine_ = &engine;
    audio_ = std::make_unique<WebAudioOutput>(engine.audio);
    engine.device.onVibrate = [this](int ms) {
        if (!tessaline_web_vibrate(ms) && engine_) engine_->log.Info("Vibrate " + std::to_string(ms) + " ms");
    };
    engine.device.onOpenURL = [](const std::string& url) { tessaline_web_open_url(url.c_str()); };
    engine.device.onQuit = [this] {
        // A page cannot close its tab: the game stays where it is.
        if (engine_) engine_->log.Info("Quit: a browser tab stays open");
    };
    Listen(true);
    tessaline_web_page_hooks();
    // Browsers let a page make sound only after a press: the output starts at the first one.
    tessaline_web_audio_install(engine.audio.sampleRate());
}

// The page's events, taken (on) or let go (off) in one place, so that the two never drift apart.
void WebBackend::Listen(bool on) {
    const char* c = canvas_.c_str();
    const char* win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    auto pick = [on](auto handler) { return on ? handler : nullptr; };
    // Down on the canvas, moves and release anywhere: a drag may leave the canvas and come back.
    emscripten_set_mousedown_callback(c, nullptr, EM_TRUE, pick(OnMouse));
    emscripten_set_mousemove_callback(win, nullptr, EM_TRUE, pick(OnMouse));
    emscripten_set_mouseup_callback(win, nullptr, EM_TRUE, pick(OnMouse));
    emscripten_set_touchstart_callback(c, nullptr, EM_TRUE, pick(OnTouch));
    emscripten_set_touchmove_callback(c, nullptr, EM_TRUE, pick(OnTouch));
    emscripten_set_touchend_callback(c, nullptr, EM_TRUE, pick(OnTouch));
    emscripten_set_touchcancel_callback(c, nullptr, EM_TRUE, pick(OnTouch));
    emscripten_set_keydown_callback(win, nullptr, EM_TRUE, pick(OnKey));
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, pick(OnVisibility));
    emscripten_set_focus_callback(win, nullptr, EM_TRUE, pick(OnFocus));
    emscripten_set_blur_callback(win, nullptr, EM_TRUE, pick(OnFocus));
    emscripten_set_webglcontextlost_callback(c, nullptr, EM_TRUE, pick(OnContextLost));
    emscripten_set_webglcontextrestored_callback(c, nullptr, EM_TRUE, pick(OnContextRestored));
}

void WebBackend::Detach() {
    if (!engine_) return;
    Listen(false);
    engine_->device.onVibrate = nullptr;
    engine_->device.onOpenURL = nullptr;
    engine_->device.onQuit = nullptr;
    audio_.reset();
    engine_ = nullptr;
}

void WebBackend::UpdateScreenSize() {
    double cssW = 1, cssH = 1;
    emscripten_get_element_css_size(canvas_.c_str(), &cssW, &cssH);
    pixelRatio_ = emscripten_get_device_pixel_ratio();
    if (pixelRatio_ <= 0) pixelRatio_ = 1;
    int w = std::max(1, int(std::lround(cssW * pixelRatio_)));
    int h = std::max(1, int(std::lround(cssH * pixelRatio_)));
    if (w != int(screen_.x) || h != int(screen_.y)) {
        emscripten_set_canvas_element_size(canvas_.c_str(), w, h);
        screen_ = {float(w), float(h)};
    }
    if (engine_) {
        float in[4];
        tessaline_web_safe_area(in);
        const float r = float(pixelRatio_);
        engine_->safeArea = {in[0] * r, in[1] * r, in[2] * r, in[3] * r};
    }
}

void WebBackend::Pointer(InputEvent::Type type, float cssX, float cssY) {
    // The canvas fills the page from its top left: page units times the pixel ratio are pixels.
    pending_.push_back(InputEvent::Pointer(type, {cssX * float(pixelRatio_), cssY * float(pixelRatio_)}));
}

void WebBackend::KeyDown(::Key key) { pending_.push_back(InputEvent::KeyDown(key)); }

void WebBackend::Pause(bool hidden) {
    // A hidden page gets no frames: the pause (and the save it brings) happens at once.
    if (!engine_ || hidden == engine_->paused) return;
    engine_->Dispatch(InputEvent::Paused(hidden));
    if (!hidden) engine_->Dispatch(InputEvent::Focused(true));
    FlushConsole();  // a page going away has no next frame
}

void WebBackend::ContextLost() {
    if (contextLost_) return;
    contextLost_ = true;
    if (engine_) engine_->log.Info("WebGL context lost");
    // As when the page is hidden: the game pauses, and so saves, in case no context comes back.
    Pause(true);
}

void WebBackend::ContextRestored() {
    if (!contextLost_) return;
    emscripten_webgl_make_context_current(context_);
    std::string error;
    if (!scene_->RestoreContext(error) || !ui_->RestoreContext(error)) {
        if (engine_) engine_->log.Error("WebGL context restored, but the renderer could not be made again: " + error);
        return;  // stays lost: nothing is drawn
    }
    contextLost_ = false;
    if (engine_) engine_->log.Info("WebGL context restored");
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) != EMSCRIPTEN_RESULT_SUCCESS || !visibility.hidden) Pause(false);
}

void WebBackend::Focus(bool gained) {
    if (!engine_ || gained == engine_->focused) return;
    engine_->Dispatch(InputEvent::Focused(gained));
    FlushConsole();
}

void WebBackend::Console(const Log::Entry& entry) {
    if (entry.level == Log::Level::Error) {
        FlushConsole();
        tessaline_web_log(1, entry.text.data(), entry.text.size());
        return;
    }
    if (!console_.empty()) console_ += '\n';
    console_ += entry.text;
}

void WebBackend::FrameEnded(double now) {
    if (now - consoleSent_ < kConsoleInterval) return;
    FlushConsole();
    consoleSent_ = now;
}

void WebBackend::FlushConsole() {
    if (console_.empty()) return;
    tessaline_web_log(0, console_.data(), console_.size());
    console_.clear();
}

void WebBackend::PollEvents(std::vector<InputEvent>& out) {
    // The page's own field follows the game's, so that a phone shows its keyboard; what was
    // typed into it comes as text, a deletion as Backspace.
    const bool field = TextFieldFocused();
    if (field != textField_) tessaline_web_text_field(field ? 1 : 0);
    textField_ = field;
    char typed[512];
    for (int n; (n = tessaline_web_take_text(typed, int(sizeof typed))) >= 0;) {
        std::string text(typed, size_t(n));
        if (text == "\b")
            pending_.push_back(InputEvent::KeyDown(::Key::Backspace));
        else if (!text.empty())
            pending_.push_back(InputEvent::Typed(std::move(text)));
    }
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
    PollGamepads(out);
}

void WebBackend::PollGamepads(std::vector<InputEvent>& out) {
    // The Gamepad API has no events for buttons: each frame reads the pads as they stand, and a
    // button that is down now and was not at the last frame is a press.
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int count = emscripten_get_num_gamepads();
    if (int(pads_.size()) < count) pads_.resize(size_t(count));
    using B = Gamepad::Button;
    static const std::pair<int, B> buttons[] = {
        {0, B::A},   {1, B::B},     {9, B::Start}, {4, B::LeftShoulder}, {5, B::RightShoulder},
        {12, B::Up}, {13, B::Down}, {14, B::Left}, {15, B::Right}};
    const double now = emscripten_get_now() / 1000;
    for (int i = 0; i < count; ++i) {
        Pad& pad = pads_[size_t(i)];
        EmscriptenGamepadEvent state;
        // Only the standard layout says which button is which; a pad unplugged starts afresh.
        if (emscripten_get_gamepad_status(i, &state) != EMSCRIPTEN_RESULT_SUCCESS || !state.connected ||
            std::strcmp(state.mapping, "standard") != 0) {
            pad = Pad{};
            continue;
        }
        for (auto [index, button] : buttons) {
            bool down = index < state.numButtons && state.digitalButton[index];
            if (down && !pad.down[index]) pad.keys.Press(button, out);
            pad.down[index] = down;
        }
        if (state.numAxes >= 2) pad.keys.Stick(float(state.axis[0]), float(state.axis[1]), now, out);
    }
}

bool WebBackend::TextFieldFocused() const { return engine_ && engine_->input.TextFocus(); }

void WebBackend::Render(Engine& engine) {
    if (draw && !contextLost_) {
        scene_->Draw(engine, screen_);
        ui_->Draw(engine, screen_);
    }
    // The sound is mixed in the worklet from what the engine's mixer is told; the engine's own
    // keeps the game's time, so that players finish on time (and before the first press, when
    // the worklet has not begun, the game's sounds still come and go as they would).
    engine.audio.SkipTime(engine.unscaledDeltaTime);
    if (audio_) audio_->Frame();
}

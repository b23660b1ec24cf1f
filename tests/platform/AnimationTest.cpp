// Animation clips keep time from the moment they are played, as tweens do.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Animation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Tween.h"
#include "platform/ui/Ui.h"

namespace {

// Plays a clip when told to, from whichever step of the frame it is called in, and notes the
// frames in which the clips' events reach it.
class Player : public ComponentOf<Player> {
public:
    // Each hook may stay unset: calling an empty std::function throws, so every use tests it
    // first.
    std::function<void()> onStart, onUpdate, onCue;
    // These hold engine frame numbers, one for each event received, so a test can measure the
    // distance between the frame a clip was played in and the frame its event came in.
    std::vector<long> done, ticks;
    void Start() override {
        if (onStart) onStart();
    }
    void Update() override {
        if (onUpdate) onUpdate();
    }
    // Returns true only for an event it acted on; a "Cue" with no onCue set falls through to
    // false, just as an unknown name does.
    bool Call(std::string_view name) override {
        if (name == "Done")
            done.push_back(engine().frameCount);
        else if (name == "Tick")
            ticks.push_back(engine().frameCount);
        else if (name == "Cue" && onCue)
            onCue();
        else
            return false;
        return true;
    }
};

}  // namespace

// A clip of one second takes 60 frames at 60 frames a second, whichever step of the frame
// played it, and shows its middle after 30; its end event comes in its last frame.
TEST(AnimationTest, ASecondIsSixtyFramesWhereverTheClipIsPlayed) {
    enum class From { BetweenFrames, Input, Start, Update, Routine, TweenCompletion, ClipEvent, EndOfFrame };
    const std::pair<From, const char*> rows[] = {
        {From::BetweenFrames, "between frames"},   {From::Input, "a button press"},
        {From::Start, "a component's start"},      {From::Update, "a component's update"},
        {From::Routine, "a timed routine"},        {From::TweenCompletion, "a tween's completion"},
        {From::ClipEvent, "another clip's event"}, {From::EndOfFrame, "the end of a frame"},
    };
    // Every row builds its own engine and objects, so no frame count, hook or playing clip carries
    // over from one way of playing to the next.
    for (auto [from, what] : rows) {
        SCOPED_TRACE(what);
        Engine engine;
        SceneObject* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        SceneObject* buttonObj = engine.CreateObject("Button", canvas);
        buttonObj->AddComponent<RectTransform>()->Stretch();
        buttonObj->AddComponent<Image>();
        auto* button = buttonObj->AddComponent<Button>();

        SceneObject* o = engine.CreateObject("o");
        auto* anim = o->AddComponent<Animation>();
        auto* player = o->AddComponent<Player>();
        float shown = -1;  // the clip time of the latest sample
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "Second";
        clip->length = 1;
        clip->sample = [&](SceneObject&, float t) { shown = t; };
        clip->events = {{1.f, "Done"}};
        // A short clip on another object whose event plays the second.
        SceneObject* other = engine.CreateObject("other");
        // The short clip sits with a player of its own, which keeps its event apart from the
        // `done` list that is measured on the first player.
        auto* otherAnim = other->AddComponent<Animation>();
        auto* otherPlayer = other->AddComponent<Player>();
        auto cue = std::make_shared<AnimationClip>();
        cue->name = "Cue";
        // 0.05 seconds is three frames at 60 a second, and the event lies at the very end of the
        // clip.
        cue->length = 0.05f;
        cue->events = {{0.05f, "Cue"}};
        anim->clips = {clip};
        otherAnim->clips = {cue};
        engine.StartScene();
        engine.Frame(1.f / 60.f);

        // Stays -1 until the clip is played; the checks and the update hook below both rely on
        // that.
        long playedAt = -1;
        auto play = [&] {
            playedAt = engine.frameCount;
            anim->Play("Second");
        };
        // The two coroutine lambdas are named locals because a coroutine reaches its captures
        // through the closure object. Called as a temporary, the closure would be gone by the time
        // the wait ends and play() is reached.
        auto routine = [&]() -> Routine {
            co_await WaitForSeconds(0.05f);
            play();
        };
        auto endOfFrame = [&]() -> Routine {
            co_await WaitForEndOfFrame{};
            play();
        };
        switch (from) {
            case From::BetweenFrames:
                play();
                break;
            case From::Input:
                button->AddListener(play);
                engine.PushEvent(InputEvent::PointerDown({540, 960}));
                engine.Frame(1.f / 60.f);
                // The release is only queued here; the first frame of the loop below takes it.
                engine.PushEvent(InputEvent::PointerUp({540, 960}));
                break;
            case From::Start:
                // The hook is set after AddComponent has returned, so this row counts on Start
                // being called later, in one of the frames the loop runs.
                engine.CreateObject("s")->AddComponent<Player>()->onStart = play;
                break;
            case From::Update:
                player->onUpdate = [&] {
                    // Update comes again in later frames; without this test the clip would be
                    // played anew and playedAt moved along each time.
                    if (playedAt < 0) play();
                };
                break;
            case From::Routine:
                player->StartCoroutine(routine());
                break;
            case From::TweenCompletion:
                engine.tweens.LocalScale(*o, {2, 2, 2}, 0.05f)->OnComplete(play);
                break;
            case From::ClipEvent:
                otherPlayer->onCue = play;
                otherAnim->Play("Cue");
                break;
            case From::EndOfFrame:
                player->StartCoroutine(endOfFrame());
                break;
        }
        float halfWay = -1;
        // The bound ends the test when the event never comes: 60 frames for the clip and a few for
        // the wait before it fit well within 200.
        for (int i = 0; i < 200 && player->done.empty(); ++i) {
            engine.Frame(1.f / 60.f);
            // Thirty steps of 1/60 second make 0.5, half of the one-second clip.
            if (playedAt >= 0 && engine.frameCount == playedAt + 30) halfWay = shown;
        }
        ASSERT_GE(playedAt, 0) << "the clip was never played";
        // Must stop the test on failure, since done[0] is read next.
        ASSERT_EQ(player->done.size(), 1u) << "the clip never ended";
        EXPECT_EQ(player->done[0] - playedAt, 60)
            << "played in frame " << playedAt << ": expected its end 60 frames later, was "
            << player->done[0] - playedAt;
        // The clip time is a sum of rounded 1/60 steps, hence the tolerance.
        EXPECT_NEAR(halfWay, 0.5f, 1e-4) << "the clip time 30 frames after it was played";
        EXPECT_FALSE(anim->isPlaying());
    }
}

// A looping clip keeps its time across its loops: a half-second loop played during a press
// passes its quarter-second event 15 frames later, and every 30 frames after that.
TEST(AnimationTest, ALoopKeepsTimeFromThePressThatPlayedIt) {
    Engine engine;
    SceneObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* buttonObj = engine.CreateObject("Button", canvas);
    buttonObj->AddComponent<RectTransform>()->Stretch();
    buttonObj->AddComponent<Image>();
    auto* button = buttonObj->AddComponent<Button>();
    SceneObject* o = engine.CreateObject("o");
    auto* anim = o->AddComponent<Animation>();
    auto* player = o->AddComponent<Player>();
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Loop";
    clip->length = 0.5f;
    clip->loop = true;
    // A quarter second is 15 frames and the loop is 30 long, so the passes fall at 15, 45, 75 and
    // then 105.
    clip->events = {{0.25f, "Tick"}};
    anim->clips = {clip};
    engine.StartScene();
    engine.Frame(1.f / 60.f);

    long playedAt = -1;
    button->AddListener([&] {
        playedAt = engine.frameCount;
        anim->Play("Loop");
    });
    engine.PushEvent(InputEvent::PointerDown({540, 960}));
    engine.Frame(1.f / 60.f);
    engine.PushEvent(InputEvent::PointerUp({540, 960}));
    // The first of these frames takes the release; the rest reach past the pass at 75 but end
    // before the one at 105, so exactly three are expected.
    for (int i = 0; i < 100; ++i) engine.Frame(1.f / 60.f);
    ASSERT_GE(playedAt, 0);
    std::vector<long> after;
    for (long f : player->ticks) after.push_back(f - playedAt);
    EXPECT_EQ(after, (std::vector<long>{15, 45, 75})) << "frames from the press to each pass of the event";
    EXPECT_TRUE(anim->IsPlaying("Loop"));
}

// The interface toolkit the desktop backend draws: layout, rich text and what a press reaches.
#include <gtest/gtest.h>

#include <sstream>

#include "core/BlockMoveMent.h"
#include "platform/engine/Camera.h"
#include "platform/engine/TouchBox.h"
#include "platform/ui/Ui.h"
#include "tests/TestSession.h"

namespace {

// Serves the failure messages only; the comparison itself is in Same.
std::string Str(const UiRect& r) {
    std::ostringstream s;
    s << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
    return s.str();
}
::testing::AssertionResult Same(const UiRect& a, const UiRect& b) {
    auto near = [](float x, float y) { return std::abs(x - y) < 0.01f; };
    if (near(a.x, b.x) && near(a.y, b.y) && near(a.w, b.w) && near(a.h, b.h)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << Str(b) << ", got " << Str(a);
}

// `position` is the offset from the anchor to the pivot, and `size` is added to the span between
// the anchors, so it may be negative. For the bottom strip the anchors span 1080, and -100 makes
// it 980 wide; its pivot sits at x 540, so the left edge is 540 - 490 = 50.
struct LayoutCase {
    const char* what;
    UiRect parent;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    UiRect expected;
};

TEST(UiLayout, AnchorsPivotAndStretchPlaceTheRectangle) {
    const UiRect screen{0, 0, 1080, 1920};
    // Rectangles start at their bottom left and y grows upwards. In the corner case the pivot
    // lands at (1080 - 20, 1920 - 30) = (1060, 1890), and taking off the whole size gives (960,
    // 1840). In the last case the anchor is (100 + 0.25 * 400, 200 + 0.75 * 600) = (200, 650),
    // less half the size.
    const LayoutCase cases[] = {
        {"centred", screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
        {"stretched over the parent", screen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
        {"top right corner, pivot on it", screen, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 50}, {960, 1840, 100, 50}},
        {"bottom strip with margins", screen, {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-100, 200}, {50, 40, 980, 200}},
        {"left middle, pivot on its left edge",
         screen,
         {0, 0.5f},
         {0, 0.5f},
         {0, 0.5f},
         {30, 0},
         {300, 120},
         {30, 900, 300, 120}},
        {"inside a parent that is not the screen",
         {100, 200, 400, 600},
         {0.25f, 0.75f},
         {0.25f, 0.75f},
         {0.5f, 0.5f},
         {0, 0},
         {40, 20},
         {180, 640, 40, 20}},
    };
    for (const auto& c : cases) {
        RectTransform rt;
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.size;
        EXPECT_TRUE(Same(rt.Compute(c.parent), c.expected)) << c.what;
    }
}

TEST(UiLayout, CanvasScalesTheReferenceAreaToFitTheWindow) {
    Engine e;
    SceneObject* root = e.CreateObject("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    SceneObject* panel = e.CreateObject("Panel", root);
    // The panel fills the canvas, so the title's anchors below refer to the whole canvas, but
    // through one more level of parents.
    panel->AddComponent<RectTransform>()->Stretch();
    SceneObject* title = e.CreateObject("Title", panel);
    auto* rt = title->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 1};
    rt->pivot = {0.5f, 1};
    rt->anchoredPosition = {0, -100};
    rt->sizeDelta = {200, 100};

    struct Case {
        Vec2 screen;
        float scale;
        Vec2 topLeftPixel;  // of the title
    };
    // On the reference size the title's top left is at canvas (440, 1820), which is pixel (440,
    // 100) counted from the top. In the wide window the scale is 1080 / 1920 = 0.5625 and the
    // canvas is 1920 / 0.5625 = 3413.3 units wide, so the title's left edge is at 1706.7 - 100 =
    // 1606.7 units, or 903.75 pixels.
    const Case cases[] = {
        {{1080, 1920}, 1, {440, 100}},
        {{540, 960}, 0.5f, {220, 50}},
        // A wide window: the reference height fits, the canvas grows sideways, the title stays centred.
        {{1920, 1080}, 0.5625f, {903.75f, 56.25f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "screen " << c.screen.x << " x " << c.screen.y);
        EXPECT_FLOAT_EQ(canvas->ScaleFactor(c.screen), c.scale);
        UiRect r;
        ASSERT_TRUE(UiRectOf(*title, c.screen, r));
        // Canvas y grows upwards and pixel y downwards, so the top edge is r.y + r.h.
        Vec2 px = CanvasToPixel(*canvas, {r.x, r.y + r.h}, c.screen);
        EXPECT_NEAR(px.x, c.topLeftPixel.x, 0.01f);
        EXPECT_NEAR(px.y, c.topLeftPixel.y, 0.01f);
        // The way back must undo the way there, since presses are taken from pixels to the canvas.
        Vec2 back = PixelToCanvas(*canvas, px, c.screen);
        EXPECT_NEAR(back.x, r.x, 0.01f);
        EXPECT_NEAR(back.y, r.y + r.h, 0.01f);
    }
    // It has neither a RectTransform nor a canvas above it, so there is no rectangle to give, and
    // the call must say so by returning false.
    SceneObject* loose = e.CreateObject("Loose");
    UiRect r;
    EXPECT_FALSE(UiRectOf(*loose, {1080, 1920}, r));
}

// `lineBreak` belongs to the run that starts the new line, not to the one that ends the old: in
// "one\ntwo" it is set on "two".
struct RunSpec {
    std::string text;
    Color color;
    float size;
    bool lineBreak;
};
std::string Str(const std::vector<TextRun>& runs) {
    std::ostringstream s;
    for (auto& r : runs)
        s << (r.lineBreak ? "[br]" : "") << "'" << r.text << "' (" << r.color.r << "," << r.color.g << "," << r.color.b
          << "," << r.color.a << ") size " << r.size << "; ";
    return s.str();
}

TEST(UiRichText, TagsSplitTheTextIntoRuns) {
    const Color base{1, 1, 1, 1};
    const Color red{1, 0, 0, 1};
    struct Case {
        std::string input;
        std::vector<RunSpec> expected;
    };
    // Untagged text has the base colour and size 60, and a closing tag goes back to them. Tags
    // nest, so the "r" is both red and of size 10, and a tag left open holds to the end of the
    // text. The eight-digit colour ends in its alpha: 0x80 is 128 of 255. A refused tag stays in
    // one run with the text around it.
    const std::vector<Case> cases = {
        {"plain", {{"plain", base, 60, false}}},
        {"a<color=red>b</color>c", {{"a", base, 60, false}, {"b", red, 60, false}, {"c", base, 60, false}}},
        {"<size=30>big</size>small", {{"big", base, 30, false}, {"small", base, 60, false}}},
        {"one\ntwo", {{"one", base, 60, false}, {"two", base, 60, true}}},
        {"x<br>y", {{"x", base, 60, false}, {"y", base, 60, true}}},
        {"<color=#00ff0080>g</color>", {{"g", Color{0, 1, 0, 128 / 255.f}, 60, false}}},
        {"<color=#3366cc>h", {{"h", Color::Hex(0x3366cc), 60, false}}},
        {"<color=red><size=10>r</size></color>", {{"r", red, 10, false}}},
        // What is not one of our tags stays text, as the player typed it.
        {"<b>bold</b>", {{"<b>bold</b>", base, 60, false}}},
        {"<color=nosuch>t", {{"<color=nosuch>t", base, 60, false}}},
        {"</color>x", {{"</color>x", base, 60, false}}},
        {"<size=abc>t", {{"<size=abc>t", base, 60, false}}},
        {"a < b", {{"a < b", base, 60, false}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        auto runs = ParseRichText(c.input, base, 60);
        std::vector<TextRun> expected;
        for (auto& e : c.expected) expected.push_back({e.text, e.color, e.size, e.lineBreak});
        // The counts are compared first, and the loop stops at the first difference, so neither
        // list is read past its end.
        bool same = runs.size() == expected.size();
        for (size_t i = 0; same && i < runs.size(); ++i) {
            const auto &a = runs[i], &b = expected[i];
            // The colour tolerance of 0.001 is finer than one step of an 8-bit channel, about
            // 0.0039, so a colour wrong by one step still fails.
            same = a.text == b.text && a.lineBreak == b.lineBreak && std::abs(a.size - b.size) < 1e-4f &&
                   std::abs(a.color.r - b.color.r) < 1e-3f && std::abs(a.color.g - b.color.g) < 1e-3f &&
                   std::abs(a.color.b - b.color.b) < 1e-3f && std::abs(a.color.a - b.color.a) < 1e-3f;
        }
        EXPECT_TRUE(same) << "input:    " << c.input << "\nexpected: " << Str(expected) << "\nactual:   " << Str(runs);
    }
    EXPECT_EQ(PlainText("<color=red>Score</color>\n<size=90>12</size>"), "Score\n12");
}

// Presses over the real scene: the interface takes them before the pieces' touch boxes.
class UiHitTest : public GameTest {
protected:
    // Finds the pixel that the tests press: the centre of the front piece's touch box, taken from
    // the piece's own space to the world and then to the screen. It is worked out once, so it
    // holds as long as the piece and the camera stay where they are.
    void SetUp() override {
        Boot({{"Tutorial", 1}});
        StartGame();
        Seconds(0.6f);  // the queue has grown in
        // Guards front() below; a fatal failure in SetUp also keeps the test's body from running.
        ASSERT_FALSE(gp().blockQList.empty());
        SceneObject* piece = gp().blockQList.front();
        auto* box = piece->GetComponent<TouchBox>();
        piecePixel = engine().mainCamera->WorldToScreenPoint(piece->TransformPoint(box->center), engine().ScreenSize());
    }
    // An event is only queued by PushEvent, so a frame is run for the game to act on it before the
    // test looks at the result.
    void Press(InputEvent::Type type, Vec2 pixel) {
        engine().PushEvent(InputEvent::Pointer(type, pixel));
        Frames(1);
    }
    // A square button of the game's canvas centred on a pixel.
    Button* ButtonAt(Vec2 pixel, bool takesPointer = true) {
        SceneObject* canvasObj = &UIManager::I()->gameObject();
        SceneObject* o = engine().CreateObject("TestButton", canvasObj);
        auto* rt = o->AddComponent<RectTransform>();
        // With both anchors at the canvas's bottom left corner, anchoredPosition is a plain canvas
        // coordinate, which is what PixelToCanvas returns.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = PixelToCanvas(*canvasObj->GetComponent<Canvas>(), pixel, engine().ScreenSize());
        rt->sizeDelta = {200, 200};
        // This flag alone makes the difference between a button that stops a press and one that
        // lets it through; the Button and its listener are added either way.
        o->AddComponent<Image>()->raycastTarget = takesPointer;
        auto* b = o->AddComponent<Button>();
        b->AddListener([this] { ++clicks; });
        return b;
    }
    Vec2 piecePixel;
    int clicks = 0;
};

TEST_F(UiHitTest, PressOnAPieceWithNothingOverItTakesThePiece) {
    // Checked first, so that a failure to take the piece cannot be blamed on something of the
    // interface lying over it.
    EXPECT_EQ(UiRaycast(engine(), piecePixel).element, nullptr);
    Press(InputEvent::Type::PointerDown, piecePixel);
    ASSERT_NE(BlockMoveMent::curentBlockMoveMent, nullptr);
    EXPECT_EQ(&BlockMoveMent::curentBlockMoveMent->gameObject(), gp().blockQList.front());
    Press(InputEvent::Type::PointerUp, piecePixel);
    // The static pointer names the piece being held, and must be null again once it is let go.
    EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr);
}

TEST_F(UiHitTest, ButtonOverAPieceTakesThePressAndTheClick) {
    Button* button = ButtonAt(piecePixel);
    // The raycast can be asked without any press; it changes nothing that the steps below rely on.
    UiHit hit = UiRaycast(engine(), piecePixel);
    EXPECT_EQ(hit.button, button);
    EXPECT_EQ(hit.element, &button->gameObject());

    Press(InputEvent::Type::PointerDown, piecePixel);
    EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr) << "the press went through the button to the piece";
    EXPECT_TRUE(button->pressed);
    // The press marks the button but the click waits for the release.
    EXPECT_EQ(clicks, 0);
    Press(InputEvent::Type::PointerUp, piecePixel);
    EXPECT_FALSE(button->pressed);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr);
}

TEST_F(UiHitTest, ReleaseAwayFromTheButtonDoesNotClick) {
    Button* button = ButtonAt(piecePixel);
    Press(InputEvent::Type::PointerDown, piecePixel);
    Vec2 away{piecePixel.x, piecePixel.y - 600};
    Press(InputEvent::Type::PointerMove, away);
    // The button lets go as soon as the pointer leaves it, before the release; the release then
    // finds nothing pressed and gives no click. The piece underneath must not be picked up on the
    // way either.
    EXPECT_FALSE(button->pressed);
    Press(InputEvent::Type::PointerUp, away);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr);
}

TEST_F(UiHitTest, PictureThatTakesNoPointerLetsThePressThrough) {
    ButtonAt(piecePixel, /*takesPointer=*/false);
    // The button covers the same pixel as in the tests above, yet the raycast finds no element
    // there.
    EXPECT_EQ(UiRaycast(engine(), piecePixel).element, nullptr);
    Press(InputEvent::Type::PointerDown, piecePixel);
    EXPECT_NE(BlockMoveMent::curentBlockMoveMent, nullptr);
    Press(InputEvent::Type::PointerUp, piecePixel);
    // The piece took the press, so the button must not count the release as its click.
    EXPECT_EQ(clicks, 0);
}

}  // namespace

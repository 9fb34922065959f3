// tests/engine/UiTest.cpp: canvas scaling and layout, hit tests and clicks, rich text, text entry, keyboard
// focus and the off-screen indicator, all headless.
#include "engine/ui.h"

#include "engine/animation.h"

#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::Button;
using engine::GameObject;
using engine::Rect;
using engine::RectTransform;

// The fixture opens a headless scene with one canvas, and the tests then drive the UI either by
// calling the UiSystem directly or by pushing events into Input and running frames. Screen
// rectangles and draw items come from the latest layout, so a test that changes the tree or a
// button's state by hand lays out again before it reads them. Screen points are in pixels with y
// pointing up, and the window starts at 1080 x 1920, where one canvas unit is one pixel.
class UiTest : public ::testing::Test {
protected:
    // The canvas is stored before content runs, so content may already use canvas(). The frame run
    // after opening performs the first layout; tests that read Center() straight after Build rely
    // on it.
    void Build(const std::function<void(GameObject& canvas)>& content) {
        test.Open(1, [&](engine::Scene& scene) {
            GameObject& root = scene.CreateObject("Canvas");
            root.AddComponent<RectTransform>();
            mCanvas = &root.AddComponent<engine::Canvas>();
            content(root);
            return true;
        });
        test.Frames(1);
    }
    engine::UiSystem& ui() { return test.runtime.Get<engine::UiSystem>(); }
    engine::Canvas& canvas() { return *mCanvas; }
    // Lays out by hand after the size change, so rectangles are current without running a frame,
    // which would also move animations on.
    void Resize(int width, int height) {
        test.runtime.Get<engine::Screen>().SetSize(width, height);
        ui().Layout();
    }
    // The anchor is a fraction of the parent and serves as the pivot too: a box at (1, 1) with
    // offset (-20, -30) has its top-right corner 20 left of and 30 below the parent's. Size and
    // offset are in canvas units. The Image makes the box something that is drawn and that stops a
    // press, even without a Button.
    static GameObject& Box(GameObject& parent, std::string name, const glm::vec2& anchor,
                           const glm::vec2& size, const glm::vec2& offset = glm::vec2(0.0f)) {
        GameObject& object = engine::CreateUiObject(parent, std::move(name));
        object.GetComponent<RectTransform>()->Place(anchor, size, offset);
        object.AddComponent<engine::Image>();
        return object;
    }
    // The listener takes its own copy of the name and writes into the fixture's clicks, so a test
    // can tell which button fired and how often.
    Button& AddButton(GameObject& parent, std::string name, const glm::vec2& anchor, const glm::vec2& size,
                      const glm::vec2& offset = glm::vec2(0.0f)) {
        GameObject& object = Box(parent, name, anchor, size, offset);
        auto& button = object.AddComponent<Button>();
        button.onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }
    // Press and release carry the same pointer id and no frame runs between them, so any click is
    // recorded by the time this returns.
    void Tap(const glm::vec2& point) {
        ui().PointerDown(7, point);
        ui().PointerUp(7, point);
    }
    // Reads the rectangle of the last layout; after moving an element, lay out before asking for
    // its centre.
    static glm::vec2 Center(const GameObject& object) {
        return object.GetComponent<RectTransform>()->screenRect().center();
    }

    test::TestRuntime test;
    // Names in the order clicked. Nothing empties it between cases, so looped tests clear it
    // themselves.
    std::vector<std::string> clicks;

private:
    // Set by Build; canvas() dereferences it unchecked, so Build has to come first.
    engine::Canvas* mCanvas = nullptr;
};

// Comparing both corners catches a wrong size as well as a wrong place. Failures are reported at
// these shared lines, which is why looped callers set a trace naming the case.
void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.min.x, expected.min.x, 0.01f);
    EXPECT_NEAR(actual.min.y, expected.min.y, 0.01f);
    EXPECT_NEAR(actual.max.x, expected.max.x, 0.01f);
    EXPECT_NEAR(actual.max.y, expected.max.y, 0.01f);
}

TEST_F(UiTest, CanvasScalesTheReferenceResolutionToTheWindow) {
    GameObject* corner = nullptr;
    GameObject* stretched = nullptr;
    Build([&](GameObject& root) {
        corner = &Box(root, "Corner", {1.0f, 1.0f}, {200.0f, 100.0f}, {-20.0f, -30.0f});
        stretched = &engine::CreateUiObject(root, "Stretched");
        // The margins run left, bottom, right, top, as the expected rectangle below shows: min is
        // (10, 20) and max is (30, 40) in from the far corner, all times the scale.
        stretched->GetComponent<RectTransform>()->Stretch(10.0f, 20.0f, 30.0f, 40.0f);
    });
    using Mode = engine::ScreenMatchMode;
    struct Case {
        int width;
        int height;
        float match;
        // The expected factor. Width and height fits are blended as powers, not averaged: 2160 x
        // 1920 fits twice across and once up, and a match of 0.5 gives 2^0.5 x 1^0.5, about 1.414,
        // where a plain average would give 1.5. For Expand, 720 x 1600 fits 0.667 across and 0.833
        // up, so 0.667 is expected although a match of 1 would pick the height.
        float scale;
        Mode mode = Mode::MatchWidthOrHeight;
    };
    // Expanding takes the smaller of the two fits whatever the blend says: a wide window fits the height,
    // a tall one the width.
    for (const Case c :
         {Case{1080, 1920, 0.5f, 1.0f}, Case{540, 960, 0.5f, 0.5f}, Case{1080, 1080, 0.0f, 1.0f},
          Case{1080, 1080, 1.0f, 0.5625f}, Case{2160, 1920, 0.5f, std::sqrt(2.0f)},
          Case{1280, 720, 0.5f, 0.375f, Mode::Expand}, Case{768, 1024, 0.0f, 0.5333333f, Mode::Expand},
          Case{720, 1600, 1.0f, 0.6666667f, Mode::Expand}, Case{540, 960, 0.5f, 0.5f, Mode::Expand}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match << " mode "
                                        << static_cast<int>(c.mode));
        // Both settings go in before Resize, because the layout inside Resize is what turns them
        // into a scale factor.
        canvas().matchWidthOrHeight = c.match;
        canvas().screenMatchMode = c.mode;
        Resize(c.width, c.height);
        const float s = c.scale;
        EXPECT_NEAR(canvas().scaleFactor(), s, 1e-4f);
        // At 540 x 960 the scale is 0.5, so the corner box should span (430, 895) to (530, 945).
        const glm::vec2 screen(static_cast<float>(c.width), static_cast<float>(c.height));
        // Pinned to the top-right corner at a fixed distance in canvas units.
        ExpectRect(corner->GetComponent<RectTransform>()->screenRect(),
                   Rect{screen - glm::vec2(220.0f, 130.0f) * s, screen - glm::vec2(20.0f, 30.0f) * s});
        // Stretched over the whole canvas with margins that scale too.
        ExpectRect(stretched->GetComponent<RectTransform>()->screenRect(),
                   Rect{glm::vec2(10.0f, 20.0f) * s, screen - glm::vec2(30.0f, 40.0f) * s});
        // rect() is in canvas units where screenRect() is in pixels: at 540 wide and half scale
        // the canvas is 1080 units across, less the side margins of 10 and 30, which leaves 1040.
        EXPECT_NEAR(stretched->GetComponent<RectTransform>()->rect().width(), c.width / s - 40.0f, 0.01f);
    }
}

TEST_F(UiTest, LocalPositionWritesMoveTheElementAndSurviveAResize) {
    GameObject* label = nullptr;
    Build([&](GameObject& root) { label = &Box(root, "NamePanel", {0.5f, 0.5f}, {100.0f, 40.0f}); });
    // What game code does: a local point of the canvas (relative to its centre) as the local position.
    label->transform().SetLocalPosition({300.0f, -200.0f, 0.0f});
    // The two positions agree because the box's anchor and pivot are both at the canvas centre.
    // The check comes before any layout, so the write itself must reach the anchored position.
    EXPECT_EQ(label->GetComponent<RectTransform>()->anchoredPosition(), glm::vec2(300.0f, -200.0f));
    ui().Layout();
    EXPECT_NEAR(Center(*label).x, 540.0f + 300.0f, 0.01f);
    EXPECT_NEAR(Center(*label).y, 960.0f - 200.0f, 0.01f);
    // At half scale the canvas centre falls at x 270 and the offset of 300 units becomes 150
    // pixels.
    Resize(540, 960);
    EXPECT_NEAR(Center(*label).x, 270.0f + 150.0f, 0.01f);
    // The local position stays in canvas units whatever the window size. The comparison is exact,
    // so layout may not write back a rounded value.
    EXPECT_EQ(label->transform().localPosition(), glm::vec3(300.0f, -200.0f, 0.0f));
    // The UI frame's pixels are the world positions of UI objects.
    EXPECT_NEAR(label->transform().position().x, 420.0f, 0.01f);
}

TEST_F(UiTest, ScreenPointToLocalPointInRectangleMeasuresFromThePivotInCanvasUnits) {
    GameObject* panel = nullptr;
    Build([&](GameObject& root) {
        panel = &Box(root, "Panel", {0.0f, 0.0f}, {400.0f, 200.0f}, {100.0f, 100.0f});
    });
    Resize(540, 960); // half scale
    struct Case {
        glm::vec2 screen;
        // Pixels from the pivot divided by the scale: (250 - 50) / 0.5 = 400 and (150 - 50) / 0.5
        // = 200. The last case lies outside the panel and must still convert, giving negative
        // coordinates.
        glm::vec2 local;
    };
    // The panel's pivot is its bottom-left corner, at (100, 100) canvas units = (50, 50) pixels.
    for (const Case c : {Case{{50.0f, 50.0f}, {0.0f, 0.0f}}, Case{{250.0f, 150.0f}, {400.0f, 200.0f}},
                         Case{{0.0f, 0.0f}, {-100.0f, -100.0f}}}) {
        glm::vec2 local;
        ASSERT_TRUE(engine::ScreenPointToLocalPointInRectangle(*panel->GetComponent<RectTransform>(),
                                                               c.screen, nullptr, local));
        EXPECT_NEAR(local.x, c.local.x, 1e-3f);
        EXPECT_NEAR(local.y, c.local.y, 1e-3f);
    }
    glm::vec2 local;
    // The canvas measures from its centre, so the middle of a 540 x 960 window has to come out as
    // zero.
    ASSERT_TRUE(engine::ScreenPointToLocalPointInRectangle(*canvas().GetComponent<RectTransform>(),
                                                           {270.0f, 480.0f}, nullptr, local));
    EXPECT_NEAR(glm::length(local), 0.0f, 1e-3f);
}

TEST_F(UiTest, TheTopmostShownButtonUnderThePointWins) {
    Button* parent = nullptr;
    Button* child = nullptr;
    Button* hiddenChild = nullptr;
    Button* locked = nullptr;
    Button* below = nullptr;
    Build([&](GameObject& root) {
        parent = &AddButton(root, "Parent", {0.5f, 0.5f}, {600.0f, 600.0f});
        // The parent covers x 240 to 840 and y 660 to 1260, so this child fills x 240 to 440 and y
        // 660 to 860, and the probe at 5 percent, (270, 690), lands in it.
        child = &AddButton(parent->gameObject(), "Child", {0.0f, 0.0f}, {200.0f, 200.0f}); // parent's corner
        hiddenChild = &AddButton(parent->gameObject(), "Hidden", {1.0f, 1.0f}, {200.0f, 200.0f});
        // Below and Locked share one rectangle, y 100 to 400, which is clear of the parent
        // starting at 660. Being added later puts Locked on top.
        below = &AddButton(root, "Below", {0.5f, 0.0f}, {300.0f, 300.0f}, {0.0f, 100.0f});
        locked = &AddButton(root, "Locked", {0.5f, 0.0f}, {300.0f, 300.0f}, {0.0f, 100.0f}); // over Below
        auto& label = engine::CreateUiObject(parent->gameObject(), "Label").AddComponent<engine::Text>();
        label.text = "Parent";
        label.GetComponent<RectTransform>()->Stretch();
    });
    // Both changes are made after the first layout, so another is needed before the points are
    // worked out and tapped.
    hiddenChild->gameObject().SetActive(false);
    locked->interactable = false;
    ui().Layout();

    const Rect parentRect = parent->GetComponent<RectTransform>()->screenRect();
    struct Case {
        glm::vec2 point;
        const char* clicked; // nullptr: nothing
    };
    // The first three points are fractions across the parent's rectangle rather than fixed pixels,
    // so they follow its size and place.
    const Case cases[] = {
        {parentRect.At({0.05f, 0.05f}), "Child"},  // a child is drawn over its parent
        {parentRect.At({0.95f, 0.95f}), "Parent"}, // an inactive child neither draws nor hits
        {parentRect.At({0.5f, 0.5f}), "Parent"},   // the label (no raycast target) passes it on
        {Center(below->gameObject()), nullptr},    // a locked button on top swallows the press
        {glm::vec2(5.0f, 1900.0f), nullptr},       // nothing there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        // Without this a click from an earlier case would still be in the list and fail the next
        // comparison.
        clicks.clear();
        Tap(c.point);
        if (c.clicked) {
            EXPECT_EQ(clicks, std::vector<std::string>{c.clicked});
        } else {
            EXPECT_TRUE(clicks.empty());
        }
    }
}

TEST_F(UiTest, AClickNeedsTheReleaseOnTheButtonItStartedOn) {
    Button* button = nullptr;
    Build([&](GameObject& root) { button = &AddButton(root, "Play", {0.5f, 0.5f}, {300.0f, 120.0f}); });
    const glm::vec2 on = Center(button->gameObject());
    // The button spans x 390 to 690 and y 900 to 1020, so this point is well clear of it.
    const glm::vec2 off(10.0f, 10.0f);
    ui().PointerDown(1, on);
    EXPECT_EQ(button->state(), engine::SelectionState::Pressed);
    ui().PointerMove(1, off);
    // Sliding off while still held drops the pressed look at once, before the release decides
    // anything.
    EXPECT_EQ(button->state(), engine::SelectionState::Normal);
    ui().PointerUp(1, off);
    EXPECT_TRUE(clicks.empty());
    ui().PointerDown(1, off); // pressing beside it and sliding on does not click either
    ui().PointerUp(1, on);
    EXPECT_TRUE(clicks.empty());
    // Leaving and coming back before the release still counts. Since clicks is never cleared in
    // this test, a size of one also proves that the two earlier gestures added nothing.
    ui().PointerDown(1, on);
    ui().PointerMove(1, off);
    ui().PointerMove(1, on);
    ui().PointerUp(1, on);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UiTest, PressButtonReportsWhyAButtonCannotBePressed) {
    Button* hidden = nullptr;
    Button* locked = nullptr;
    Button* covered = nullptr;
    Button* offScreen = nullptr;
    Button* partly = nullptr;
    Build([&](GameObject& root) {
        AddButton(root, "Play", {0.5f, 0.5f}, {300.0f, 120.0f});
        hidden = &AddButton(root, "Hidden", {0.5f, 0.2f}, {300.0f, 120.0f});
        locked = &AddButton(root, "Locked", {0.5f, 0.8f}, {300.0f, 120.0f});
        covered = &AddButton(root, "Covered", {0.2f, 0.2f}, {200.0f, 200.0f});
        partly = &AddButton(root, "Partly", {0.8f, 0.8f}, {200.0f, 200.0f});
        offScreen = &AddButton(root, "OffScreen", {2.0f, 2.0f}, {100.0f, 100.0f});
        // A plain image with no Button is enough to cover a button. It shares Covered's anchor and
        // is twice its size each way, so no point of the button stays free.
        Box(root, "Sheet", {0.2f, 0.2f}, {400.0f, 400.0f}); // over all of Covered
        // The strip is 40 wide against Partly's 200, so part of the button stays open, and
        // PressButton is expected to find a point there.
        Box(root, "Strip", {0.8f, 0.8f}, {40.0f, 400.0f});  // over Partly's middle
    });
    // Changed only after Build, so PressButton has to judge the state at the time of the call, not
    // the one the button was made with.
    hidden->gameObject().SetActive(false);
    locked->interactable = false;
    (void)covered;
    (void)offScreen;
    struct Case {
        const char* name;
        engine::PressResult result;
    };
    // Each case expects one reason. OffScreen is anchored at twice the canvas size, outside the
    // window, and reports Covered because it has no result of its own.
    for (const Case c :
         {Case{"Play", engine::PressResult::Clicked}, Case{"Nobody", engine::PressResult::NotFound},
          Case{"Hidden", engine::PressResult::Inactive}, Case{"Locked", engine::PressResult::NotInteractable},
          Case{"Covered", engine::PressResult::Covered}, Case{"OffScreen", engine::PressResult::Covered},
          Case{"Partly", engine::PressResult::Clicked}}) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        // Fresh for each case, so text left by an earlier one cannot satisfy the check for a
        // filled detail.
        std::string detail;
        EXPECT_EQ(ui().PressButton(c.name, &detail), c.result);
        // The result has to agree with what really happened: exactly one click behind Clicked, and
        // none behind any refusal.
        EXPECT_EQ(clicks.size(), c.result == engine::PressResult::Clicked ? 1u : 0u);
        if (c.result == engine::PressResult::Covered) {
            EXPECT_FALSE(detail.empty());
        }
    }
    std::string detail;
    ui().PressButton("Covered", &detail);
    // The detail must name the object in the way, so that whoever reads a failed press knows what
    // to move.
    EXPECT_NE(detail.find("Sheet"), std::string::npos);
    EXPECT_NE(partly, nullptr);
}

TEST_F(UiTest, ButtonStatesTintItsGraphicAndAPressedButtonSinks) {
    Button* button = nullptr;
    Build([&](GameObject& root) { button = &AddButton(root, "Play", {0.5f, 0.5f}, {300.0f, 120.0f}); });
    // Finds the button's image among the items of the last laid-out frame and returns a copy. Each
    // call looks again, since every layout may change the tint and rectangle.
    const auto item = [&] {
        for (const engine::UiDrawItem& i : ui().frame().items) {
            if (i.component == button->GetComponent<engine::Image>()) {
                return i;
            }
        }
        // If the image is not in the frame, a default item comes back instead of a reference to
        // nothing.
        return engine::UiDrawItem{};
    };
    // Measured before any press, as the baseline for the sinking check further down.
    const float normalWidth = item().rect.width();
    EXPECT_EQ(item().tint, button->colors.normal);
    ui().Hover(Center(button->gameObject()));
    // Tints are read from the frame's items, so each change of state needs a layout before it
    // shows there.
    ui().Layout();
    EXPECT_EQ(item().tint, button->colors.highlighted);
    ui().PointerDown(1, Center(button->gameObject()));
    ui().Layout();
    EXPECT_EQ(item().tint, button->colors.pressed);
    EXPECT_NEAR(item().rect.width(), normalWidth * button->colors.pressedScale, 0.01f);
    ui().PointerUp(1, Center(button->gameObject()));
    // The release comes first, so the button is no longer held when it is locked. The last hover
    // was on the button, yet the disabled tint is the one expected.
    button->interactable = false;
    ui().Layout();
    EXPECT_EQ(item().tint, button->colors.disabled);
}

TEST(RichText, ColourTagsBecomeRunsAndBadTagsStayText) {
    using engine::Rgb;
    // A stretch of text with one look. No colour means that no tag set one, which differs from a
    // tag that names white.
    struct Run {
        std::string text;
        std::optional<engine::Color> color;
        bool bold = false;
    };
    struct Case {
        std::string input;
        std::vector<Run> runs;
    };
    // Colours may be names, six hex digits, or eight with alpha last, so 80 becomes 128/255.
    // Closing an inner tag returns to the outer colour: a is red, b blue, c red again. A closing
    // tag counts only for the innermost open one, so in the crossed case the b tags stay as text
    // while the colour still applies. Empty input gives no runs at all, not one empty run.
    const Case cases[] = {
        {"plain", {{"plain", std::nullopt}}},
        {"1/10 <color=yellow>Sir Bot</color>  joined!",
         {{"1/10 ", std::nullopt}, {"Sir Bot", Rgb(0xFFFF00)}, {"  joined!", std::nullopt}}},
        {"<color=red>Lobby Full!</color>", {{"Lobby Full!", Rgb(0xFF0000)}}},
        {"<color=#4DD2FF>.io</color>", {{".io", Rgb(0x4DD2FF)}}},
        {"<color=#FF000080>half</color>", {{"half", Rgb(0xFF0000, 128.0f / 255.0f)}}},
        {"<color=\"white\">#1</color> guest", {{"#1", Rgb(0xFFFFFF)}, {" guest", std::nullopt}}},
        {"<b>big <color=lime>win</color></b>", {{"big ", std::nullopt, true}, {"win", Rgb(0x00FF00), true}}},
        {"<color=red>a<color=blue>b</color>c</color>",
         {{"a", Rgb(0xFF0000)}, {"b", Rgb(0x0000FF)}, {"c", Rgb(0xFF0000)}}},
        // Malformed: shown as written.
        {"<color=red>never closed", {{"<color=red>never closed", std::nullopt}}},
        {"stray </color> close", {{"stray </color> close", std::nullopt}}},
        {"<color=notacolour>x</color>", {{"<color=notacolour>x</color>", std::nullopt}}},
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>", std::nullopt}}},
        {"<color=#GGGGGG>x</color>", {{"<color=#GGGGGG>x</color>", std::nullopt}}},
        {"<color=>x</color>", {{"<color=>x</color>", std::nullopt}}},
        {"<b><color=red>x</b></color>", {{"<b>", std::nullopt}, {"x</b>", Rgb(0xFF0000)}}},
        {"a < b > c <", {{"a < b > c <", std::nullopt}}},
        {"<unknown>tag</unknown>", {{"<unknown>tag</unknown>", std::nullopt}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::vector<engine::TextRun> runs = engine::ParseRichText(c.input);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same counter.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text);
            EXPECT_EQ(runs[i].color.has_value(), c.runs[i].color.has_value());
            // Colours are compared only when both exist; a colour on one side alone has already
            // failed the line above.
            if (runs[i].color && c.runs[i].color) {
                EXPECT_NEAR(glm::distance(*runs[i].color, *c.runs[i].color), 0.0f, 1e-5f);
            }
            EXPECT_EQ(runs[i].bold, c.runs[i].bold);
        }
    }
}

TEST(RichText, ATextReparsesOnlyWhenItChangesAndCanTurnTagsOff) {
    engine::Text text;
    text.text = "<color=red>3</color>";
    // Keeps the address of the list that runs() refers to, so a later call can be seen to hand out
    // the same list.
    const std::vector<engine::TextRun>* first = &text.runs();
    EXPECT_EQ(text.runs().size(), 1u);
    EXPECT_EQ(&text.runs(), first);
    // The text stays the same here. Flipping the flag alone must refresh the runs, and as both are
    // plain fields, runs() has to notice the change by itself.
    text.richText = false;
    ASSERT_EQ(text.runs().size(), 1u);
    EXPECT_EQ(text.runs()[0].text, "<color=red>3</color>");
    text.richText = true;
    text.text = "Go!";
    EXPECT_EQ(text.runs()[0].text, "Go!");
    // No colour may linger from the red run that the same object gave earlier.
    EXPECT_FALSE(text.runs()[0].color);
}

TEST_F(UiTest, AnInputFieldTakesTextWithinItsLimitAndEndsWithEnter) {
    engine::InputField* field = nullptr;
    engine::Text* shown = nullptr;
    engine::Text* hint = nullptr;
    Build([&](GameObject& root) {
        GameObject& object = Box(root, "NameInput", {0.5f, 0.5f}, {600.0f, 100.0f});
        field = &object.AddComponent<engine::InputField>();
        // Counts characters, not bytes, which the accented names below depend on.
        field->characterLimit = 6;
        shown = &engine::CreateUiObject(object, "Typed").AddComponent<engine::Text>();
        hint = &engine::CreateUiObject(object, "Hint").AddComponent<engine::Text>();
        hint->text = "Your name";
        field->textComponent = shown;
        field->placeholder = hint;
    });
    // The placeholder shows while the field is empty and must be gone once text has been typed.
    EXPECT_TRUE(hint->enabled());
    std::string ended;
    field->onEndEdit.AddListener([&](const std::string& text) { ended = text; });

    // This test goes through Input and whole frames instead of calling the UiSystem. Each round
    // calls BeginFrame, pushes its events and runs one frame, in that order, and the expected text
    // shows that each round's events are used once.
    engine::Input& input = test.runtime.input;
    input.BeginFrame();
    // A tap is what focuses the field: down and up with one pointer id, both within the same
    // frame.
    input.PushPointer({engine::PointerEvent::Type::Down, 1, Center(field->gameObject())});
    input.PushPointer({engine::PointerEvent::Type::Up, 1, Center(field->gameObject())});
    test.runtime.Frame(test::TestRuntime::kFrame);
    EXPECT_TRUE(field->isFocused());
    // Follows the focus: wanted while the field is being edited, and dropped again once Enter ends
    // the edit.
    EXPECT_TRUE(input.textInputWanted());

    input.BeginFrame();
    input.PushText("Zoë\x01"); // a control character is dropped; ë is one character of two bytes
    test.runtime.Frame(test::TestRuntime::kFrame);
    input.BeginFrame();
    // Three characters are already in and the limit is six, so only the first three of these fit.
    input.PushText("Müller");
    test.runtime.Frame(test::TestRuntime::kFrame);
    EXPECT_EQ(field->text, "ZoëMül"); // six characters
    EXPECT_EQ(shown->text, "ZoëMül");
    EXPECT_FALSE(hint->enabled());

    input.BeginFrame();
    // The four keys apply in order within one frame. Backspace takes the l, two Lefts step back
    // over ü and M, and the second Backspace takes the ë, leaving the caret after Zo at 2.
    input.PushKey(engine::Key::Backspace, true);
    input.PushKey(engine::Key::Left, true);
    input.PushKey(engine::Key::Left, true);
    input.PushKey(engine::Key::Backspace, true); // removes the two-byte ë
    test.runtime.Frame(test::TestRuntime::kFrame);
    EXPECT_EQ(field->text, "ZoMü");
    EXPECT_EQ(field->caretPosition(), 2u);

    // Enter does three things checked below: it drops the focus, passes the final text to
    // onEndEdit, and stops asking for text input.
    input.BeginFrame();
    input.PushKey(engine::Key::Enter, true);
    test.runtime.Frame(test::TestRuntime::kFrame);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, "ZoMü");
    EXPECT_FALSE(input.textInputWanted());
}

TEST_F(UiTest, ArrowKeysMoveTheFocusAndEnterClicksIt) {
    // Three usable buttons and one locked sit on a two by two grid, so every move has both a
    // straight and a diagonal candidate.
    Build([&](GameObject& root) {
        AddButton(root, "TopLeft", {0.25f, 0.75f}, {200.0f, 100.0f});
        AddButton(root, "TopRight", {0.75f, 0.75f}, {200.0f, 100.0f});
        AddButton(root, "Bottom", {0.25f, 0.25f}, {200.0f, 100.0f});
        AddButton(root, "Locked", {0.75f, 0.25f}, {200.0f, 100.0f}).interactable = false;
    });
    engine::Input& input = test.runtime.input;
    // Sends one whole key press, down and up, in a single frame and returns the name of the button
    // then focused, or an empty string when there is none.
    const auto press = [&](engine::Key key) {
        input.BeginFrame();
        input.PushKey(key, true);
        input.PushKey(key, false);
        test.runtime.Frame(test::TestRuntime::kFrame);
        return ui().focusedButton() ? ui().focusedButton()->gameObject().name : std::string();
    };
    EXPECT_EQ(press(engine::Key::Down), "TopLeft"); // the first press focuses the top-left button
    EXPECT_EQ(press(engine::Key::Right), "TopRight");
    EXPECT_EQ(press(engine::Key::Right), "TopRight"); // nothing further right
    EXPECT_EQ(press(engine::Key::Down), "Bottom");    // the locked one straight below is passed over
    EXPECT_EQ(press(engine::Key::Up), "TopLeft");     // straight up beats up and to the side
    EXPECT_EQ(press(engine::Key::Down), "Bottom");
    EXPECT_TRUE(ui().showFocus());
    press(engine::Key::Enter);
    // A single entry also shows that the six arrow presses before it moved the focus without
    // clicking anything.
    EXPECT_EQ(clicks, std::vector<std::string>{"Bottom"});
}

TEST_F(UiTest, AnimatingAButtonsScaleLeavesItsPlaceToTheLayout) {
    GameObject* badge = nullptr;
    Build([&](GameObject& root) {
        // At rest this covers x 930 to 1030 and y 50 to 150, with its pivot at (1030, 50).
        badge = &Box(root, "Badge", {1.0f, 0.0f}, {100.0f, 100.0f}, {-50.0f, 50.0f});
        badge->AddComponent<engine::Animator>().AddState("PowerButtonAnim",
                                                         engine::motions::Pulse(0.5f, 1.0f));
    });
    test.RunFor(0.5f); // half a pulse: 1.5 times as big
    const Rect r = badge->GetComponent<RectTransform>()->screenRect();
    // Grown to 150 about that pivot, it should reach x 880 and y 200. The width gets a looser
    // tolerance than the pivot because it depends on how far the frames have carried the pulse.
    EXPECT_NEAR(r.width(), 150.0f, 0.5f);
    // It grows about its pivot, its bottom-right corner, which stays where the layout put it.
    EXPECT_NEAR(r.max.x, 1030.0f, 0.01f);
    EXPECT_NEAR(r.min.y, 50.0f, 0.01f);
    // Measured from the canvas centre this is (490, -910). Exact equality shows that the animation
    // changes the scale alone and leaves the position to the layout.
    EXPECT_EQ(badge->transform().localPosition(),
              glm::vec3(1080.0f / 2.0f - 50.0f, -1920.0f / 2.0f + 50.0f, 0.0f));
}

// A camera at the origin looking down +z, a bot for the arrows to point at, and the arrows' panel over the
// whole canvas.
struct IndicatorScene {
    GameObject* target = nullptr;
    engine::OffScreenIndicator* indicator = nullptr;

    // Meant to run inside the fixture's Build, with the canvas object as root. The camera and the
    // bot go into the scene itself rather than under the canvas, since they live in world space.
    void Build(GameObject& root) {
        engine::Scene& scene = root.scene();
        GameObject& cameraObject = scene.CreateObject("Main Camera");
        cameraObject.tag = "MainCamera";
        cameraObject.AddComponent<engine::Camera>().fieldOfView = 60.0f;
        target = &scene.CreateObject("Bot");
        target->tag = "bot0";
        GameObject& panel = engine::CreateUiObject(root, "IndicatorPanel");
        // The panel fills the canvas, so the arrows' edges are measured from the window's own.
        panel.GetComponent<RectTransform>()->Stretch();
        indicator = &panel.AddComponent<engine::OffScreenIndicator>();
        // Targets are matched by tag, not by pointer, so any further object given the same tag is
        // marked as well.
        indicator->targetTag = "bot0";
        // At 1080 x 1920 this puts the arrows at x 50 or 1030 at the sides and at y 1870 along the
        // top.
        indicator->edgeMargin = 50.0f;
    }
};

TEST_F(UiTest, TheIndicatorPointsAtTargetsTheCameraDoesNotSee) {
    IndicatorScene arrows;
    Build([&](GameObject& root) { arrows.Build(root); });
    GameObject* target = arrows.target;
    engine::OffScreenIndicator* indicator = arrows.indicator;
    struct Case {
        glm::vec3 position;
        // When false, no marker may exist, and the expected place and angle are not looked at.
        bool marked;
        glm::vec2 where;
        float angle;
    };
    // The last case guards the direction for a target behind the camera. Dividing by its negative
    // depth would mirror it to the right, but the arrow has to point left, the way the player must
    // turn.
    const Case cases[] = {
        {{0.0f, 0.0f, 10.0f}, false, {}, 0.0f},                  // straight ahead: on screen
        {{100.0f, 0.0f, 10.0f}, true, {1030.0f, 960.0f}, 0.0f},  // far right: right edge, pointing right
        {{0.0f, 100.0f, 10.0f}, true, {540.0f, 1870.0f}, 90.0f}, // far above: top edge, pointing up
        {{-1.0f, 0.0f, -10.0f}, true, {50.0f, 960.0f}, 180.0f},  // behind and a little left: left edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y << "," << c.position.z);
        target->transform().SetPosition(c.position);
        // The markers are refreshed by the layout, so moving the target needs no frame.
        ui().Layout();
        ASSERT_EQ(indicator->markers().size(), c.marked ? 1u : 0u);
        if (c.marked) {
            const auto& marker = indicator->markers()[0];
            EXPECT_NEAR(marker.position.x, c.where.x, 0.5f);
            EXPECT_NEAR(marker.position.y, c.where.y, 0.5f);
            // 180 and -180 degrees are the same direction, so the sign is dropped.
            EXPECT_NEAR(std::abs(marker.angleDegrees), c.angle, 0.5f);
            EXPECT_EQ(marker.target.Get(), target);
        }
    }
}

TEST_F(UiTest, WhereTwoTargetsLieTheSameWayOnlyTheNearersArrowIsDrawn) {
    IndicatorScene arrows;
    GameObject* second = nullptr;
    Build([&](GameObject& root) {
        arrows.Build(root);
        second = &root.scene().CreateObject("Second bot");
        // Sharing the tag makes this bot a second target of the same indicator.
        second->tag = "bot0";
    });
    engine::OffScreenIndicator* indicator = arrows.indicator;
    struct Case {
        const char* name;
        glm::vec3 first;
        glm::vec3 second;
        // Seen from the camera, (200, 1, 20) lies along (10, 0.05) and (100, 0, 10) along (10, 0),
        // which puts the two arrows about 2 pixels apart at the right edge. One must give way, and
        // the bot about 100 units off beats the one about 201 off, whichever was created first.
        size_t markers;
        GameObject* shown; // the first marker's target
    };
    // Both far to the right: their arrows would stand on one spot at the right edge. One far right and one
    // far up: two arrows.
    const Case cases[] = {
        {"the same way, the first nearer", {100.0f, 0.0f, 10.0f}, {200.0f, 1.0f, 20.0f}, 1, arrows.target},
        {"the same way, the second nearer", {200.0f, 1.0f, 20.0f}, {100.0f, 0.0f, 10.0f}, 1, second},
        {"two ways", {100.0f, 0.0f, 10.0f}, {0.0f, 100.0f, 10.0f}, 2, arrows.target},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrows.target->transform().SetPosition(c.first);
        second->transform().SetPosition(c.second);
        ui().Layout();
        // Stops here on a wrong count, as the next line reads the first marker.
        ASSERT_EQ(indicator->markers().size(), c.markers);
        EXPECT_EQ(indicator->markers()[0].target.Get(), c.shown);
    }
}

TEST_F(UiTest, TheIndicatorsArrowsStayOffWhatTheyAreToKeepClearOf) {
    IndicatorScene arrows;
    GameObject* corner = nullptr;
    Build([&](GameObject& root) {
        GameObject& bar = engine::CreateUiObject(root, "TopBar");
        bar.GetComponent<RectTransform>()->Place({0.5f, 1.0f}, {1080.0f, 200.0f}); // y 1720 to 1920
        corner = &engine::CreateUiObject(root, "Corner");
        corner->GetComponent<RectTransform>()->Place({1.0f, 0.0f}, {300.0f, 300.0f}); // x 780 on, y to 300
        arrows.Build(root);
        // Half of this, 32, is how far each box grows, because a marker's position is the arrow's
        // middle and its whole picture has to stay clear.
        arrows.indicator->arrowSize = 64.0f;
        // Set after arrows.Build, which creates the indicator. The boxes are made before it, so
        // they already exist to be listed.
        arrows.indicator->keepClearOf = {bar.GetComponent<RectTransform>(),
                                         corner->GetComponent<RectTransform>()};
    });
    GameObject* target = arrows.target;
    engine::OffScreenIndicator* indicator = arrows.indicator;
    struct Case {
        const char* name;
        glm::vec3 position;
        // A hidden box must stop pushing arrows away, which the last case checks by using the same
        // target as the one before it.
        bool cornerShown;
        glm::vec2 where;
    };
    // The centre is (540, 960) and the arrows' edge 50 in; each box grows by half an arrow (32). Seen from
    // this camera a point (x, y, 10) lies from the centre along (x, y).
    const Case cases[] = {
        {"above: below the bar", {0.0f, 100.0f, 10.0f}, true, {540.0f, 1720.0f - 32.0f}},
        {"right: near neither", {100.0f, 0.0f, 10.0f}, true, {1030.0f, 960.0f}},
        // Along (1, -1.5) the edge is met at (1030, 225), inside the corner; the line enters the grown
        // corner at y = 332.
        {"toward the corner: short of it", {100.0f, -150.0f, 10.0f}, true, {540.0f + 628.0f / 1.5f, 332.0f}},
        {"the corner hidden: at the edge", {100.0f, -150.0f, 10.0f}, false, {1030.0f, 225.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corner->SetActive(c.cornerShown);
        target->transform().SetPosition(c.position);
        ui().Layout();
        ui().Layout(); // the boxes as laid out, whatever the order
        ASSERT_EQ(indicator->markers().size(), 1u);
        EXPECT_NEAR(indicator->markers()[0].position.x, c.where.x, 1.0f);
        EXPECT_NEAR(indicator->markers()[0].position.y, c.where.y, 1.0f);
    }
}

} // namespace

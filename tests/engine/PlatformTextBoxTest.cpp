// tests/engine/PlatformTextBoxTest.cpp: a platform's own text box over the edited field (the browser's): the
// UI tells it where the field is and what it holds, and takes its whole text back as the field's.
#include "engine/input.h"
#include "engine/ui.h"

#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::GameObject;

class PlatformTextBox : public ::testing::Test {
protected:
    void SetUp() override {
        test.Open(1, [&](engine::Scene& scene) {
            GameObject& root = scene.CreateObject("Canvas");
            root.AddComponent<engine::RectTransform>();
            root.AddComponent<engine::Canvas>();
            GameObject& object = engine::CreateUiObject(root, "NameInput");
            object.GetComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {600.0f, 100.0f});
            object.AddComponent<engine::Image>();
            field = &object.AddComponent<engine::InputField>();
            field->characterLimit = 6;
            field->text = "guest1";
            field->onValueChanged.AddListener([this](const std::string& text) { changes.push_back(text); });
            return true;
        });
        test.Frames(1);
    }
    // One frame with this input: the backend's part, then the game's.
    void Frame(const std::function<void(engine::Input&)>& feed) {
        engine::Input& input = test.runtime.input;
        input.BeginFrame();
        feed(input);
        test.runtime.Frame(test::TestRuntime::kFrame);
    }
    void TapField() {
        const glm::vec2 centre =
            field->gameObject().GetComponent<engine::RectTransform>()->screenRect().center();
        Frame([&](engine::Input& input) {
            input.PushPointer({engine::PointerEvent::Type::Down, 1, centre});
            input.PushPointer({engine::PointerEvent::Type::Up, 1, centre});
        });
    }

    test::TestRuntime test;
    engine::InputField* field = nullptr;
    std::vector<std::string> changes;
};

} // namespace

TEST_F(PlatformTextBox, TheEditedFieldsPlaceAndTextReachTheInput) {
    TapField();
    const engine::Input& input = test.runtime.input;
    ASSERT_TRUE(input.textInputWanted());
    const engine::Rect rect = field->gameObject().GetComponent<engine::RectTransform>()->screenRect();
    EXPECT_GT(rect.width(), 0.0f);
    EXPECT_EQ(input.textInputArea().min, rect.min);
    EXPECT_EQ(input.textInputArea().max, rect.max);
    EXPECT_EQ(input.textInputArea().text, "guest1");

    Frame([](engine::Input& in) { in.PushText("x"); }); // at the limit: refused, and the area says so
    EXPECT_EQ(input.textInputArea().text, "guest1");
}

TEST_F(PlatformTextBox, TheBoxsWholeTextReplacesTheFieldsWithinItsRules) {
    TapField();
    struct Case {
        const char* boxText;
        const char* fieldText;
    };
    // The limit counts characters (ë is two bytes); control characters never get in.
    for (const Case c : {Case{"Zoë", "Zoë"}, Case{"Zoë Müller", "Zoë Mü"},
                         Case{"a\x01"
                              "b",
                              "ab"},
                         Case{"", ""}}) {
        SCOPED_TRACE(c.boxText);
        changes.clear();
        Frame([&](engine::Input& input) { input.PushTextReplacement(c.boxText); });
        EXPECT_EQ(field->text, c.fieldText);
        EXPECT_EQ(field->caretPosition(), field->text.size());
        ASSERT_EQ(changes.size(), 1u) << "one change reported per replacement";
        EXPECT_EQ(changes.back(), c.fieldText);
    }
    changes.clear();
    Frame([](engine::Input& input) { input.PushTextReplacement(""); }); // the same text again: no change
    EXPECT_TRUE(changes.empty());
}

TEST_F(PlatformTextBox, AReplacementOnlyCountsWhileTheFieldIsEdited) {
    Frame([](engine::Input& input) { input.PushTextReplacement("intruder"); });
    EXPECT_EQ(field->text, "guest1");
    TapField();
    Frame([](engine::Input& input) {
        input.PushTextReplacement("Ann");
        input.PushKey(engine::Key::Enter, true); // the box's Enter ends the edit, after its text
    });
    EXPECT_EQ(field->text, "Ann");
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(test.runtime.input.textInputWanted());
    Frame([](engine::Input& input) { input.PushTextReplacement("later"); });
    EXPECT_EQ(field->text, "Ann");
}

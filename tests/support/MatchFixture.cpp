// tests/support/MatchFixture.cpp: the in-process arena.
#include "support/MatchFixture.h"

#include "engine/ui.h"

#include "content/ArenaScene.h"
#include "match/GameManager.h"
#include "screens/UIManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace test {

namespace {
// The floor is a 24-sided polygon with corners 15 degrees apart at radius 20: corner 0 is (20, 0),
// corner 6 is (0, 20). Bots share a ring of radius 12 inside it, so three of them stand at 0, 120
// and 240 degrees, the first at (12, 3, 0). With `bots` at 0 the ring loop never runs, so its
// division by `bots` is never reached.
content::ArenaData RoundArena(int bots, int level) {
    content::ArenaData arena;
    arena.level = level;
    arena.size = 20.0f;
    content::FloorPiece floor;
    for (int i = 0; i < 24; ++i) {
        const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 24.0f;
        floor.outline.push_back({20.0f * std::cos(angle), 20.0f * std::sin(angle)});
    }
    arena.floor.push_back(floor);
    arena.playerStart = {0.0f, 3.0f, 0.0f};
    arena.camera = {0.0f, 29.0f, -15.0f};
    for (int i = 0; i < bots; ++i) {
        const float angle =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(bots);
        arena.spawnPoints.push_back({12.0f * std::cos(angle), 3.0f, 12.0f * std::sin(angle)});
        // One entry per spawn point, pushed in the same pass, so index i means the same bot in
        // both lists.
        arena.startingKills.push_back(0);
    }
    for (const glm::vec3 point :
         {glm::vec3(6, 3, 6), glm::vec3(-6, 3, 6), glm::vec3(6, 3, -6), glm::vec3(-6, 3, -6)}) {
        arena.wanderPoints.push_back(point);
        arena.waterBoosterPoints.push_back(point);
        arena.speedBoosterPoints.push_back(point);
    }
    return arena;
}
} // namespace

// The prefs can be set in the body because `t` is built first and its constructor points
// PlayerPrefs at the in-memory store. No scene is opened here: adjust `arena()` or the prefs
// first, then call Open.
MatchFixture::MatchFixture(int bots, int level, uint64_t seed)
    : t(seed)
    , mArena(RoundArena(bots, level)) {
    // As the main menu leaves them for a classic match.
    engine::PlayerPrefs::SetInt("mode1Selected", 1);
    engine::PlayerPrefs::SetInt("mode2Selected", 0);
}

void MatchFixture::Open() {
    // The builder captures `this` and reads `mArena` when it runs, so the fixture must stay alive
    // and in place while the scene can still be built.
    t.runtime.RegisterScene(mArena.level, "TestArena",
                            [this](engine::Scene& scene) { return content::BuildArenaScene(scene, mArena); });
    // A negative index means no scene is active yet. Later calls take the other branch, which also
    // steps one frame, so a reload moves the clock and a first opening does not.
    if (t.runtime.activeSceneIndex() < 0) {
        t.runtime.OpenFirstScene(mArena.level);
    } else {
        t.runtime.LoadScene(mArena.level);
        t.Frames(1);
    }
}

GameManager& MatchFixture::match() {
    auto* manager = static_cast<GameManager*>(GameManager::Instance);
    EXPECT_NE(manager, nullptr);
    return *manager;
}

UIManager& MatchFixture::screens() {
    return *static_cast<UIManager*>(UIManager::Instance);
}

engine::GameObject& MatchFixture::player() {
    return *scene().FindWithTag("player");
}

engine::GameObject& MatchFixture::bot(int slot) {
    return *match().bots.at(static_cast<size_t>(slot));
}

void MatchFixture::Press(const std::string& button) {
    std::string detail;
    const engine::PressResult result = t.runtime.Get<engine::UiSystem>().PressButton(button, &detail);
    // ASSERT_EQ returns from Press only. The calling test runs on after a failed click unless it
    // checks for the failure itself.
    ASSERT_EQ(result, engine::PressResult::Clicked) << button << ": " << detail;
}

bool MatchFixture::PanelShown(const std::string& name) const {
    const engine::GameObject* found = nullptr;
    t.runtime.scene.ForEachObject([&](const engine::GameObject& object) {
        // The first object with both the name and a Panel decides the answer, even if a later
        // namesake is showing. An unknown name gives false, just like a hidden panel.
        if (!found && object.name == name && object.GetComponent<engine::Panel>()) {
            found = &object;
        }
    });
    return found && found->activeInHierarchy();
}

std::string MatchFixture::TextOf(const std::string& name) const {
    std::string text;
    bool seen = false;
    t.runtime.scene.ForEachObject([&](const engine::GameObject& object) {
        // `seen` is kept apart from `text` so that a first label with empty text still wins over
        // later namesakes.
        if (const auto* label = object.GetComponent<engine::Text>(); !seen && label && object.name == name) {
            text = label->text;
            seen = true;
        }
    });
    return text;
}

void MatchFixture::StartPlaying() {
    Frames(2);
    Press("preMatchPlayButton");
    Seconds(3.1f);
}

// Moves the fighter about 57 units out from the centre, well past the floor's radius of 20. No
// frame is stepped here, so the caller must run some before expecting the match to react.
void MatchFixture::Drop(int slot) {
    engine::GameObject& fighter = slot < 0 ? player() : bot(slot);
    fighter.transform().SetPosition({40.0f, -2.0f, 40.0f});
}

} // namespace test

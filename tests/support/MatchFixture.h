// tests/support/MatchFixture.h: a real arena scene, built in this process from arena data made in code (a
// small round floor, a few bots), with the game's own scene builder; stepped at 1/60 s.
#pragma once

#include "content/ArenaData.h"
#include "support/TestRuntime.h"

#include <string>

class GameManager;
class UIManager;

namespace test {

class MatchFixture {
public:
    // A round arena of `bots` bots at `level`; `prefs` are set before the arena loads.
    explicit MatchFixture(int bots = 3, int level = 1, uint64_t seed = 11);

    // Reloads the arena (the prefs set since stay).
    void Open();
    content::ArenaData& arena() { return mArena; }
    engine::SceneRuntime& runtime() { return t.runtime; }
    engine::Scene& scene() { return t.runtime.scene; }
    GameManager& match();
    UIManager& screens();
    engine::GameObject& player();
    engine::GameObject& bot(int slot);

    void Frames(int count) { t.Frames(count); }
    void Seconds(float seconds) { t.RunFor(seconds); }
    // Clicks a button through the UI's own click path; fails the test if it cannot.
    void Press(const std::string& button);
    bool PanelShown(const std::string& name) const;
    std::string TextOf(const std::string& name) const;
    // Starts the match from the pre-match menu and runs the countdown out.
    void StartPlaying();
    // Drops a bot (or the player, slot -1) below the arena.
    void Drop(int slot);

    TestRuntime t;

private:
    content::ArenaData mArena;
};

} // namespace test

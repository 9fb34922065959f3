// tests/screens/CharacterChoiceTest.cpp: the look the player wears in a real arena: the arena dresses the
// player in the chosen character, and a change of look swaps the model and the choice.
#include "engine/prefs.h"

#include "bots/CharacterManager.h"
#include "bots/PlayerCharSettings.h"
#include "content/CharacterArt.h"
#include "match/GameManager.h"
#include "match/PlayerRig.h"
#include "support/MatchFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test::MatchFixture;

int CharacterCount() {
    return static_cast<int>(content::Characters().size());
}

// The character models hanging under the player, by their place in the character list, in child order.
std::vector<int> ModelsOn(engine::GameObject& player) {
    std::vector<int> models;
    engine::Transform& rig = player.transform();
    for (int i = 0; i < rig.childCount(); ++i) {
        if (const auto* character = rig.GetChild(i).gameObject().GetComponent<Character>()) {
            models.push_back(character->characterSequenceNumber);
        }
    }
    return models;
}

// What the player wears: one model, the rig's last child, the one the match controller keeps.
void ExpectWearing(MatchFixture& f, int character) {
    EXPECT_EQ(ModelsOn(f.player()), std::vector<int>{character}) << "exactly one model";
    engine::GameObject* last = player_rig::Model(&f.player());
    ASSERT_NE(last, nullptr);
    const auto* worn = last->GetComponent<Character>();
    ASSERT_NE(worn, nullptr) << "the model is the player's last child";
    EXPECT_EQ(worn->characterSequenceNumber, character);
    EXPECT_EQ(last->tag, content::Characters()[static_cast<size_t>(character)].model->tag());
    EXPECT_EQ(f.match().PlayerModel.Get(), last);
}

TEST(PlayerLook, TheArenaDressesThePlayerInTheChosenCharacter) {
    struct Case {
        const char* name;
        int chosen; // stored once the run has begun
        int worn;
    };
    const int last = CharacterCount() - 1;
    for (const Case c : {Case{"5", 5, 5}, Case{"the last", last, last}, Case{"past the list", last + 1, 0},
                         Case{"negative", -3, 0}}) {
        SCOPED_TRACE(c.name);
        MatchFixture f(1);
        f.Open();
        f.Frames(2);
        CharacterManager::Instance->SetCurrentCharacterIndex(c.chosen);
        f.Open(); // the next arena of the same run
        f.Frames(2);
        ExpectWearing(f, c.worn);
    }
}

TEST(PlayerLook, EveryRunBeginsWithTheFirstCharacter) {
    MatchFixture f(1);
    engine::PlayerPrefs::SetInt("SPRITZEL_CURRENT_CHARACTER", 7); // left by the last run
    f.Open();
    f.Frames(2);
    EXPECT_EQ(CharacterManager::Instance->CurrentCharacterIndex(), 0);
    ExpectWearing(f, 0);
}

TEST(PlayerLook, DressChangesTheLookAndTheChoiceWrappingAround) {
    struct Case {
        int asked;
        int worn;
    };
    const int count = CharacterCount();
    for (const Case c : {Case{3, 3}, Case{count + 2, 2}, Case{-1, count - 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.asked);
        MatchFixture f(1);
        f.Open();
        f.Frames(2);
        const engine::Ref<engine::GameObject> before = player_rig::Model(&f.player());
        f.player().GetComponent<PlayerCharSettings>()->Dress(c.asked);
        ExpectWearing(f, c.worn);
        EXPECT_EQ(CharacterManager::Instance->CurrentCharacterIndex(), c.worn);
        f.Frames(1);
        EXPECT_EQ(static_cast<bool>(before), c.worn == 0)
            << "the old model goes unless it is the one asked for";
        ExpectWearing(f, c.worn);
    }
}

} // namespace

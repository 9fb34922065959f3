// tests/match/MatchSoundsTest.cpp: the match's events as sounds, through the headless audio device: what
// each event starts, and what the sound switch silences.
#include "engine/audio.h"
#include "engine/prefs.h"

#include "bots/RandomMovement.h"
#include "combat/BoosterGenerator.h"
#include "combat/BulletSpawner.h"
#include "match/GameManager.h"
#include "screens/UIManager.h"
#include "services/GameSounds.h"
#include "support/MatchFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::PlayerPrefs;

// The clips started since the last call.
class StartedSounds {
public:
    // The runtime must outlive this object, which keeps a reference to its audio device. In the
    // tests below the fixture is declared first and so is destroyed last.
    explicit StartedSounds(engine::SceneRuntime& runtime)
        : mAudio(runtime.Get<engine::Audio>()) {
        // Reads and discards the starts so far, so that the first Take() a test makes begins at
        // construction, not at cursor 0.
        Take();
    }
    std::vector<std::string> Take() {
        std::vector<std::string> names;
        mAudio.ForEachStartSince(mCursor,
                                 [&](const engine::AudioClip& clip) { names.push_back(clip.name()); });
        return names;
    }

private:
    engine::Audio& mAudio;
    uint64_t mCursor = 0;
};

// Exact name match at any position; order and repeats don't matter.
bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// `cause` runs on a fresh match already in play. Clips beyond those in `sounds` don't fail the
// case.
struct Event {
    const char* name;
    std::function<void(test::MatchFixture&)> cause;
    std::vector<const char*> sounds; // all started by the event
};

// Slots 0 to 2 are the three bots the fixture is built with. The frame after each drop lets the
// match step before the next bot goes.
void DropEveryBot(test::MatchFixture& f) {
    for (int slot = 0; slot < 3; ++slot) {
        PlayerPrefs::SetString(std::to_string(slot), ""); // nobody's knock-out: no freeze holds the win
        f.Drop(slot);
        f.Frames(1);
    }
}

TEST(MatchSounds, EachEventStartsItsSounds) {
    const std::vector<Event> events = {
        {"the player's knock-out",
         [](test::MatchFixture& f) {
             // The key is the bot's slot and the value its last hitter, so it has to name the same
             // slot as the drop below.
             PlayerPrefs::SetString("1", "player");
             f.Drop(1);
             f.Frames(2);
         },
         {"fallWhoosh", "playerKnockOut"}},
        {"a bot's fall nobody is credited with",
         [](test::MatchFixture& f) {
             PlayerPrefs::SetString("1", "");
             f.Drop(1);
             f.Frames(2);
         },
         {"fallWhoosh", "knockOut"}},
        {"the win, with its medal",
         [](test::MatchFixture& f) {
             DropEveryBot(f);
             f.Seconds(2.0f);
         },
         {"win", "medalAdvance"}},
        {"madness, start and end",
         [](test::MatchFixture& f) {
             // The fifteenth knock-out charges it; the button takes it after the knock-out's freeze.
             PlayerPrefs::SetInt("killCountFor15KillBooster", 14);
             // The match is already running, so its own counter is set along with the stored one:
             // 14 plus the drop below makes 15.
             f.match().tempCountFor15KillBooster = 14;
             PlayerPrefs::SetString("1", "player");
             f.Drop(1);
             f.Seconds(1.6f);
             f.Press("PowerUpFor15KillButton");
             // Has to outlast the whole madness, or its end clip would not have started when the
             // sounds are collected.
             f.Seconds(10.5f);
         },
         {"madnessStart", "madnessEnd"}},
        {"a pickup, then its boost running out",
         [](test::MatchFixture& f) {
             // The bots stand still and hold their water, so nothing pushes the player off mid-boost.
             for (int slot = 0; slot < 3; ++slot) {
                 f.bot(slot).GetComponent<BulletSpawner>()->BotFiredEnd();
                 f.bot(slot).GetComponent<RandomMovement>()->SetEnabled(false);
             }
             auto& generator = *f.scene().FindWithTag("boosterGenerator")->GetComponent<BoosterGenerator>();
             engine::GameObject& pickup = f.scene().Instantiate(*generator.speedBoosterPrefab);
             PlayerPrefs::SetInt("speedBoosterCount", 1);
             const glm::vec3 centre = f.player().transform().position();
             // Placed on the player itself, so the pickup doesn't depend on where the player runs.
             pickup.transform().SetPosition(centre);
             // The player runs along its facing: bring it back to the middle before it reaches an edge.
             for (int second = 0; second < 8; ++second) {
                 f.Seconds(1.0f);
                 // A failed ASSERT returns from this lambda alone, which must therefore return
                 // void; the loop below still checks the sounds.
                 ASSERT_FALSE(f.match().dead);
                 f.player().transform().SetPosition(centre);
             }
         },
         {"pickup", "boosterEnd"}},
        {"the player's fall and the lost match",
         [](test::MatchFixture& f) {
             // Slot -1 stands for the player.
             f.Drop(-1);
             f.Seconds(7.0f);
         },
         {"playerFall", "lose"}},
    };
    for (const Event& event : events) {
        SCOPED_TRACE(event.name);
        test::MatchFixture f(3);
        f.Open();
        f.StartPlaying();
        ASSERT_TRUE(f.match().playing);
        // Made once play has begun, so the countdown's clips are not counted as the event's.
        StartedSounds started(f.runtime());
        event.cause(f);
        const std::vector<std::string> heard = started.Take();
        for (const char* sound : event.sounds) {
            EXPECT_TRUE(Has(heard, sound)) << sound;
        }
        // Checked for every event, including those that should end in neither result.
        EXPECT_FALSE(Has(heard, "lose") && Has(heard, "win")) << "one result";
    }
}

TEST(MatchSounds, TheCountdownBeepsOncePerNumberThenSaysGo) {
    test::MatchFixture f(3);
    f.Open();
    // Made before StartPlaying(), unlike in the test above, because here the countdown itself is
    // what is heard.
    StartedSounds started(f.runtime());
    f.StartPlaying();
    const std::vector<std::string> heard = started.Take();
    // "3", "2", "1", then "Go!".
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "countdownBeep"), 3) << testing::PrintToString(heard);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "go"), 1);
    const auto go = std::find(heard.begin(), heard.end(), "go");
    // Searches from "go" to the end. Without a "go" the range is empty and this passes, so the
    // count above has to catch that case.
    EXPECT_EQ(std::find(go, heard.end(), "countdownBeep"), heard.end()) << "no beep after Go";
}

TEST(MatchSounds, TheSoundSwitchSilencesTheWorldAndTheInterfaceButNotTheMusic) {
    test::MatchFixture f(3);
    PlayerPrefs::SetInt("Sound", 0);
    f.Open();
    f.StartPlaying();
    f.Frames(1);
    // A reference to the live device, so the checks after the switches flip read the new gains.
    const engine::Audio& audio = f.runtime().Get<engine::Audio>();
    EXPECT_EQ(audio.busGain(engine::AudioBus::World), 0.0f);
    EXPECT_EQ(audio.busGain(engine::AudioBus::Ui), 0.0f);
    EXPECT_GT(audio.busGain(engine::AudioBus::Music), 0.0f);
    // Flips both switches in mid-match: one frame is enough for the gains to follow, and each
    // switch acts without the other.
    PlayerPrefs::SetInt("Sound", 1);
    PlayerPrefs::SetInt("Music", 0);
    f.Frames(1);
    EXPECT_GT(audio.busGain(engine::AudioBus::World), 0.0f);
    EXPECT_EQ(audio.busGain(engine::AudioBus::Music), 0.0f);
}

} // namespace

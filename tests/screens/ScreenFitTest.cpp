// tests/screens/ScreenFitTest.cpp: every panel, walked as a player reaches it, at four window shapes
// (portrait phone, wide desktop, tall and squarish tablets): each active button lies wholly on screen and an
// interactable one takes a tap at its centre (nothing covers it); cards are wholly on screen; the few
// pieces that used to collide keep apart.
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/ui.h"

#include "combat/ScreenLabel.h"
#include "content/MainMenuScene.h"
#include "content/MatchScreens.h"
#include "content/UiKit.h"
#include "screens/KnockOutFeed.h"
#include "screens/UIManager.h"
#include "support/MatchFixture.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using engine::Rect;

struct WindowSize {
    int width, height;
};
constexpr WindowSize kSizes[] = {{540, 960}, {1280, 720}, {720, 1280}, {768, 1024}};

std::string Named(const WindowSize& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

GameObject* FindActive(engine::Scene& scene, const std::string& name) {
    GameObject* found = nullptr;
    scene.ForEachObject([&](GameObject& object) {
        if (!found && object.name == name && object.activeInHierarchy()) {
            found = &object;
        }
    });
    return found;
}

Rect RectOf(const GameObject& object) {
    return object.GetComponent<engine::RectTransform>()->screenRect();
}

bool Overlap(const Rect& a, const Rect& b) {
    return !a.Intersect(b).empty();
}

// The checks on one open panel: its buttons and cards fit the screen; the interactable buttons are reachable.
void ExpectFits(engine::SceneRuntime& runtime, const std::string& panelName) {
    SCOPED_TRACE(panelName);
    auto& ui = runtime.Get<engine::UiSystem>();
    ui.Layout();
    GameObject* panel = FindActive(runtime.scene, panelName);
    ASSERT_NE(panel, nullptr) << "the panel is not open";
    const auto& screen = runtime.Get<engine::Screen>();
    const Rect window{glm::vec2(0.0f), screen.size()};
    const auto inside = [&](const Rect& r) {
        constexpr float kSlack = 0.5f; // rounding of the layout
        return r.min.x >= window.min.x - kSlack && r.min.y >= window.min.y - kSlack &&
               r.max.x <= window.max.x + kSlack && r.max.y <= window.max.y + kSlack;
    };
    int buttons = 0;
    std::vector<engine::Transform*> open{&panel->transform()};
    while (!open.empty()) {
        engine::Transform* at = open.back();
        open.pop_back();
        GameObject& object = at->gameObject();
        if (!object.activeSelf()) {
            continue;
        }
        for (int i = 0; i < at->childCount(); ++i) {
            open.push_back(&at->GetChild(i));
        }
        const Rect r = RectOf(object);
        if (object.name == "Card" || object.name.ends_with("Card")) {
            EXPECT_TRUE(inside(r)) << object.name << " is cut off";
        }
        auto* button = object.GetComponent<engine::Button>();
        if (!button || !button->isActiveAndEnabled()) {
            continue;
        }
        ++buttons;
        EXPECT_TRUE(inside(r)) << object.name << " is off screen: " << r.min.x << "," << r.min.y << " - "
                               << r.max.x << "," << r.max.y;
        if (button->interactable) {
            EXPECT_EQ(ui.Raycast(r.center()), button) << object.name << " does not take a tap at its centre";
        } else if (const engine::Graphic* face = button->targetGraphic.Get()) {
            EXPECT_GE(face->color.a * button->colors.disabled.a, 1.0f)
                << object.name << " lets what is behind it through while it cannot be pressed";
        }
    }
    EXPECT_GT(buttons, 0) << "a panel with no button to leave it";
}

// A classic match opened in a window of `size`.
void OpenClassicMatch(test::MatchFixture& f, const WindowSize& size) {
    PlayerPrefs::SetInt("mode1Selected", 1);
    PlayerPrefs::SetInt("mode2Selected", 0);
    f.runtime().Get<engine::Screen>().SetSize(size.width, size.height);
    f.Open();
}

TEST(ScreenFit, EveryInMatchPanelFitsEveryWindowShape) {
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(Named(size));
        test::MatchFixture f(3);
        OpenClassicMatch(f, size);
        f.Frames(3);
        ExpectFits(f.runtime(), "preMatchPanel");

        f.StartPlaying();
        f.runtime().Get<engine::UiSystem>().Layout();
        GameObject* bar = FindActive(f.scene(), "TopBar");
        GameObject* pause = FindActive(f.scene(), "gamePlayPauseButton");
        GameObject* madness = FindActive(f.scene(), "PowerUpFor15KillButton");
        ASSERT_TRUE(bar && pause && madness);
        EXPECT_FALSE(Overlap(RectOf(*bar), RectOf(*pause))) << "the pause button covers the top bar's end";
        {
            // Madness's ring of time left, at the peak of the button's pulse (12% larger), is not cut by the
            // window's corner.
            f.screens().feedback->ShowTimeLeft(1.0f);
            f.runtime().Get<engine::UiSystem>().Layout();
            GameObject* ring = FindActive(f.scene(), "TimeLeftRing");
            ASSERT_NE(ring, nullptr);
            const Rect r = RectOf(*ring);
            const glm::vec2 half = (r.max - r.min) * 0.5f * 1.12f;
            const glm::vec2 screen = f.runtime().Get<engine::Screen>().size();
            EXPECT_TRUE(r.center().x + half.x <= screen.x && r.center().y + half.y <= screen.y &&
                        r.center().x - half.x >= 0.0f && r.center().y - half.y >= 0.0f)
                << "the madness ring runs off the screen";
            f.screens().feedback->ShowTimeLeft(-1.0f);
        }
        ExpectFits(f.runtime(), "KillCounterTopPanel");

        f.Press("gamePlayPauseButton");
        f.Frames(1);
        ExpectFits(f.runtime(), "pausePanel");
        f.Press("pauseMenuContinueButton");
        f.Frames(2);

        f.Drop(-1);
        f.Seconds(1.0f);
        ExpectFits(f.runtime(), "secondChancePanel");
        UIManager& screens = f.screens();
        screens.openSecondChanceContinue();
        ExpectFits(f.runtime(), "secondChancePanel");
        screens.closeSecondChanceMenu();

        screens.openGameLoseMenu();
        ExpectFits(f.runtime(), "ScorePanel");
        screens.closeGameLoseMenu();
        screens.openGameWinMenu();
        ExpectFits(f.runtime(), "ScorePanel");
        screens.closeGameWinMenu();
        screens.openRateMenu();
        f.Frames(1); // as first seen: RATE waits for a star
        ExpectFits(f.runtime(), "RatePanel");
        {
            // The two answers stand apart by more than a slip of the thumb (30 canvas units).
            const Rect rate = RectOf(screens.RateButton->gameObject());
            const Rect later = RectOf(screens.RateCloseButton->gameObject());
            const float scale =
                std::min(static_cast<float>(size.width) / 1080.0f, static_cast<float>(size.height) / 1920.0f);
            EXPECT_GT(rate.min.y - later.max.y, 30.0f * scale);
        }
        screens.openGameWinMenuCloseRateMenu();
        screens.closeGameWinMenu();
        screens.openAfterIntAdPanel();
        ExpectFits(f.runtime(), "afterIntAdPanel");
    }
}

// A match at `size` in play, where a bot has just gone down far ahead of the player.
void KnockOutFarAhead(test::MatchFixture& f, const WindowSize& size) {
    OpenClassicMatch(f, size);
    f.StartPlaying();
    const glm::vec3 player = f.player().transform().position();
    f.bot(2).transform().SetPosition({player.x, -4.0f, player.z + 60.0f});
    f.Seconds(0.2f);
}

// A fighter that goes down far ahead pops its name at the top of the play area, where the kill feed tells of
// the same knock-out: the name stays clear of the feed line and of the top bar, so both are read whole.
TEST(ScreenFit, AKnockOutFarAheadPopsClearOfTheFeedAndTheTopBar) {
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(Named(size));
        test::MatchFixture f(3);
        KnockOutFarAhead(f, size);
        f.runtime().Get<engine::UiSystem>().Layout();
        GameObject* pop = FindActive(f.scene(), "KnockOutPop");
        GameObject* feed = FindActive(f.scene(), "KnockOutFeedPanel");
        GameObject* bar = FindActive(f.scene(), "TopBar");
        ASSERT_TRUE(pop && feed && bar) << "the knock-out shows a pop and a feed line during play";
        EXPECT_FALSE(Overlap(RectOf(*pop), RectOf(*feed))) << "the pop covers the kill feed";
        EXPECT_FALSE(Overlap(RectOf(*pop), RectOf(*bar))) << "the pop covers the top bar";
    }
}

// The object `path` names ("parent/child/…", each step the first active child of that name under the one
// before, the first step anywhere in the scene), or null.
GameObject* FindPath(engine::Scene& scene, const std::string& path) {
    size_t start = 0;
    size_t slash = path.find('/');
    GameObject* at = FindActive(scene, path.substr(0, slash));
    while (at && slash != std::string::npos) {
        start = slash + 1;
        slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        GameObject* next = nullptr;
        std::vector<engine::Transform*> open{&at->transform()};
        while (!open.empty() && !next) {
            engine::Transform* node = open.back();
            open.pop_back();
            for (int i = 0; i < node->childCount(); ++i) {
                GameObject& child = node->GetChild(i).gameObject();
                if (child.activeSelf() && child.name == name) {
                    next = &child;
                    break;
                }
                open.push_back(&node->GetChild(i));
            }
        }
        at = next;
    }
    return at;
}

bool Inside(const Rect& inner, const Rect& outer) {
    constexpr float kSlack = 0.5f; // rounding of the layout
    return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
           inner.max.x <= outer.max.x + kSlack && inner.max.y <= outer.max.y + kSlack;
}

// The player's eye stays on its own fighter: a knock-out's pop, wherever the fighter went down and for
// its whole life, never covers the player's name plate.
TEST(ScreenFit, AKnockOutPopNeverCoversThePlayersPlate) {
    struct Case {
        const char* where;
        glm::vec3 fromPlayer; // where the bot goes down
    };
    const Case cases[] = {
        {"far ahead", {0.0f, -4.0f, 60.0f}},
        {"just ahead", {0.0f, -10.0f, 6.0f}},
        {"beside", {5.0f, -10.0f, 0.0f}},
        {"just behind", {0.0f, -10.0f, -5.0f}},
    };
    for (const WindowSize& size : kSizes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(Named(size) + ": " + c.where);
            test::MatchFixture f(3);
            OpenClassicMatch(f, size);
            f.StartPlaying();
            const auto* carrier = f.player().GetComponent<NamePlateCarrier>();
            ASSERT_TRUE(carrier && carrier->NamePlateObject());
            const engine::GameObject& plate =
                carrier->NamePlateObject()->transform().GetChild(0).gameObject();
            f.bot(2).transform().SetPosition(f.player().transform().position() + c.fromPlayer);
            auto& ui = f.runtime().Get<engine::UiSystem>();
            int popped = 0;
            for (int frame = 0; frame < 90; ++frame) {
                f.Frames(1);
                ui.Layout();
                GameObject* pop = FindActive(f.scene(), "KnockOutPop");
                if (!pop || !plate.activeInHierarchy()) {
                    continue;
                }
                ++popped;
                EXPECT_FALSE(Overlap(RectOf(*pop), RectOf(plate))) << "frame " << frame;
            }
            EXPECT_GT(popped, 0) << "the knock-out popped beside the player's plate";
        }
    }
}

// The width to spare on a wide window lets the top bar grow; the menus over the match read as large as
// it, or as large as the window's height lets them.
TEST(ScreenFit, MenusReadAsLargeAsTheTopBar) {
    struct Case {
        const char* panel;
        void (UIManager::*open)();
    };
    const Case cases[] = {
        {"pausePanel", &UIManager::openPauseMenu},
        {"ScorePanel", &UIManager::openGameWinMenu},
        {"ScorePanel", &UIManager::openGameLoseMenu},
        {"RatePanel", &UIManager::openRateMenu},
        {"secondChancePanel", &UIManager::openSecondChanceMenu},
        {"afterIntAdPanel", &UIManager::openAfterIntAdPanel},
        {"preMatchPanel", &UIManager::openPreMatchMenu},
        {"mainMenuPanel", &UIManager::openMainMenu},
    };
    // Pixels per canvas unit, as drawn.
    const auto drawnScale = [](const GameObject& object) {
        return RectOf(object).height() / object.GetComponent<engine::RectTransform>()->rect().height();
    };
    for (const WindowSize& size : kSizes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(Named(size) + ": " + c.panel);
            test::MatchFixture f(3);
            OpenClassicMatch(f, size);
            f.StartPlaying();
            auto& ui = f.runtime().Get<engine::UiSystem>();
            ui.Layout();
            GameObject* bar = FindActive(f.scene(), "TopBar");
            ASSERT_NE(bar, nullptr);
            const float barScale = drawnScale(*bar);
            (f.screens().*c.open)();
            f.Frames(1);
            ui.Layout();
            GameObject* panel = FindActive(f.scene(), c.panel);
            GameObject* card = FindPath(f.scene(), std::string(c.panel) + "/Card");
            ASSERT_TRUE(panel && card);
            // Whether its farthest part comes near an edge of the window, up or down: then it can grow no
            // more.
            const float middle = 0.5f * static_cast<float>(size.height);
            float reach = 0.0f;
            for (int i = 0; i < panel->transform().childCount(); ++i) {
                const GameObject& part = panel->transform().GetChild(i).gameObject();
                if (part.activeSelf()) {
                    reach = std::max({reach, RectOf(part).max.y - middle, middle - RectOf(part).min.y});
                }
            }
            const bool nearAnEdge = reach >= 0.95f * middle;
            EXPECT_TRUE(drawnScale(*card) >= barScale * 0.99f || nearAnEdge)
                << "the card is drawn at " << drawnScale(*card) << " pixels a unit, the bar at " << barScale;
        }
    }
}

// The fighters' plates float over the arena, under the buttons of play: a plate that drifts into the
// madness button's corner or under the pause button is drawn before them, so its text never shows on
// their faces.
TEST(ScreenFit, NamePlatesAreDrawnUnderThePlayButtons) {
    const auto within = [](const engine::Component& item, const GameObject& root) {
        for (const engine::Transform* at = &item.transform(); at; at = at->parent()) {
            if (&at->gameObject() == &root) {
                return true;
            }
        }
        return false;
    };
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(Named(size));
        test::MatchFixture f(3);
        OpenClassicMatch(f, size);
        f.StartPlaying();
        auto& ui = f.runtime().Get<engine::UiSystem>();
        ui.Layout();
        GameObject* names = FindActive(f.scene(), "emptyForNames");
        GameObject* madness = FindActive(f.scene(), "PowerUpFor15KillButton");
        GameObject* pause = FindActive(f.scene(), "gamePlayPauseButton");
        ASSERT_TRUE(names && madness && pause);
        const std::vector<engine::UiDrawItem>& items = ui.frame().items;
        int lastPlatePart = -1;
        int firstButtonPart = static_cast<int>(items.size());
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            const engine::Component& part = *items[i].component;
            if (within(part, *names)) {
                lastPlatePart = i;
            } else if ((within(part, *madness) || within(part, *pause)) && i < firstButtonPart) {
                firstButtonPart = i;
            }
        }
        ASSERT_GE(lastPlatePart, 0) << "no name plate is drawn in play";
        ASSERT_LT(firstButtonPart, static_cast<int>(items.size())) << "the play buttons are not drawn";
        EXPECT_LT(lastPlatePart, firstButtonPart) << "a name plate is drawn over a play button";
    }
}

// The tallest band across `box` that none of `pieces` reaches into, between them or at the box's ends.
float LargestEmptyBand(const Rect& box, std::vector<Rect> pieces) {
    std::sort(pieces.begin(), pieces.end(), [](const Rect& a, const Rect& b) { return a.min.y < b.min.y; });
    float largest = 0.0f;
    float reached = box.min.y;
    for (const Rect& piece : pieces) {
        largest = std::max(largest, piece.min.y - reached);
        reached = std::max(reached, piece.max.y);
    }
    return std::max(largest, box.max.y - reached);
}

// Pieces that once spilled out of what holds them or crowded a neighbour: each, at the moment it shows,
// lies wholly inside its box and clear of the pieces beside it.
TEST(ScreenFit, PiecesStayInTheirBoxesAndClearOfTheirNeighbours) {
    struct Case {
        const char* what;
        std::function<void(test::MatchFixture&)> reach;
        std::vector<const char*> pieces;
        const char* box;
        std::vector<const char*> neighbours;
        // The pieces fill the box from top to bottom: no empty band across it could hold a button.
        bool fitted = false;
    };
    const auto picked = [](test::MatchFixture& f) {
        f.Frames(3);
        f.Press("preMatchSpeedButton");
        f.Frames(1);
    };
    const auto rated = [](test::MatchFixture& f) {
        f.StartPlaying();
        f.screens().openRateMenu();
        f.Frames(1);
        f.Press("star4");
        f.Press("RateButton");
        f.Frames(2);
    };
    const auto back = [](test::MatchFixture& f) {
        f.StartPlaying();
        f.Drop(-1);
        f.Seconds(1.0f);
        f.screens().openSecondChanceContinue();
        f.Frames(1);
    };
    const auto offered = [](test::MatchFixture& f) {
        f.StartPlaying();
        f.Drop(-1);
        f.Seconds(1.0f);
    };
    const Case cases[] = {
        {"the picked booster's check mark",
         picked,
         {"preMatchSpeedButton/Mark"},
         "preMatchSpeedButton",
         {"Icon"}},
        {"the other booster's mark", picked, {"preMatchWaterButton/Mark"}, "preMatchWaterButton", {}},
        {"the thanks for a rating, on the win card",
         rated,
         {"RateThanks"},
         "ScorePanel/Card",
         {"NamePlate", "Kills", "scorePanelNextLevelButton"}},
        {"the offer, on its card",
         offered,
         {"secondChancePanel/Card/Title", "Timer", "secondChanceButton", "secondChanceRestartButton"},
         "secondChancePanel/Card",
         {},
         true},
        {"\"YOU'RE BACK!\" and what comes next, on the offer's card",
         back,
         {"secondChancePanel/Card/Title", "NextText", "secondChanceContinueButton"},
         "secondChancePanel/Card",
         {},
         true},
    };
    for (const WindowSize& size : kSizes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(Named(size) + ": " + c.what);
            test::MatchFixture f(3);
            OpenClassicMatch(f, size);
            c.reach(f);
            f.runtime().Get<engine::UiSystem>().Layout();
            GameObject* box = FindPath(f.scene(), c.box);
            ASSERT_NE(box, nullptr) << c.box << " is not shown";
            std::vector<Rect> shown;
            for (const char* name : c.pieces) {
                GameObject* piece = FindPath(f.scene(), name);
                ASSERT_NE(piece, nullptr) << name << " is not shown";
                shown.push_back(RectOf(*piece));
                EXPECT_TRUE(Inside(RectOf(*piece), RectOf(*box))) << name << " spills out of " << c.box;
                for (const char* other : c.neighbours) {
                    GameObject* neighbour = FindPath(f.scene(), std::string(c.box) + "/" + other);
                    ASSERT_NE(neighbour, nullptr) << other << " is not shown";
                    EXPECT_FALSE(Overlap(RectOf(*piece), RectOf(*neighbour))) << name << " crowds " << other;
                }
            }
            if (c.fitted) {
                const float units =
                    RectOf(*box).height() / box->GetComponent<engine::RectTransform>()->rect().height();
                EXPECT_LT(LargestEmptyBand(RectOf(*box), shown), content::ui::size::kButtonHeight * units)
                    << c.box << " keeps room for something it does not show";
            }
        }
    }
}

// WCAG's contrast ratio of two opaque colours (1 to 21).
float Contrast(const engine::Color& a, const engine::Color& b) {
    const auto luminance = [](const engine::Color& c) {
        const auto channel = [](float v) {
            return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        };
        return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
    };
    const float la = luminance(a);
    const float lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The feeds' lines are read at a glance over a bright arena: their plates let nothing through, and every
// coloured run of the lines the match posts stands out from its plate by at least 4.5:1.
TEST(ScreenFit, FeedLinesReadOnTheirPlatesOverAnyArena) {
    struct Case {
        const char* panel;
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {"namePanel", "nameText", "<color=red>Lobby Full!</color>"},
        {"namePanel", "nameText", "2/4 <color=yellow>Maja.Moose</color>  joined!"},
        {"KnockOutFeedPanel", "knockOutFeedText", "You knocked out <color=yellow>Ella_Lund</color>"},
    };
    test::MatchFixture f(3);
    OpenClassicMatch(f, kSizes[0]);
    f.StartPlaying();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        GameObject* panel = nullptr;
        f.scene().ForEachObject([&](GameObject& object) {
            if (object.name == c.panel) {
                panel = &object;
            }
        });
        ASSERT_NE(panel, nullptr);
        const auto* plate = panel->GetComponent<engine::Image>();
        ASSERT_NE(plate, nullptr);
        EXPECT_GE(plate->color.a, 1.0f) << c.panel << " lets the arena through";
        engine::Text* text = nullptr;
        f.scene().ForEachObject([&](GameObject& object) {
            if (object.name == c.text) {
                text = object.GetComponent<engine::Text>();
            }
        });
        ASSERT_NE(text, nullptr);
        text->text = c.line;
        for (const engine::TextRun& run : text->runs()) {
            const engine::Color colour = run.color.value_or(text->color);
            EXPECT_GE(Contrast(colour, plate->color), 4.5f) << "\"" << run.text << "\" on " << c.panel;
        }
    }
}

// On a wide window the whole portrait layout fits the height, which would leave the feeds small in the
// far corner: the kill feed hangs over the middle third of the width, and its line and the top bar are
// drawn no smaller than on the portrait phone.
TEST(ScreenFit, TheFeedAndTheTopBarReadAsWellOnAWideWindow) {
    float phoneScale = 0.0f;
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(Named(size));
        test::MatchFixture f(3);
        KnockOutFarAhead(f, size);
        auto& ui = f.runtime().Get<engine::UiSystem>();
        ui.Layout();
        GameObject* feed = FindActive(f.scene(), "KnockOutFeedPanel");
        GameObject* level = FindActive(f.scene(), "LevelCaption");
        ASSERT_TRUE(feed && level) << "a knock-out shows the feed";
        const float x = RectOf(*feed).center().x / static_cast<float>(size.width);
        EXPECT_TRUE(x > 1.0f / 3.0f && x < 2.0f / 3.0f) << "the kill feed is off in a corner, at " << x;
        // Pixels per canvas unit of the feed's line, as drawn.
        float lineScale = 0.0f;
        for (const engine::UiDrawItem& item : ui.frame().items) {
            if (item.kind == engine::UiDrawItem::Kind::Text &&
                item.component->gameObject().name == "knockOutFeedText") {
                lineScale = item.scale;
            }
        }
        ASSERT_GT(lineScale, 0.0f) << "the feed's line is drawn";
        if (phoneScale == 0.0f) {
            phoneScale = lineScale; // the first size is the portrait phone
        }
        EXPECT_GE(lineScale, phoneScale * 0.99f) << "the feed reads smaller than on a phone";
        EXPECT_GE(RectOf(*level).height(), 40.0f * phoneScale * 0.99f) << "the top bar's caption shrank";
    }
}

// A pickup's label over a pickup near the screen's edge is drawn whole, pushed in just enough; a label whose
// pickup is far off screen stays off it, so no label stands on the edge for a pickup nobody sees.
TEST(ScreenFit, APickupLabelAtTheEdgeIsDrawnWholeAndOneFarOffStaysOff) {
    struct Case {
        const char* where;
        glm::vec2 fraction; // of the canvas, from its centre: ±0.5 is an edge
        bool seen;
    };
    const Case cases[] = {
        {"astride the right edge", {0.5f, 0.0f}, true},
        {"astride the left edge, low", {-0.5f, -0.3f}, true},
        {"in the top-left corner", {-0.49f, 0.49f}, true},
        {"well inside", {0.1f, 0.1f}, true},
        {"far off the right", {0.9f, 0.0f}, false},
    };
    for (const WindowSize& size : kSizes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(Named(size) + ": " + c.where);
            test::TestRuntime t;
            t.runtime.Get<engine::Screen>().SetSize(size.width, size.height);
            GameObject* labels = nullptr;
            GameObject* label = nullptr;
            t.Open(0, [&](engine::Scene& scene) {
                GameObject& canvas = content::ui::MakeCanvas(scene, "Canvas", 0);
                labels = &content::ui::Fill(canvas, "emptyBoosterItem", false);
                label = &scene.CreateObject("WaterRangeLabel", &labels->transform());
                content::BuildPickupLabel(*label, "+ RANGE", content::ui::colour::kWater);
                return true;
            });
            auto& ui = t.runtime.Get<engine::UiSystem>();
            t.Frames(1);
            ui.Layout();
            const Rect area = labels->GetComponent<engine::RectTransform>()->rect();
            const glm::vec2 over = area.center() + c.fraction * area.size();
            label->transform().SetLocalPosition(glm::vec3(over, 0.0f));
            t.Frames(1);
            ui.Layout();
            const glm::vec2 window = t.runtime.Get<engine::Screen>().size();
            if (c.seen) {
                EXPECT_TRUE(Inside(RectOf(*label), Rect{glm::vec2(0.0f), window})) << "the label is cut";
                const glm::vec2 at(label->transform().localPosition());
                EXPECT_LT(glm::length(at - over), 0.5f * glm::length(area.size()) * 0.2f)
                    << "the label left its pickup";
            } else {
                EXPECT_EQ(glm::vec2(label->transform().localPosition()), over) << "an unseen label came on";
            }
        }
    }
}

TEST(ScreenFit, EveryMainMenuPanelFitsEveryWindowShape) {
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(Named(size));
        test::TestRuntime t;
        PlayerPrefs::SetInt("medal", 6); // Challenge IV, the longest rank line
        PlayerPrefs::SetInt("degree", 3);
        t.runtime.Get<engine::Screen>().SetSize(size.width, size.height);
        t.Open(0, content::BuildMainMenuScene);
        t.Frames(2);
        auto& ui = t.runtime.Get<engine::UiSystem>();
        const auto press = [&](const char* name) {
            std::string detail;
            ASSERT_EQ(ui.PressButton(name, &detail), engine::PressResult::Clicked) << name << ": " << detail;
            t.Frames(2);
        };
        ExpectFits(t.runtime, "mainMenuPanel");
        GameObject* title = FindActive(t.scene(), "Title");
        GameObject* gear = FindActive(t.scene(), "settingsButton");
        ASSERT_TRUE(title && gear);
        EXPECT_FALSE(Overlap(RectOf(*title), RectOf(*gear))) << "the settings gear covers the title";

        {
            // The highest rank's line and its four medals stay inside the rank bar and apart.
            const Rect card = RectOf(*FindActive(t.scene(), "RankBar"));
            const Rect line = RectOf(*FindActive(t.scene(), "rankText"));
            for (int degree = 0; degree < 4; ++degree) {
                GameObject* medal = FindActive(t.scene(), "rankImage" + std::to_string(degree));
                ASSERT_NE(medal, nullptr) << "Challenge IV shows four medals";
                const Rect r = RectOf(*medal);
                EXPECT_TRUE(r.min.x >= card.min.x && r.max.x <= card.max.x)
                    << "medal " << degree << " is cut off";
                EXPECT_FALSE(Overlap(r, line)) << "medal " << degree << " covers the rank's name";
            }
        }
        press("settingsButton");
        {
            // The leaderboards button stands a thumb's width under the volume row.
            const float gap = RectOf(*FindActive(t.scene(), "volumeDownButton")).min.y -
                              RectOf(*FindActive(t.scene(), "leaderboardButton")).max.y;
            const float scale =
                std::min(static_cast<float>(size.width) / 1080.0f, static_cast<float>(size.height) / 1920.0f);
            EXPECT_GT(gap, 30.0f * scale) << "the leaderboards button touches the volume row";
        }
        press("settingsCloseButton");
        press("mainMenuModeButton");
        ExpectFits(t.runtime, "modePanel");
        press("CloseButton");
        press("boosterPanelButton");
        ExpectFits(t.runtime, "preMatchPanel");
        press("preMatchBackButton");
        press("settingsButton");
        ExpectFits(t.runtime, "settingsPanel");
        // The leaderboards screen comes from the service provider that only the program installs; the
        // program's own runs cover it.
    }
}

} // namespace

// screens/KnockOutFeed.h: what a player feels of a knock-out and of madness, drawn on the in-match canvas:
// a "KO" pop with the victim's name over the spot where it went down, a splash ring there, a short shake
// of the arena view, a kill feed line, and madness's aura over the player, its banners and its ring of
// time left on the madness button. It holds no rules: the match tells it what happened.
#pragma once

#include "engine/object.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "engine/ui.h"

#include "combat/ScreenLabel.h"

#include <string>

class KnockOutFeed final : public engine::Component {
public:
    // How long each piece stays up, in scaled seconds: a pause holds them with the match.
    static constexpr float kPopSeconds = 1.1f;
    static constexpr float kFeedSeconds = 3.0f;
    static constexpr float kBannerSeconds = 1.6f;
    static constexpr float kShakeSeconds = 0.3f;

    // The kill feed: a panel with one line.
    engine::Ref<engine::GameObject> feedPanel;
    engine::Ref<engine::Text> feedLine;
    // The pop and the splash, both directly under the canvas so canvas-local is their local.
    engine::Ref<engine::Text> pop;
    engine::Ref<engine::Image> splash;
    engine::Ref<engine::Text> banner;
    engine::Ref<engine::Image> aura;
    // The ring of madness time left, on the madness button.
    engine::Ref<engine::Image> timeLeftRing;
    // Canvas units kept clear under the top edge, where the top bar and the feeds are: down to the kill
    // feed's lower edge (465 under the top), since the feed tells of the very knock-out that pops. The
    // screens grow it with the top of the screen on a wide window.
    float topReserve = 480.0f;

    // A knock-out: `line` goes to the feed, the pop names `victim` over `where` with the splash there;
    // with `shake` (the player's own knock-outs) the arena view shakes too.
    void ShowKnockOut(const std::string& line, const std::string& victim, const glm::vec3& where, bool shake);
    void ShowBanner(const std::string& text);
    // Madness's aura follows `player` while it is set; null takes it away.
    void FollowWithAura(engine::GameObject* player);
    // The ring's fill: the share of madness time left; below 0 hides it.
    void ShowTimeLeft(float share);

    // A menu over the match takes the feed, the pop, the banner and the shake away at once.
    void Clear();

    bool shaking() const { return mShakeLeft > 0.0f; }

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void EndShake();
    // `at` moved just enough that `part`, drawn at `scale`, is wholly on screen and under the top bar.
    glm::vec2 OnScreen(const engine::Component& part, const glm::vec2& at, float scale) const;
    // `at` moved off the player's own name plate: over it where there is room under the top bar, else
    // beside it, else under it; `half` is the half size of what stands there.
    glm::vec2 ClearOfPlayerPlate(const glm::vec2& at, const glm::vec2& half) const;

    ScreenLabelPlacement mPlace;
    engine::Ref<const NamePlateFit> mPlayerPlate;
    glm::vec3 mPopAt{0.0f};
    float mPopAge = kPopSeconds;
    float mFeedLeft = 0.0f;
    float mBannerLeft = 0.0f;
    float mShakeLeft = 0.0f;
    glm::vec4 mRestRect{0.0f, 0.0f, 1.0f, 1.0f};
    engine::Ref<engine::Camera> mShaken;
    engine::Ref<engine::GameObject> mAuraOn;
    float mAuraAge = 0.0f;
};

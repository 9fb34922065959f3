// screens/KnockOutFeed.cpp: the knock-out and madness feedback on the canvas.
#include "screens/KnockOutFeed.h"

#include <algorithm>
#include <cmath>

namespace {
// The pop rises this far (canvas units) over its life and grows from this share of its size.
constexpr float kPopRise = 140.0f;
constexpr float kPopStartScale = 0.7f;
// The splash ring widens to this many times its size while it fades.
constexpr float kSplashGrowth = 2.5f;
// The shake moves the arena view by at most this share of the screen; the view is drawn that much larger
// on every side, so no edge of the window ever shows through.
constexpr float kShakeAmount = 0.012f;
// The aura breathes at this period, in seconds.
constexpr float kAuraPeriod = 0.5f;
// Canvas units a pop keeps from the player's plate: the plate follows the player in the same late phase,
// so it may still move by a frame's worth after the pop is placed.
constexpr float kPlateGap = 24.0f;

void Show(engine::Component* part, bool shown) {
    if (part && part->gameObject().activeSelf() != shown) {
        part->gameObject().SetActive(shown);
    }
}
} // namespace

void KnockOutFeed::Start() {
    mPlace.Find(scene());
    // Room for a feed line of two long names, so that a knock-out in play writes them without allocating.
    if (feedLine) {
        feedLine->text.reserve(128);
    }
    if (pop) {
        pop->text.reserve(64);
    }
}

void KnockOutFeed::ShowKnockOut(const std::string& line, const std::string& victim, const glm::vec3& where,
                                bool shake) {
    if (feedLine) {
        feedLine->text = line;
    }
    if (feedPanel) {
        feedPanel->SetActive(true);
    }
    mFeedLeft = kFeedSeconds;
    if (pop) {
        pop->text.assign("KO\n").append(victim);
    }
    mPopAt = where;
    mPopAge = 0.0f;
    mPlace.Find(scene());
    if (!mPlayerPlate) {
        const engine::GameObject* player = scene().FindWithTag("player");
        const auto* carrier = player ? player->GetComponent<NamePlateCarrier>() : nullptr;
        const engine::GameObject* panel = carrier ? carrier->NamePlateObject() : nullptr;
        mPlayerPlate = panel ? panel->GetComponent<NamePlateFit>() : nullptr;
    }
    if (engine::Camera* camera = shake ? mPlace.mainCamera.Get() : nullptr) {
        if (!mShaken) {
            mRestRect = camera->rect;
        }
        mShaken = camera;
        mShakeLeft = kShakeSeconds;
    }
}

void KnockOutFeed::ShowBanner(const std::string& text) {
    if (banner) {
        banner->text = text;
        Show(banner.Get(), true);
    }
    mBannerLeft = kBannerSeconds;
}

void KnockOutFeed::FollowWithAura(engine::GameObject* player) {
    mAuraOn = player;
    mAuraAge = 0.0f;
    Show(aura.Get(), player != nullptr);
}

void KnockOutFeed::ShowTimeLeft(float share) {
    if (!timeLeftRing) {
        return;
    }
    Show(timeLeftRing.Get(), share >= 0.0f);
    timeLeftRing->fillAmount = std::clamp(share, 0.0f, 1.0f);
}

void KnockOutFeed::Clear() {
    mFeedLeft = 0.0f;
    mPopAge = kPopSeconds;
    mBannerLeft = 0.0f;
    if (feedPanel) {
        feedPanel->SetActive(false);
    }
    Show(banner.Get(), false);
    Show(pop.Get(), false);
    Show(splash.Get(), false);
    EndShake();
}

void KnockOutFeed::Update() {
    // The shaken view lives from this frame's late update through its drawing only: everything that runs
    // between (the match's scans and routines, which read the camera to tell what is on screen) sees the
    // view at rest.
    if (mShaken) {
        mShaken->rect = mRestRect;
    }
    const float dt = runtime().time.deltaTime();
    if (mFeedLeft > 0.0f) {
        mFeedLeft -= dt;
        if (mFeedLeft <= 0.0f && feedPanel) {
            feedPanel->SetActive(false);
        }
    }
    if (mBannerLeft > 0.0f) {
        mBannerLeft -= dt;
        if (mBannerLeft <= 0.0f) {
            Show(banner.Get(), false);
        }
    }
    if (mPopAge < kPopSeconds) {
        mPopAge += dt;
    }
    mAuraAge += dt;
    if (mShakeLeft > 0.0f) {
        mShakeLeft -= dt;
        if (mShakeLeft <= 0.0f) {
            EndShake();
        }
    }
}

// After the camera has followed this frame, so the pop and the aura sit on what is drawn.
void KnockOutFeed::LateUpdate() {
    const bool popping = mPopAge < kPopSeconds;
    glm::vec2 local{0.0f};
    float distance = 0.0f;
    const bool onScreen = popping && mPlace.Project(mPopAt, local, distance);
    const float t = std::clamp(mPopAge / kPopSeconds, 0.0f, 1.0f);
    if (pop) {
        Show(pop.Get(), onScreen);
        if (onScreen) {
            // Quick out, a hold, then a fade while it drifts up.
            const float grow = std::min(1.0f, kPopStartScale + t * 4.0f);
            const glm::vec2 over = OnScreen(*pop, glm::vec2(local.x, local.y + 200.0f + kPopRise * t), grow);
            const glm::vec2 at = ClearOfPlayerPlate(over, pop->rectTransform()->sizeDelta * 0.5f * grow);
            pop->transform().SetLocalPosition(glm::vec3(at, 0.0f));
            pop->transform().SetLocalScale(glm::vec3(grow));
            pop->color.a = t < 0.6f ? 1.0f : 1.0f - (t - 0.6f) / 0.4f;
        }
    }
    if (splash) {
        const bool splashing = onScreen && t < 0.7f;
        Show(splash.Get(), splashing);
        if (splashing) {
            const float s = t / 0.7f;
            splash->transform().SetLocalPosition(glm::vec3(local.x, local.y, 0.0f));
            splash->transform().SetLocalScale(glm::vec3(1.0f + (kSplashGrowth - 1.0f) * s, 0.45f + s, 1.0f));
            splash->color.a = 0.9f * (1.0f - s);
        }
    }
    if (aura && mAuraOn) {
        glm::vec2 at{0.0f};
        float away = 0.0f;
        const bool seen =
            mAuraOn->activeInHierarchy() && mPlace.Project(mAuraOn->transform().position(), at, away);
        Show(aura.Get(), seen);
        if (seen) {
            // Sized by distance and by the fighter's growth, so it hugs a big fighter far away too.
            const float size =
                std::clamp(mAuraOn->transform().localScale().x * 25.0f / std::max(away, 1.0f), 0.5f, 1.6f);
            const float breathe = 1.0f + 0.08f * std::sin(mAuraAge * 6.2831853f / kAuraPeriod);
            aura->transform().SetLocalPosition(glm::vec3(at.x, at.y, 0.0f));
            aura->transform().SetLocalScale(glm::vec3(size * breathe));
        }
    } else {
        Show(aura.Get(), false);
    }
    if (mShakeLeft > 0.0f && mShaken) {
        const float fade = mShakeLeft / kShakeSeconds;
        const float phase = mShakeLeft * 90.0f;
        const float dx = kShakeAmount * fade * std::sin(phase);
        const float dy = kShakeAmount * fade * std::cos(phase * 1.3f);
        mShaken->rect = {mRestRect.x - kShakeAmount + dx, mRestRect.y - kShakeAmount + dy,
                         mRestRect.z + 2.0f * kShakeAmount, mRestRect.w + 2.0f * kShakeAmount};
    }
}

glm::vec2 KnockOutFeed::OnScreen(const engine::Component& part, const glm::vec2& at, float scale) const {
    const auto* rect = part.gameObject().GetComponent<engine::RectTransform>();
    if (!rect || !mPlace.MainCanvas) {
        return at;
    }
    const engine::Rect canvas = mPlace.MainCanvas->rect();
    const glm::vec2 half = rect->sizeDelta * 0.5f * scale;
    const glm::vec2 low = canvas.min + half;
    const glm::vec2 high = canvas.max - half - glm::vec2(0.0f, topReserve);
    return glm::clamp(at, low, glm::max(low, high));
}

glm::vec2 KnockOutFeed::ClearOfPlayerPlate(const glm::vec2& at, const glm::vec2& half) const {
    const NamePlateFit* plate = mPlayerPlate.Get();
    if (!plate || !plate->onScreen || plate->covered || !mPlace.MainCanvas) {
        return at;
    }
    const glm::vec2 reach = half + plate->halfSize + glm::vec2(kPlateGap);
    const glm::vec2 gap = glm::abs(at - plate->center);
    if (gap.x >= reach.x || gap.y >= reach.y) {
        return at;
    }
    const engine::Rect canvas = mPlace.MainCanvas->rect();
    const float above = plate->center.y + reach.y;
    if (above + half.y <= canvas.max.y - topReserve) {
        return {at.x, above};
    }
    // Beside it, on the side with more room, where the window is wide enough: under it the pop would
    // hide the player's own fighter.
    const bool right = plate->center.x - canvas.min.x < canvas.max.x - plate->center.x;
    const float beside = plate->center.x + (right ? reach.x : -reach.x);
    if (beside - half.x >= canvas.min.x && beside + half.x <= canvas.max.x) {
        return {beside, at.y};
    }
    return {at.x, std::max(plate->center.y - reach.y, canvas.min.y + half.y)};
}

void KnockOutFeed::EndShake() {
    if (mShaken) {
        mShaken->rect = mRestRect;
    }
    mShaken = {};
    mShakeLeft = 0.0f;
}

void KnockOutFeed::Fields(engine::FieldWriter& out) const {
    out.Field("popAge", mPopAge);
    out.Field("feedLeft", mFeedLeft);
    out.Field("bannerLeft", mBannerLeft);
    out.Field("shakeLeft", mShakeLeft);
}

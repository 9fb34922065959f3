// services/RateStars.cpp: choosing stars and sending the rating on.
#include "services/RateStars.h"

#include "engine/log.h"
#include "engine/native_bridge.h"
#include "engine/prefs.h"
#include "engine/services.h"

#include "game/SavedProgress.h"
#include "services/AnalyticsControl.h"
#include "services/ServiceSettings.h"

namespace {

// Turns a tapped star count into a saved rating and one opened link. Select paints the stars,
// keeps the count in `selected` and unlocks the submit button that Start locked; OnSubmit saves
// and reports that count before it picks the link. A low count goes through FeedbackMailLink,
// whose texts pass MyEscapeURL, and a high one through ReviewUrl.
constexpr const char* kSubject = "Spritzel.io Review";
constexpr const char* kBodyStart = "My rate for this game: ";

// What a web form leaves as it is: letters, digits and -_.* (everything else is escaped).
bool Unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '*';
}

void OpenUrl(const std::string& url) {
    // With no current Services object the link is dropped silently; OnSubmit has saved the rating
    // by then.
    if (engine::Services* services = engine::Services::Current()) {
        services->urlOpener().OpenUrl(url);
    }
}

} // namespace

void RateStars::Start() {
    if (submitButton) {
        submitButton->interactable = false;
    }
    // The 0 is written only when the key is absent, so the 1 that OnSubmit stores survives a later
    // start.
    if (!engine::PlayerPrefs::HasKey(keys::kRate)) {
        engine::PlayerPrefs::SetInt(keys::kRate, 0);
    }
}

void RateStars::Select(int val) {
    for (size_t i = 0; i < images.size(); ++i) {
        if (engine::Image* star = images[i].Get()) {
            // With val 3, indices 0 to 2 get the filled sprite and the rest the empty one, so a
            // lower second choice also clears stars.
            star->sprite = static_cast<int>(i) < val ? fill : empty;
        }
    }
    selected = val;
    if (submitButton) {
        submitButton->interactable = true;
    }
}

void RateStars::OnSubmit() {
    engine::PlayerPrefs::SetInt(keys::kRate, 1);
    engine::PlayerPrefs::SetInt(keys::kRateStars, selected);
    AnalyticsControl::LogEvent("rated", {{"stars", int64_t{selected}}});
    if (thanks) {
        thanks->SetActive(true);
    }
    if (selected < kStoreStars) {
        OpenUrl(FeedbackMailLink(selected));
        return;
    }
    const std::string& url = ReviewUrl(engine::NativeBridge::Current().IsPhone());
    OpenUrl(url);
    engine::Log::Line("Rate link: ", url);
}

const std::string& RateStars::ReviewUrl(bool phone) {
    const ServiceSettings& settings = ServiceSettings::Current();
    return phone ? settings.storeReviewUrl : settings.desktopReviewUrl;
}

std::string RateStars::MyEscapeURL(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size() * 3);
    for (const char c : text) {
        // The unsigned byte keeps the high half below within 0 to 15; a negative char would index
        // before kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (Unreserved(byte)) {
            escaped += c;
        } else if (byte == ' ') {
            escaped += '+';
        } else {
            escaped += '%';
            // High four bits first: byte 0xE9 becomes %E9. A multi-byte UTF-8 character gets one
            // escape per byte.
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        }
    }
    // Mail programs read "+" literally in a mailto: link, so spaces become %20 there.
    std::string result;
    result.reserve(escaped.size() + 8);
    for (const char c : escaped) {
        // A plus sign in the text is already %2B here, so each + found stands for a space.
        if (c == '+') {
            result += "%20";
        } else {
            result += c;
        }
    }
    return result;
}

std::string RateStars::FeedbackMailLink(int stars) {
    return "mailto:" + ServiceSettings::Current().supportEmail + "?subject=" + MyEscapeURL(kSubject) +
           "&body=" + MyEscapeURL(kBodyStart + std::to_string(stars));
}

void RateStars::Fields(engine::FieldWriter& out) const {
    out.Field("selected", selected);
    out.Field("images", images);
    out.Field("empty", empty.name());
    out.Field("fill", fill.name());
    out.Field("submitButton", submitButton);
}

// services/RateStars.h: the star rating of the rating menu. Four stars or more send the player to the store's
// review page on a phone, or to the desktop review page; fewer open a feedback e-mail to the support
// address. The stars are kept ("rateStars"), sent as the analytics event "rated" and thanked for.
#pragma once

#include "engine/scene.h"
#include "engine/ui.h"

#include <string>
#include <string_view>
#include <vector>

class RateStars final : public engine::Component {
public:
    static constexpr int kStoreStars = 4;

    int selected = 0;
    std::vector<engine::Ref<engine::Image>> images; // the stars, in order
    engine::Sprite empty;
    engine::Sprite fill;
    engine::Ref<engine::Button> submitButton;
    // Shown once the rating is sent (on the screen the rating menu returns to).
    engine::Ref<engine::GameObject> thanks;

    // Bound by the scene to the star buttons, each with its number of stars.
    void Select(int val);
    // Bound by the scene to the submit button.
    void OnSubmit();

    // Web-form URL encoding (UTF-8, space as "+", reserved characters as %XX), then every "+" as "%20".
    static std::string MyEscapeURL(std::string_view text);
    // "mailto:" + the support address + "?subject=" + the subject + "&body=" + the body, both escaped.
    static std::string FeedbackMailLink(int stars);
    // The review page a rating of four stars or more opens: the store's on a phone, ours elsewhere.
    static const std::string& ReviewUrl(bool phone);

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
};

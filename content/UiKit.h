// content/UiKit.h: the game's screen look in one place: colours, type sizes and the few widget shapes
// every screen is made of (panels, cards, buttons, labels, pictures), on the 1080 × 1920 canvas.
//
// Placement: `anchor` is a point of the parent (0,0 bottom-left, 1,1 top-right) and the same point of the
// element (its pivot), so an element anchored at the top hangs from the top edge; `offset` moves it from
// there in canvas units, `size` is its size.
#pragma once

#include "engine/render.h"
#include "engine/scene.h"
#include "engine/ui.h"

#include <string>

namespace content::ui {

namespace colour {
inline const engine::Color kInk = engine::Rgb(0x1D2342); // text on light cards
inline const engine::Color kPaper = engine::Rgb(0xFFFFFF);
inline const engine::Color kCard = engine::Rgb(0xFFFFFF); // opaque: nothing behind a card shows through
inline const engine::Color kShade = engine::Rgb(0x0B1030, 0.55f); // dims the game behind a menu
inline const engine::Color kBar = engine::Rgb(0x1D2342, 0.72f);   // the in-play top bar
// The feeds' lines carry coloured names (a red "Lobby Full!", yellow names): a near-black, opaque plate
// keeps them readable whatever part of the arena is behind (red on it is near 5:1).
inline const engine::Color kFeed = engine::Rgb(0x0A0E24);
inline const engine::Color kPrimary = engine::Rgb(0x2ECC71);   // go: play, continue, next
inline const engine::Color kSecondary = engine::Rgb(0x3D8BFF); // choices
inline const engine::Color kWarning = engine::Rgb(0xFF9F1C);
inline const engine::Color kDanger = engine::Rgb(0xFF4D5A); // restart, lose
inline const engine::Color kGold = engine::Rgb(0xFFC93C);
inline const engine::Color kWater = engine::Rgb(0x36C5FF);
inline const engine::Color kSpeed = engine::Rgb(0xFF6B3D);
} // namespace colour

namespace size {
inline constexpr float kHuge = 220.0f; // the countdown
inline constexpr float kTitle = 96.0f;
inline constexpr float kHeading = 72.0f;
inline constexpr float kBody = 54.0f;
inline constexpr float kSmall = 42.0f;
inline constexpr float kButtonHeight = 170.0f;
} // namespace size

// The screen-space canvas every screen hangs from, tagged and named as given. It expands: the whole portrait
// reference is on screen in a window of any shape, and the spare room on the longer side goes to the edges
// (the corners' buttons move out with them, centred cards stay centred).
engine::GameObject& MakeCanvas(engine::Scene& scene, std::string name, int sortingOrder);

// A UI object placed in its parent.
engine::GameObject& Node(engine::GameObject& parent, std::string name, const glm::vec2& anchor,
                         const glm::vec2& size, const glm::vec2& offset = glm::vec2(0.0f));
// A full-parent object (containers, screens); `panel` marks it as a shown-or-hidden-whole panel.
engine::GameObject& Fill(engine::GameObject& parent, std::string name, bool panel = true);
// A panel with a background: a dimmed full screen, or a rounded card.
engine::GameObject& Shade(engine::GameObject& parent, std::string name,
                          const engine::Color& colour = colour::kShade);
engine::GameObject& Card(engine::GameObject& parent, std::string name, const glm::vec2& anchor,
                         const glm::vec2& size, const glm::vec2& offset = glm::vec2(0.0f),
                         const engine::Color& colour = colour::kCard);

engine::Text& Label(engine::GameObject& parent, std::string name, std::string text, float fontSize,
                    const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset = glm::vec2(0.0f),
                    const engine::Color& colour = colour::kPaper,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
engine::Image& Picture(engine::GameObject& parent, std::string name, const engine::Sprite& sprite,
                       const glm::vec2& anchor, const glm::vec2& size,
                       const glm::vec2& offset = glm::vec2(0.0f),
                       const engine::Color& colour = colour::kPaper);
// A rounded button with a bold caption (an empty caption makes an icon button).
engine::Button& MakeButton(engine::GameObject& parent, std::string name, std::string caption,
                           const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                           const engine::Color& colour);

// The same shapes placed by their centres: `offset` moves the element's centre from the anchor point.
namespace centred {
engine::GameObject& Node(engine::GameObject& parent, std::string name, const glm::vec2& anchor,
                         const glm::vec2& size, const glm::vec2& offset = glm::vec2(0.0f));
engine::GameObject& Card(engine::GameObject& parent, std::string name, const glm::vec2& anchor,
                         const glm::vec2& size, const glm::vec2& offset = glm::vec2(0.0f),
                         const engine::Color& colour = colour::kCard);
engine::Text& Label(engine::GameObject& parent, std::string name, std::string text, float fontSize,
                    const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset = glm::vec2(0.0f),
                    const engine::Color& colour = colour::kPaper,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
engine::Image& Picture(engine::GameObject& parent, std::string name, const engine::Sprite& sprite,
                       const glm::vec2& anchor, const glm::vec2& size,
                       const glm::vec2& offset = glm::vec2(0.0f),
                       const engine::Color& colour = colour::kPaper);
engine::Button& MakeButton(engine::GameObject& parent, std::string name, std::string caption,
                           const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                           const engine::Color& colour);
} // namespace centred

} // namespace content::ui

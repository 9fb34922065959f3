// content/Icons.cpp: icon drawings. Each draws inside its rectangle, tinted by the image's colour.
#include "content/Icons.h"

#include <array>
#include <cmath>
#include <numbers>

namespace content::icons {

namespace {

using engine::Color;
using engine::Painter;
using engine::Rect;

// Draws small icons from circles, rectangles and polygons. Each icon function keeps one static
// sprite, created on its first call, and returns it by value; the sprite's callback does the
// drawing whenever it is painted. Shapes are laid out in a 0..1 box with y up: Fit maps polygon
// corners, At single points and Side lengths, all by the rectangle's shorter side, so icons stay
// centred and undistorted in any rectangle. Parts overlap on purpose to hide seams, and details
// come last because later shapes cover earlier ones.
constexpr float kPi = std::numbers::pi_v<float>;

// Points given in a 0..1 box (y up), mapped into the rectangle's largest centred square. The points come
// back by value on the caller's stack: icons draw every frame, and must not allocate to do it.
template <size_t N>
std::array<glm::vec2, N> Fit(const Rect& rect, const glm::vec2 (&points)[N]) {
    // In a 100 by 60 rectangle the square is 60 wide and starts 20 from the left, so the point
    // (0.5, 0.95) lands at (50, 57).
    const float side = std::min(rect.width(), rect.height());
    const glm::vec2 origin = rect.center() - glm::vec2(side * 0.5f);
    std::array<glm::vec2, N> mapped;
    for (size_t i = 0; i < N; ++i) {
        mapped[i] = origin + points[i] * side;
    }
    return mapped;
}

// Must map as Fit does, since icons mix both: here from the centre outwards, there from the
// square's corner.
glm::vec2 At(const Rect& rect, float x, float y) {
    const float side = std::min(rect.width(), rect.height());
    return rect.center() + glm::vec2(x - 0.5f, y - 0.5f) * side;
}

float Side(const Rect& rect) {
    return std::min(rect.width(), rect.height());
}

Color Darker(const Color& c, float amount) {
    return Color(glm::vec3(c) * (1.0f - amount), c.a);
}

engine::Sprite Make(const char* name, engine::SpriteDraw draw) {
    return engine::Sprite(name, std::move(draw));
}

} // namespace

engine::Sprite Drop() {
    static const engine::Sprite sprite = Make("icon.drop", [](Painter& p, const Rect& r, const Color& tint) {
        p.FillCircle(At(r, 0.5f, 0.36f), Side(r) * 0.28f, tint);
        // The base corners at 0.25 and 0.75 lie just inside the circle, which is about 0.27 wide
        // to each side at that height, so the tip grows out of it without a step.
        p.FillPolygon(Fit(r, {{0.5f, 0.95f}, {0.25f, 0.42f}, {0.75f, 0.42f}}), tint);
        // The highlight stays white under any tint and takes only its alpha, so it fades with the
        // drop.
        p.FillCircle(At(r, 0.4f, 0.34f), Side(r) * 0.08f, Color(1, 1, 1, 0.7f * tint.a));
    });
    return sprite;
}

engine::Sprite Bolt() {
    static const engine::Sprite sprite = Make("icon.bolt", [](Painter& p, const Rect& r, const Color& tint) {
        // The zigzag outline is not convex, so it is split into triangles: two large ones for the
        // halves and two thin ones that share the edge from (0.48, 0.45) to (0.52, 0.55) and fill
        // the middle.
        p.FillPolygon(Fit(r, {{0.62f, 0.97f}, {0.22f, 0.45f}, {0.48f, 0.45f}}), tint);
        p.FillPolygon(Fit(r, {{0.48f, 0.45f}, {0.22f, 0.45f}, {0.52f, 0.55f}}), tint);
        p.FillPolygon(Fit(r, {{0.38f, 0.03f}, {0.52f, 0.55f}, {0.78f, 0.55f}}), tint);
        p.FillPolygon(Fit(r, {{0.52f, 0.55f}, {0.48f, 0.45f}, {0.78f, 0.55f}}), tint);
    });
    return sprite;
}

engine::Sprite Skull() {
    static const engine::Sprite sprite = Make("icon.skull", [](Painter& p, const Rect& r, const Color& tint) {
        p.FillCircle(At(r, 0.5f, 0.58f), Side(r) * 0.34f, tint);
        // The jaw reaches up to 0.35 and the head down to 0.24, so they join without a gap.
        p.FillRoundedRect(Rect::FromCenter(At(r, 0.5f, 0.24f), glm::vec2(Side(r) * 0.36f, Side(r) * 0.22f)),
                          Side(r) * 0.05f, tint);
        // Eyes and nose are painted over the skull in a dark shade of the tint, not cut out, so
        // the background does not show through them.
        const Color hole = Darker(tint, 0.85f);
        p.FillCircle(At(r, 0.37f, 0.55f), Side(r) * 0.09f, hole);
        p.FillCircle(At(r, 0.63f, 0.55f), Side(r) * 0.09f, hole);
        p.FillPolygon(Fit(r, {{0.5f, 0.42f}, {0.45f, 0.34f}, {0.55f, 0.34f}}), hole);
    });
    return sprite;
}

engine::Sprite Clock() {
    static const engine::Sprite sprite = Make("icon.clock", [](Painter& p, const Rect& r, const Color& tint) {
        p.StrokeCircle(r.center(), Side(r) * 0.4f, Side(r) * 0.1f, tint);
        // One open line through the centre makes both hands, with the middle point as their joint.
        const std::array<glm::vec2, 3> hands = {At(r, 0.5f, 0.75f), At(r, 0.5f, 0.5f), At(r, 0.68f, 0.42f)};
        p.StrokePolyline(hands, false, Side(r) * 0.09f, tint);
    });
    return sprite;
}

engine::Sprite Heart() {
    static const engine::Sprite sprite = Make("icon.heart", [](Painter& p, const Rect& r, const Color& tint) {
        p.FillCircle(At(r, 0.32f, 0.62f), Side(r) * 0.22f, tint);
        p.FillCircle(At(r, 0.68f, 0.62f), Side(r) * 0.22f, tint);
        // The top edge at 0.58 runs through both circles, which overlap between 0.46 and 0.54, so
        // no hole is left in the middle.
        p.FillPolygon(Fit(r, {{0.5f, 0.1f}, {0.1f, 0.58f}, {0.9f, 0.58f}}), tint);
    });
    return sprite;
}

engine::Sprite Hand() {
    static const engine::Sprite sprite = Make("icon.hand", [](Painter& p, const Rect& r, const Color& tint) {
        p.FillRoundedRect(Rect::FromCenter(At(r, 0.45f, 0.72f), glm::vec2(Side(r) * 0.16f, Side(r) * 0.46f)),
                          Side(r) * 0.08f, tint);
        // The palm's top at 0.61 covers the finger's lower end at 0.49, which hides its rounded
        // corners.
        p.FillRoundedRect(Rect::FromCenter(At(r, 0.56f, 0.36f), glm::vec2(Side(r) * 0.5f, Side(r) * 0.5f)),
                          Side(r) * 0.16f, tint);
        // The tap ring around the fingertip has 60 percent of the tint's alpha, to stay fainter
        // than the hand.
        p.StrokeCircle(At(r, 0.45f, 0.92f), Side(r) * 0.12f, Side(r) * 0.035f,
                       Color(glm::vec3(tint), 0.6f * tint.a));
    });
    return sprite;
}

engine::Sprite Crown() {
    static const engine::Sprite sprite = Make("icon.crown", [](Painter& p, const Rect& r, const Color& tint) {
        // Three spikes on a band, each convex, so any polygon filler draws them right.
        p.FillPolygon(Fit(r, {{0.1f, 0.3f}, {0.42f, 0.3f}, {0.05f, 0.75f}}), tint);
        p.FillPolygon(Fit(r, {{0.3f, 0.3f}, {0.7f, 0.3f}, {0.5f, 0.85f}}), tint);
        p.FillPolygon(Fit(r, {{0.58f, 0.3f}, {0.9f, 0.3f}, {0.95f, 0.75f}}), tint);
        // Reaches 0.02 above the foot of the spikes at 0.3, which ties them together without a
        // seam.
        p.FillRect(Rect{At(r, 0.1f, 0.12f), At(r, 0.9f, 0.32f)}, tint);
        for (const float x : {0.05f, 0.5f, 0.95f}) {
            // The middle ball sits higher because its spike ends at 0.85 and the outer ones at
            // 0.75. The exact comparison holds because x comes from the same literal.
            p.FillCircle(At(r, x, x == 0.5f ? 0.88f : 0.78f), Side(r) * 0.06f, tint);
        }
    });
    return sprite;
}

engine::Sprite Pause() {
    static const engine::Sprite sprite = Make("icon.pause", [](Painter& p, const Rect& r, const Color& tint) {
        p.FillRoundedRect(Rect{At(r, 0.25f, 0.18f), At(r, 0.42f, 0.82f)}, Side(r) * 0.04f, tint);
        p.FillRoundedRect(Rect{At(r, 0.58f, 0.18f), At(r, 0.75f, 0.82f)}, Side(r) * 0.04f, tint);
    });
    return sprite;
}

engine::Sprite Play() {
    static const engine::Sprite sprite = Make("icon.play", [](Painter& p, const Rect& r, const Color& tint) {
        p.FillPolygon(Fit(r, {{0.28f, 0.15f}, {0.85f, 0.5f}, {0.28f, 0.85f}}), tint);
    });
    return sprite;
}

engine::Sprite Home() {
    static const engine::Sprite sprite = Make("icon.home", [](Painter& p, const Rect& r, const Color& tint) {
        p.FillPolygon(Fit(r, {{0.5f, 0.9f}, {0.08f, 0.5f}, {0.92f, 0.5f}}), tint);
        // The walls run up to 0.52, slightly into the roof whose edge is at 0.5, so no line shows
        // between them.
        p.FillRect(Rect{At(r, 0.2f, 0.12f), At(r, 0.8f, 0.52f)}, tint);
        p.FillRect(Rect{At(r, 0.42f, 0.12f), At(r, 0.58f, 0.34f)}, Darker(tint, 0.6f));
    });
    return sprite;
}

engine::Sprite Restart() {
    static const engine::Sprite sprite =
        Make("icon.restart", [](Painter& p, const Rect& r, const Color& tint) {
            std::array<glm::vec2, 21> arc;
            for (size_t i = 0; i < arc.size(); ++i) {
                // Twenty steps between 21 points, from 63 degrees at the upper right anticlockwise
                // to 342 degrees, which leaves a gap of 81 degrees in the circle.
                const float a = kPi * (0.35f + 1.55f * static_cast<float>(i) / 20.0f);
                arc[i] = r.center() + glm::vec2(std::cos(a), std::sin(a)) * (Side(r) * 0.32f);
            }
            p.StrokePolyline(arc, false, Side(r) * 0.1f, tint);
            // The arrowhead sits on the arc's first point, so changing the starting angle above
            // moves it, but its fixed corners would also have to be turned to fit.
            const glm::vec2 tip = arc.front();
            p.FillPolygon(std::array<glm::vec2, 3>{tip + glm::vec2(-Side(r) * 0.16f, Side(r) * 0.02f),
                                                   tip + glm::vec2(Side(r) * 0.12f, Side(r) * 0.14f),
                                                   tip + glm::vec2(Side(r) * 0.1f, -Side(r) * 0.16f)},
                          tint);
        });
    return sprite;
}

engine::Sprite Flame() {
    static const engine::Sprite sprite = Make("icon.flame", [](Painter& p, const Rect& r, const Color& tint) {
        p.FillCircle(At(r, 0.5f, 0.34f), Side(r) * 0.3f, tint);
        p.FillPolygon(Fit(r, {{0.5f, 0.98f}, {0.22f, 0.4f}, {0.78f, 0.4f}}), tint);
        p.FillPolygon(Fit(r, {{0.72f, 0.8f}, {0.6f, 0.45f}, {0.8f, 0.45f}}), tint);
        // The core keeps its pale yellow under any tint and follows only the alpha.
        p.FillCircle(At(r, 0.5f, 0.3f), Side(r) * 0.16f, Color(1.0f, 0.95f, 0.6f, tint.a));
    });
    return sprite;
}

engine::Sprite StarToPick() {
    static const engine::Sprite sprite =
        Make("icon.starToPick", [](Painter& p, const Rect& r, const Color& tint) {
            const float rim = Side(r) * 0.07f;
            // Drawing the outline in by half the rim's width leaves room for the part of the
            // stroke that falls outside it.
            const auto points = StarPoints(r, 0.45f, rim * 0.5f);
            // Fill and rim colours are multiplied by the tint, so a white tint shows them as
            // written and a darker one dims both.
            p.FillPolygon(points, Color(1.0f, 0.99f, 0.95f, 1.0f) * tint);
            p.StrokePolyline(points, true, rim, Color(0.93f, 0.66f, 0.05f, 1.0f) * tint);
        });
    return sprite;
}

engine::Sprite Star() {
    static const engine::Sprite sprite = Make("icon.star", [](Painter& p, const Rect& r, const Color& tint) {
        // Its outer points sit on a circle, which leaves more of the star above the middle than below.
        const glm::vec2 lower(0.0f, Side(r) * 0.025f);
        p.FillPolygon(StarPoints(Rect{r.min - lower, r.max - lower}, 0.45f), tint);
    });
    return sprite;
}

// Goes anticlockwise from the top in steps of 36 degrees, with outer tips at even indices and
// notches at odd ones. `inner` is a share of the outer radius, so the inset shortens both: a side
// of 100 with inner 0.45 and no inset gives 50 and 22.5. The inset must stay below half the side,
// or the radius turns negative.
std::array<glm::vec2, 10> StarPoints(const Rect& r, float inner, float inset) {
    const float outer = Side(r) * 0.5f - inset;
    std::array<glm::vec2, 10> points;
    for (size_t i = 0; i < points.size(); ++i) {
        const float a = kPi * 0.5f + kPi * static_cast<float>(i) / 5.0f;
        const float radius = i % 2 == 0 ? outer : outer * inner;
        points[i] = r.center() + glm::vec2(std::cos(a), std::sin(a)) * radius;
    }
    return points;
}

} // namespace content::icons

// content/MedalArt.cpp: the seven rank medals, Bronze to Challenge, each grander than the one before.
//
// A medal hangs from a two-tailed ribbon; its body goes from a plain bronze disc to a crowned, winged
// ruby star. Metal is shaded by stacking a dark rim, the base and a light crescent toward the top-left,
// which keeps the look at 120 pixels as at 520.
#include "content/CharacterArt.h"
#include "content/CharacterArtDrawing.h"

#include <array>
#include <cmath>

namespace content {

namespace {

using art::Ellipse;
using art::Poly;
using engine::Color;
using engine::Rect;
using engine::Rgb;

// Seven table entries become sprites whose callbacks paint a medal afresh each time they are
// drawn, so a medal follows the size and tint of its rectangle. DrawMedal fits a square Canvas
// into that rectangle and picks a recipe by body shape. The recipes call the helpers below from
// back to front, since later shapes simply cover earlier ones. Positions and sizes are fractions
// of the square until Canvas turns them into painter units, and every colour passes through its
// tint. The only lasting state is the sprite list, built on first use.
constexpr float kPi = 3.14159265f;
constexpr float kTau = 6.2831853f;

struct Metal {
    uint32_t dark;
    uint32_t base;
    uint32_t light;
};

// Selects the recipe in DrawMedal. The switch there has no default, so a value without a case
// would draw nothing.
enum class Body : uint8_t { Disc, Scalloped, Sunburst, Octagon, Shield, Gem, Crest };

struct MedalDef {
    const char* name;
    Metal metal;
    uint32_t ribbon;
    uint32_t ribbonStripe;
    Body body;
    // Only the Shield, Gem and Crest recipes read this, and they do not test for 0, so an entry
    // with one of those bodies needs a stone.
    uint32_t jewel; // the stone of the jewelled medals (0: none)
};

constexpr Metal kBronze{0x8C5523, 0xCD7F32, 0xF0B27A};
constexpr Metal kSilver{0x7E8796, 0xC3CAD6, 0xF4F7FB};
constexpr Metal kGold{0xB87A0E, 0xFFC93C, 0xFFF0A8};
constexpr Metal kPlatin{0x7D93A8, 0xD6E4F0, 0xFFFFFF};

// The order here is the order of the sprites. The array's size must match the entries: a larger
// one would leave an entry with a null name, which the string building in MedalSprites cannot
// take.
constexpr std::array<MedalDef, 7> kMedals = {{
    {"Bronze", kBronze, 0x2F6FD6, 0x9CC3FF, Body::Disc, 0},
    {"Silver", kSilver, 0xE0413A, 0xFFFFFF, Body::Scalloped, 0},
    {"Gold", kGold, 0x1F4FB8, 0xFFC93C, Body::Sunburst, 0},
    {"Platin", kPlatin, 0x17A89A, 0xE4FFF9, Body::Octagon, 0},
    {"Sapphire", kSilver, 0x1C2F8F, 0x5F8BFF, Body::Shield, 0x2F6BFF},
    {"Diamond", kGold, 0x7B3FE4, 0xD8C4FF, Body::Gem, 0x9FF3FF},
    {"Challenge", kGold, 0xC8102E, 0xFFC93C, Body::Crest, 0xFF2E63},
}};

// Draws in the medal's square, with shapes given in fractions of it (y up).
struct Canvas {
    engine::Painter& painter;
    glm::vec2 origin;
    float side;
    Color tint;

    // Positions add the origin, while lengths in L only scale; a radius passed through P would be
    // shifted by the medal's place on the screen.
    glm::vec2 P(float x, float y) const { return origin + glm::vec2(x, y) * side; }
    float L(float fraction) const { return fraction * side; }
    // The one place where the tint is applied. Direct calls to the painter must take their colour
    // from here as well, or that part would ignore the tint.
    Color Ink(uint32_t rgb, float alpha = 1.0f) const { return art::Tinted(Rgb(rgb, alpha), tint); }
    void Shape(const Poly& shape, uint32_t rgb, float alpha = 1.0f) const {
        art::Fill(painter, shape, Ink(rgb, alpha));
    }
    void Disc(float x, float y, float r, uint32_t rgb, float alpha = 1.0f) const {
        painter.FillCircle(P(x, y), L(r), Ink(rgb, alpha));
    }
    void Star(float x, float y, float r, uint32_t rgb, int points = 5, float inner = 0.45f,
              float rotation = kPi * 0.5f) const {
        art::FillStar(painter, P(x, y), L(r), L(r) * inner, points, rotation, Ink(rgb));
    }
    void Tri(glm::vec2 a, glm::vec2 b, glm::vec2 c, uint32_t rgb) const {
        Poly t;
        t.Add(P(a.x, a.y));
        t.Add(P(b.x, b.y));
        t.Add(P(c.x, c.y));
        Shape(t, rgb);
    }
};

// The centre of the medal's body.
constexpr glm::vec2 kCenter{0.5f, 0.42f};

// On the first pass the tail runs from 0.58–0.80 at the top edge to 0.40–0.68 at the bottom, so it
// crosses the middle; the second pass mirrors it.
void Ribbon(const Canvas& c, const MedalDef& m) {
    // Two tails from the top edge crossing down to the medal, the back one darker.
    for (const float side : {1.0f, -1.0f}) {
        Poly tail;
        tail.Add(c.P(0.5f + side * 0.3f, 0.99f));
        tail.Add(c.P(0.5f + side * 0.08f, 0.99f));
        tail.Add(c.P(0.5f - side * 0.1f, 0.58f));
        tail.Add(c.P(0.5f - side * 0.02f + side * 0.2f, 0.58f));
        c.Shape(tail, m.ribbon);
        // The second tail lies over the first, and the thin black veil keeps the two apart where
        // they cross. The stripe is drawn after the veil and keeps its full colour.
        if (side < 0.0f) {
            c.Shape(tail, 0x000000, 0.22f);
        }
        Poly stripe;
        stripe.Add(c.P(0.5f + side * 0.21f, 0.99f));
        stripe.Add(c.P(0.5f + side * 0.16f, 0.99f));
        stripe.Add(c.P(0.5f - side * 0.025f + side * 0.07f, 0.58f));
        stripe.Add(c.P(0.5f - side * 0.025f + side * 0.12f, 0.58f));
        c.Shape(stripe, m.ribbonStripe);
    }
    // The clasp.
    c.painter.FillRoundedRect({c.P(0.4f, 0.6f), c.P(0.6f, 0.68f)}, c.L(0.02f), c.Ink(m.metal.dark));
    c.painter.FillRoundedRect({c.P(0.41f, 0.615f), c.P(0.59f, 0.665f)}, c.L(0.015f), c.Ink(m.metal.base));
}

// Dark rim, base, and a light crescent at the top-left: a bevelled disc.
void MetalDisc(const Canvas& c, float r, const Metal& metal) {
    c.Disc(kCenter.x, kCenter.y, r, metal.dark);
    c.Disc(kCenter.x, kCenter.y, r * 0.9f, metal.base);
    const Poly light =
        Ellipse(c.P(kCenter.x - r * 0.12f, kCenter.y + r * 0.12f), glm::vec2(c.L(r * 0.72f)), 40);
    const Poly face = Ellipse(c.P(kCenter.x, kCenter.y), glm::vec2(c.L(r * 0.9f)), 40);
    // The light ellipse reaches about 0.89r toward the top-left (0.72r plus a shift of 0.17r),
    // just inside the 0.9r face. Clipping holds it there even if these numbers change.
    c.Shape(art::ClipConvex(light, face), metal.light, 0.55f);
    // Covers the middle of the light ellipse so that only a crescent is left. At the bottom-right
    // the ellipse reaches just 0.55r, which this disc hides completely.
    c.Disc(kCenter.x, kCenter.y, r * 0.68f, metal.base);
    c.painter.StrokeCircle(c.P(kCenter.x, kCenter.y), c.L(r * 0.68f), c.L(r * 0.04f),
                           c.Ink(metal.dark, 0.7f));
}

// The relief comes from three stars: a dark one shifted down and right as the shadow, the light
// one in place, and a smaller base-coloured one on top that leaves a light edge.
void BevelStar(const Canvas& c, float x, float y, float r, const Metal& metal, int points = 5) {
    c.Star(x + r * 0.06f, y - r * 0.08f, r, metal.dark, points);
    c.Star(x, y, r, metal.light, points);
    c.Star(x + r * 0.04f, y - r * 0.04f, r * 0.62f, metal.base, points);
}

// A wreath of leaves along both sides of the body.
void Laurel(const Canvas& c, float r, uint32_t leaf, uint32_t shade) {
    for (const float side : {-1.0f, 1.0f}) {
        // From the bottom up the side, each leaf along the circle.
        for (int i = 0; i < 6; ++i) {
            // Angles run from about 256 degrees, near the bottom, to about 157 degrees, a little
            // above the middle of the left side. Negating the cosine for the right side mirrors
            // the position.
            const float a = kPi * (1.42f - 0.11f * static_cast<float>(i));
            const glm::vec2 at = kCenter + glm::vec2(side * -std::cos(a), std::sin(a)) * r;
            // The leaf follows the circle's tangent. The right side uses 180 degrees minus the
            // left tilt, and the extra 0.6 changes sign with the side, so both halves are exact
            // mirror images.
            const float tilt = side < 0.0f ? a - kPi * 0.5f : kPi * 1.5f - a;
            c.Shape(art::TiltedEllipse(c.P(at.x, at.y), {c.L(0.055f), c.L(0.025f)}, tilt + side * 0.6f),
                    shade);
            c.Shape(
                art::TiltedEllipse(c.P(at.x, at.y + 0.005f), {c.L(0.045f), c.L(0.018f)}, tilt + side * 0.6f),
                leaf);
        }
    }
}

// Feathered wings fanning out and up behind the body.
void Wings(const Canvas& c, float reach, const Metal& metal) {
    for (const float side : {-1.0f, 1.0f}) {
        const glm::vec2 root = kCenter + glm::vec2(side * 0.16f, 0.0f);
        // Goes from the steepest feather (56 degrees, 0.58 of the reach) down to the lowest (-10
        // degrees, full reach), so each longer feather overlaps the shorter one above it.
        for (int i = 3; i >= 0; --i) {
            const float angle = glm::radians(-10.0f + 22.0f * static_cast<float>(i));
            const glm::vec2 dir(side * std::cos(angle), std::sin(angle));
            const float length = reach * (1.0f - 0.14f * static_cast<float>(i));
            const glm::vec2 at = root + dir * (length * 0.55f);
            const float tilt = std::atan2(dir.y, dir.x);
            const uint32_t tone = i % 2 == 0 ? metal.light : metal.base;
            c.Shape(art::TiltedEllipse(c.P(at.x, at.y), {c.L(length * 0.5f + 0.012f), c.L(0.052f)}, tilt),
                    metal.dark);
            c.Shape(art::TiltedEllipse(c.P(at.x, at.y), {c.L(length * 0.5f), c.L(0.04f)}, tilt), tone);
        }
    }
}

void Rays(const Canvas& c, float inner, float outer, int count, uint32_t rgb) {
    for (int i = 0; i < count; ++i) {
        const float a = kTau * static_cast<float>(i) / static_cast<float>(count);
        // Half the angle of a ray's base. Rays stand 2 pi / count apart, so each base fills 55% of
        // its step: with 16 rays, about 12.4 of 22.5 degrees.
        const float w = kPi / static_cast<float>(count) * 0.55f;
        c.Tri(kCenter + inner * glm::vec2(std::cos(a - w), std::sin(a - w)),
              kCenter + outer * glm::vec2(std::cos(a), std::sin(a)),
              kCenter + inner * glm::vec2(std::cos(a + w), std::sin(a + w)), rgb);
    }
}

// A faceted stone: a table on top, a pointed pavilion below, light and dark facets.
void Jewel(const Canvas& c, float x, float y, float w, float h, uint32_t stone) {
    const Color base = Rgb(stone);
    const uint32_t light = 0xFFFFFF;
    const uint32_t dark = art::ToRgb(art::Darker(base, 0.35f));
    const uint32_t mid = art::ToRgb(art::Lighter(base, 0.25f));
    const glm::vec2 tl(x - w * 0.5f, y + h * 0.15f);
    const glm::vec2 tr(x + w * 0.5f, y + h * 0.15f);
    const glm::vec2 ctl(x - w * 0.3f, y + h * 0.5f);
    const glm::vec2 ctr(x + w * 0.3f, y + h * 0.5f);
    const glm::vec2 bottom(x, y - h * 0.5f);
    Poly crown;
    crown.Add(c.P(tl.x, tl.y));
    crown.Add(c.P(tr.x, tr.y));
    crown.Add(c.P(ctr.x, ctr.y));
    crown.Add(c.P(ctl.x, ctl.y));
    c.Shape(crown, mid);
    c.Tri(tl, tr, bottom, stone);
    c.Tri(tl, {x - w * 0.1f, tl.y}, bottom, mid);
    c.Tri({x + w * 0.15f, tr.y}, tr, bottom, dark);
    Poly table;
    table.Add(c.P(x - w * 0.16f, y + h * 0.48f));
    table.Add(c.P(x + w * 0.16f, y + h * 0.48f));
    table.Add(c.P(x + w * 0.24f, y + h * 0.17f));
    table.Add(c.P(x - w * 0.24f, y + h * 0.17f));
    c.Shape(table, light, 0.55f);
    c.Star(x - w * 0.18f, y + h * 0.32f, w * 0.12f, 0xFFFFFF, 4, 0.3f);
}

void Crown(const Canvas& c, float y, float width, const Metal& metal) {
    const float half = width * 0.5f;
    // With a width of 0.3 the points stand at x = 0.35, 0.5 and 0.65, the middle one taller. The
    // band is drawn afterwards to cover their lower edges.
    for (int i = 0; i < 3; ++i) {
        const float x = 0.5f - half + half * static_cast<float>(i);
        const float tip = i == 1 ? 0.12f : 0.09f;
        c.Tri({x - half * 0.55f, y}, {x + half * 0.55f, y}, {x, y + tip}, metal.base);
        c.Disc(x, y + tip + 0.012f, 0.018f, metal.light);
    }
    c.painter.FillRoundedRect({c.P(0.5f - half, y - 0.05f), c.P(0.5f + half, y + 0.01f)}, c.L(0.01f),
                              c.Ink(metal.dark));
    c.painter.FillRoundedRect({c.P(0.5f - half + 0.01f, y - 0.04f), c.P(0.5f + half - 0.01f, y)}, c.L(0.008f),
                              c.Ink(metal.base));
    c.Disc(0.5f, y - 0.02f, 0.016f, 0xFF2E63);
}

void DrawMedal(engine::Painter& painter, const Rect& rect, const Color& tint, const MedalDef& m) {
    // The shorter side sets the square, which is then centred: in a 200 by 120 rectangle the medal
    // is 120 wide with 40 free on the left and right.
    const float side = std::min(rect.width(), rect.height());
    const Canvas c{painter, rect.center() - glm::vec2(side * 0.5f), side, tint};
    const Metal& metal = m.metal;
    switch (m.body) {
    case Body::Disc:
        Ribbon(c, m);
        MetalDisc(c, 0.34f, metal);
        BevelStar(c, kCenter.x, kCenter.y, 0.17f, metal);
        break;
    case Body::Scalloped:
        Ribbon(c, m);
        // The bumps reach 0.345 from the centre and the disc drawn next has radius 0.31, so only
        // their outer 0.035 shows as the scalloped edge.
        for (int i = 0; i < 16; ++i) {
            const float a = kTau * static_cast<float>(i) / 16.0f;
            c.Disc(kCenter.x + 0.3f * std::cos(a), kCenter.y + 0.3f * std::sin(a), 0.045f, metal.dark);
        }
        MetalDisc(c, 0.31f, metal);
        Laurel(c, 0.2f, 0x3BB273, 0x1E7A48);
        BevelStar(c, kCenter.x, kCenter.y + 0.01f, 0.13f, metal);
        break;
    case Body::Sunburst:
        // The rays start at 0.2, under the disc of radius 0.29, so their flat bases stay hidden.
        // The shorter light set leaves dark tips showing.
        Rays(c, 0.2f, 0.4f, 16, metal.dark);
        Rays(c, 0.2f, 0.37f, 16, metal.light);
        Ribbon(c, m);
        MetalDisc(c, 0.29f, metal);
        Laurel(c, 0.19f, 0x3BB273, 0x1E7A48);
        BevelStar(c, kCenter.x, kCenter.y + 0.01f, 0.13f, metal);
        break;
    case Body::Octagon: {
        Wings(c, 0.31f, metal);
        Ribbon(c, m);
        const auto octagon = [&](float r) {
            return art::Regular(c.P(kCenter.x, kCenter.y), c.L(r), 8, kPi / 8.0f);
        };
        c.Shape(octagon(0.37f), metal.dark);
        c.Shape(octagon(0.335f), metal.base);
        c.Shape(art::ClipConvex(Ellipse(c.P(kCenter.x - 0.04f, kCenter.y + 0.05f), glm::vec2(c.L(0.24f)), 32),
                                octagon(0.335f)),
                metal.light, 0.6f);
        // Covers the middle of the highlight, leaving it only on the metal border around the blue
        // field.
        c.Shape(octagon(0.24f), metal.dark);
        c.Shape(octagon(0.225f), 0x4FC3E8);
        BevelStar(c, kCenter.x, kCenter.y, 0.17f, metal);
        break;
    }
    case Body::Shield: {
        Wings(c, 0.3f, metal);
        Ribbon(c, m);
        // A shield: a rounded top and a point below, made of a rectangle and a triangle.
        const auto shield = [&](float grow, uint32_t rgb) {
            c.painter.FillRoundedRect(
                {c.P(0.5f - 0.24f - grow, 0.36f), c.P(0.5f + 0.24f + grow, 0.69f + grow)}, c.L(0.08f),
                c.Ink(rgb));
            c.Tri({0.5f - 0.24f - grow, 0.4f}, {0.5f + 0.24f + grow, 0.4f}, {0.5f, 0.08f - grow * 1.5f}, rgb);
        };
        shield(0.025f, metal.dark);
        shield(0.0f, metal.base);
        c.Tri({0.3f, 0.65f}, {0.5f, 0.65f}, {0.5f, 0.15f}, metal.light);
        Jewel(c, 0.5f, 0.42f, 0.3f, 0.36f, m.jewel);
        break;
    }
    case Body::Gem:
        Rays(c, 0.18f, 0.41f, 12, 0xFFFFFF);
        Rays(c, 0.16f, 0.36f, 12, 0xD8F8FF);
        Ribbon(c, m);
        MetalDisc(c, 0.27f, metal);
        // The wreath's radius of 0.31 lies outside the 0.27 disc, so the leaves frame the body and
        // leave its face to the stone.
        Laurel(c, 0.31f, 0x3BB273, 0x1E7A48);
        Jewel(c, 0.5f, 0.41f, 0.34f, 0.34f, m.jewel);
        break;
    case Body::Crest:
        Rays(c, 0.2f, 0.41f, 20, 0xFF9F1C);
        Rays(c, 0.2f, 0.37f, 20, 0xFFE066);
        Wings(c, 0.3f, metal);
        Ribbon(c, m);
        c.Star(kCenter.x, kCenter.y - 0.01f, 0.34f, metal.dark, 5, 0.5f);
        c.Star(kCenter.x, kCenter.y, 0.32f, metal.base, 5, 0.5f);
        c.Star(kCenter.x - 0.01f, kCenter.y + 0.01f, 0.22f, metal.light, 5, 0.5f);
        c.Disc(kCenter.x, kCenter.y, 0.15f, metal.dark);
        c.Disc(kCenter.x, kCenter.y, 0.135f, 0x8E1B3D);
        Jewel(c, 0.5f, 0.4f, 0.2f, 0.22f, m.jewel);
        Crown(c, 0.72f, 0.3f, metal);
        break;
    }
}

} // namespace

// The list is built once, on the first call, and later calls return the same vector, so references
// to it stay valid until static objects are destroyed at exit.
const std::vector<engine::Sprite>& MedalSprites() {
    static const std::vector<engine::Sprite> medals = [] {
        std::vector<engine::Sprite> all;
        all.reserve(kMedals.size());
        for (const MedalDef& def : kMedals) {
            // The callback runs long after this loop, so it keeps a pointer to the table entry.
            // That is sound because kMedals has static storage; a pointer to a local copy would
            // dangle.
            const MedalDef* medal = &def;
            all.emplace_back(std::string("medal.") + def.name,
                             [medal](engine::Painter& painter, const Rect& rect, const Color& tint) {
                                 DrawMedal(painter, rect, tint, *medal);
                             });
        }
        return all;
    }();
    return medals;
}

} // namespace content

// content/CharacterArtPortrait.cpp: a character's portrait, drawn from the same look as its model: the
// head seen from the front with its skin, face, hair and headwear, over its shirt, in a round badge.
#include "content/CharacterArtDrawing.h"
#include "content/CharacterArtLook.h"

#include <cmath>

namespace content::art {

namespace {

using engine::Color;
using engine::Rgb;

constexpr float kTau = 6.2831853f;
constexpr float kPi = 3.14159265f;

// Draws in the portrait's square; head shapes are given in head radii from the head's centre.
class Pen {
public:
    Pen(engine::Painter& painter, const engine::Rect& rect, const Color& tint)
        : painter(painter)
        , tint(tint) {
        // The shorter side sets a centred square, so a 200 by 120 rect gives a side of 120 and
        // empty strips at left and right. Both fields must be set before the next lines, since At
        // reads them to place the disc and the head.
        const float side = std::min(rect.width(), rect.height());
        mOrigin = rect.center() - glm::vec2(side * 0.5f);
        mSide = side;
        disc = Ellipse(At(0.5f, 0.5f), glm::vec2(side * 0.47f), 48);
        // One head radius is 0.235 of the side, so the disc's top edge, at 0.97 of the square,
        // lies about 2.1 radii above the head's centre. That is the room for tall hair and hats.
        headCenter = At(0.5f, 0.47f);
        headRadius = side * 0.235f;
    }

    // Held by reference, so a Pen must not outlive the painter it was made with.
    engine::Painter& painter;
    const Color tint;
    Poly disc;
    glm::vec2 headCenter;
    float headRadius;

    // Maps fractions of the square to painter coordinates. Heights grow upward: the shirt sits
    // near 0.02 and the head at 0.47.
    glm::vec2 At(float x, float y) const { return mOrigin + glm::vec2(x, y) * mSide; }
    float Side(float fraction) const { return mSide * fraction; }
    // Same upward axis as At, but measured from the head's centre, so H(0, 1) is one head radius
    // above it. R scales a length the same way without moving it.
    glm::vec2 H(float x, float y) const { return headCenter + glm::vec2(x, y) * headRadius; }
    float R(float radii) const { return headRadius * radii; }
    // Colours meet the tint here and nowhere else in the pen. The drawing helpers call it
    // themselves, so hand them plain colours; only direct painter calls need an explicit Ink.
    Color Ink(uint32_t rgb) const { return Tinted(Rgb(rgb), tint); }
    Color Ink(const Color& c) const { return Tinted(c, tint); }

    void Shape(const Poly& shape, uint32_t rgb) const { Fill(painter, shape, Ink(rgb)); }
    void Shape(const Poly& shape, const Color& c) const { Fill(painter, shape, Ink(c)); }
    // Inside the badge only.
    void InDisc(const Poly& shape, uint32_t rgb) const { Fill(painter, ClipConvex(shape, disc), Ink(rgb)); }
    // Centre and radii are already in painter units, so callers wrap them in H and R. Segment and
    // Tilted differ: they take head units and convert inside.
    void Oval(const glm::vec2& center, const glm::vec2& radii, uint32_t rgb, int segments = 28) const {
        Shape(Ellipse(center, radii, segments), rgb);
    }
    void Dot(const glm::vec2& center, float radius, uint32_t rgb) const {
        painter.FillCircle(center, radius, Ink(rgb));
    }
    // The part of a circle above (or below) a horizontal chord at height `chordY`, head units.
    void Segment(const glm::vec2& center, float radius, float chordY, bool above, uint32_t rgb) const {
        // The clamp keeps asin defined when the chord misses the circle. A chord below the circle
        // then gives the whole circle for the upper part, and one above it gives an empty sliver.
        const float c = std::clamp((chordY - center.y) / radius, -1.0f, 1.0f);
        const float a = std::asin(c);
        // The arc runs from one end of the chord to the other, and closing the outline draws the
        // chord itself. With centre 0.1, radius 1.02 and chord 0.45, a is about 0.35, so the upper
        // part sweeps from 0.35 to 2.79 radians.
        const Poly shape = above
                               ? Ellipse(H(center.x, center.y), glm::vec2(R(radius)), 36, a, kPi - a)
                               : Ellipse(H(center.x, center.y), glm::vec2(R(radius)), 36, kPi - a, kTau + a);
        Shape(shape, rgb);
    }
    void Tri(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c, uint32_t rgb) const {
        Poly shape;
        shape.Add(a);
        shape.Add(b);
        shape.Add(c);
        Shape(shape, rgb);
    }
    void Bar(const glm::vec2& a, const glm::vec2& b, float width, uint32_t rgb) const {
        Shape(Band(a, b, width), rgb);
    }
    // A rotated ellipse, in head units.
    void Tilted(const glm::vec2& center, const glm::vec2& radii, float degrees, uint32_t rgb) const {
        Poly shape;
        // Positive degrees turn counterclockwise, as heights grow upward. The turn is done in head
        // units around the shape's own centre, before H places the point.
        const float t = glm::radians(degrees);
        for (int i = 0; i < 24; ++i) {
            const float a = kTau * static_cast<float>(i) / 24.0f;
            const glm::vec2 p(radii.x * std::cos(a), radii.y * std::sin(a));
            shape.Add(H(center.x + p.x * std::cos(t) - p.y * std::sin(t),
                        center.y + p.x * std::sin(t) + p.y * std::cos(t)));
        }
        Shape(shape, rgb);
    }

private:
    glm::vec2 mOrigin{0.0f};
    float mSide = 0.0f;
};

// The sign of the amount picks the direction: 0.35 lightens and -0.18 darkens. The result is a
// packed colour with no tint, so it can go straight to the pen's helpers.
uint32_t Shade(uint32_t rgb, float amount) {
    return ToRgb(amount >= 0.0f ? Lighter(Rgb(rgb), amount) : Darker(Rgb(rgb), -amount));
}

// The ground is a pale shade of the shirt, or of its trim when the shirt itself is nearly white.
uint32_t BadgeColour(const CharacterLook& look) {
    const engine::Color shirt = Rgb(look.topColor);
    // The three channels of pure white add up to 3.0 and pass the test, while full yellow adds up
    // to 2.0 and keeps its own colour. Without the switch a white shirt would vanish against a
    // nearly white ground.
    const bool pale = shirt.r + shirt.g + shirt.b > 2.6f;
    return Shade(pale ? look.accentColor : look.topColor, 0.62f);
}

void Badge(const Pen& pen, const CharacterLook& look) {
    const uint32_t back = BadgeColour(look);
    // Stacked from largest to smallest, so each circle leaves only a rim of the one below: a dark
    // ring 0.015 of the side wide, then a white one of 0.005.
    pen.painter.FillCircle(pen.At(0.5f, 0.5f), pen.Side(0.49f), pen.Ink(0x1D2342));
    pen.painter.FillCircle(pen.At(0.5f, 0.5f), pen.Side(0.475f), pen.Ink(0xFFFFFF));
    pen.Shape(pen.disc, back);
    // A soft light from above.
    pen.InDisc(Ellipse(pen.At(0.5f, 0.66f), glm::vec2(pen.Side(0.36f), pen.Side(0.3f)), 40),
               Shade(back, 0.35f));
}

void Shoulders(const Pen& pen, const CharacterLook& look) {
    const uint32_t top = look.topColor;
    // The ellipse is centred almost on the disc's lower edge, so only its upper half shows, with
    // the shoulder line peaking at 0.28. Clipping to the disc keeps the wide lower part from
    // spilling over the rings.
    pen.InDisc(Ellipse(pen.At(0.5f, 0.02f), glm::vec2(pen.Side(0.4f), pen.Side(0.26f)), 40), top);
    if (look.top == TopStyle::Hoodie) {
        pen.InDisc(Ellipse(pen.At(0.5f, 0.245f), glm::vec2(pen.Side(0.2f), pen.Side(0.06f)), 28),
                   Shade(top, -0.18f));
    }
    if (look.top == TopStyle::Tank || look.top == TopStyle::Dress) {
        // Bare shoulders beside the straps.
        for (const float side : {-1.0f, 1.0f}) {
            pen.InDisc(
                Ellipse(pen.At(0.5f + side * 0.3f, 0.19f), glm::vec2(pen.Side(0.09f), pen.Side(0.06f)), 20),
                look.skin);
        }
        pen.InDisc(Ellipse(pen.At(0.5f, 0.02f), glm::vec2(pen.Side(0.28f), pen.Side(0.2f)), 36), top);
    }
    if (look.top == TopStyle::Striped) {
        for (const float y : {0.06f, 0.14f}) {
            // Each stripe spans the full square, then is cut twice: to the shoulder ellipse here
            // and to the badge in InDisc. The ellipse repeats the one that draws the shirt, so
            // change both together or the stripes will no longer end at its edge.
            const Poly band = RectPoly({pen.At(0.0f, y), pen.At(1.0f, y + 0.035f)});
            pen.InDisc(ClipConvex(band, Ellipse(pen.At(0.5f, 0.02f),
                                                glm::vec2(pen.Side(0.4f), pen.Side(0.26f)), 40)),
                       look.accentColor);
        }
    }
    if (look.top == TopStyle::Jacket || look.top == TopStyle::Suit) {
        const uint32_t shirt = look.top == TopStyle::Suit ? 0xFFFFFF : look.accentColor;
        // An opening that narrows downward shows the shirt under the jacket. Its top edge needs no
        // care, because the neck and the head are painted over it later.
        Poly v;
        v.Add(pen.At(0.41f, 0.26f));
        v.Add(pen.At(0.59f, 0.26f));
        v.Add(pen.At(0.5f, 0.05f));
        pen.InDisc(v, shirt);
        if (look.top == TopStyle::Suit) {
            Poly tie;
            tie.Add(pen.At(0.48f, 0.24f));
            tie.Add(pen.At(0.52f, 0.24f));
            tie.Add(pen.At(0.535f, 0.1f));
            tie.Add(pen.At(0.5f, 0.06f));
            tie.Add(pen.At(0.465f, 0.1f));
            pen.InDisc(tie, look.accentColor);
        }
    }
    if (look.top == TopStyle::Tee || look.top == TopStyle::Tank || look.top == TopStyle::Striped ||
        look.top == TopStyle::Dress) {
        // Only the rim of this oval survives as a collar, since the neck painted next covers its
        // middle.
        pen.InDisc(Ellipse(pen.At(0.5f, 0.26f), glm::vec2(pen.Side(0.1f), pen.Side(0.05f)), 24),
                   look.accentColor);
    }
    // Painted after every garment so skin covers the tops of the opening, tie and collar. It runs
    // up to 0.3 while the chin is at about 0.24, so the head hides the upper end and no gap can
    // show.
    pen.Shape(RectPoly({pen.At(0.455f, 0.2f), pen.At(0.545f, 0.3f)}), look.skin);
    pen.Shape(Ellipse(pen.At(0.5f, 0.26f), glm::vec2(pen.Side(0.045f), pen.Side(0.035f)), 16), look.skin);
}

// Hair that shows behind the head and below it.
void HairBehind(const Pen& pen, const CharacterLook& look) {
    const uint32_t c = look.hairColor;
    switch (look.hair) {
    case HairStyle::Afro:
        // One large circle forms the mass, and the five dots that straddle its edge break up the
        // outline.
        pen.Oval(pen.H(0.0f, 0.18f), glm::vec2(pen.R(1.34f)), c, 36);
        for (const glm::vec2 bump : {glm::vec2(-1.2f, 0.05f), glm::vec2(1.2f, 0.05f), glm::vec2(-0.85f, 1.0f),
                                     glm::vec2(0.85f, 1.0f), glm::vec2(0.0f, 1.32f)}) {
            pen.Dot(pen.H(bump.x, bump.y), pen.R(0.46f), c);
        }
        break;
    case HairStyle::Long:
        pen.InDisc(Ellipse(pen.H(0.0f, -0.35f), glm::vec2(pen.R(1.18f), pen.R(1.3f)), 32), c);
        break;
    case HairStyle::Bob:
        pen.Oval(pen.H(0.0f, 0.0f), glm::vec2(pen.R(1.2f), pen.R(1.12f)), c, 32);
        break;
    case HairStyle::Ponytail:
        // One tail on one side only. The turn swings its lower end outward, away from the neck.
        pen.Tilted({1.0f, -0.55f}, {0.28f, 0.6f}, 20.0f, c);
        break;
    case HairStyle::Pigtails:
        for (const float side : {-1.0f, 1.0f}) {
            // Multiplying the angle by the side mirrors the turn, so both tails swing their lower
            // ends outward.
            pen.Tilted({side * 1.25f, -0.55f}, {0.3f, 0.62f}, side * 18.0f, c);
        }
        break;
    default:
        break;
    }
    // A base layer slightly larger than the head leaves a thin rim of hair at the sides and more
    // on top. The mohawk has bare sides, the afro is already larger, and the helmet covers this
    // area. The shapes in the switch above are still drawn under a helmet.
    if (look.hair != HairStyle::Mohawk && look.hair != HairStyle::Afro && look.headwear != Headwear::Helmet) {
        pen.Oval(pen.H(0.0f, 0.1f), glm::vec2(pen.R(1.07f), pen.R(1.02f)), c, 32);
    }
}

void Head(const Pen& pen, const CharacterLook& look) {
    // Ears go down before the head oval, which covers their inner halves. Each spans 0.83 to 1.17
    // radii from the centre, and the head reaches about 1.03, so roughly 0.14 sticks out.
    if (!EarsHidden(look)) {
        for (const float side : {-1.0f, 1.0f}) {
            pen.Oval(pen.H(side, -0.08f), glm::vec2(pen.R(0.17f), pen.R(0.25f)), look.skin, 16);
            pen.Oval(pen.H(side * 1.02f, -0.08f), glm::vec2(pen.R(0.08f), pen.R(0.14f)),
                     Shade(look.skin, -0.12f), 12);
        }
    }
    pen.Oval(pen.headCenter, glm::vec2(pen.R(1.03f), pen.R(0.98f)), look.skin, 40);
}

void HairFront(const Pen& pen, const CharacterLook& look) {
    const uint32_t c = look.hairColor;
    const bool capped = look.headwear == Headwear::Helmet || look.headwear == Headwear::VikingHelm;
    // Both helmets skip everything in this function, including buns, hair ties and side locks.
    // What HairBehind drew stays visible around them.
    if (capped) {
        return;
    }
    switch (look.hair) {
    case HairStyle::Mohawk:
        // Close-cropped sides: the scalp above the hairline is skin mixed with dark grey, and the
        // crest goes on top in the full hair colour.
        pen.Segment({0.0f, 0.1f}, 1.02f, 0.45f, true, ToRgb(Mix(Rgb(look.skin), Rgb(0x3A3A40), 0.35f)));
        for (int i = 0; i < 4; ++i) {
            const float x = -0.09f + 0.06f * static_cast<float>(i);
            const float y = 0.8f + 0.1f * static_cast<float>(i % 2);
            // Neighbouring bases overlap, so the four triangles read as one crest. Base heights
            // alternate between 0.8 and 0.9 while the spikes get shorter, which puts the tips at
            // 1.55, 1.55, 1.35 and 1.35.
            pen.Tri(pen.H(x - 0.22f, y), pen.H(x + 0.22f, y),
                    pen.H(x + 0.06f, y + 0.75f - 0.1f * static_cast<float>(i)), c);
        }
        break;
    case HairStyle::Afro:
        pen.Segment({0.0f, 0.3f}, 1.25f, 0.45f, true, c);
        break;
    case HairStyle::Bob:
        pen.Segment({0.0f, 0.15f}, 1.1f, 0.3f, true, c);
        break;
    default:
        // The chord is the hairline. At 0.4 it stays above the brows, which sit around 0.2.
        pen.Segment({0.0f, 0.14f}, 1.08f, 0.4f, true, c);
        break;
    }
    switch (look.hair) {
    case HairStyle::Spiky:
        // Upright spikes would poke through a cap, so they are left out under one. The fringe
        // below is still drawn, and its tips at 0.2 show under a back cap, whose edge is at 0.3.
        if (look.headwear != Headwear::Cap && look.headwear != Headwear::BackCap) {
            for (const float x : {-0.7f, -0.25f, 0.25f, 0.7f}) {
                // Tips lie further out than their bases, so the spikes fan: the inner pair ends at
                // 0.325 across and 1.40 up, the outer pair at 0.91 and 1.31.
                pen.Tri(pen.H(x - 0.3f, 0.85f), pen.H(x + 0.3f, 0.85f),
                        pen.H(x * 1.3f, 1.45f - std::abs(x) * 0.2f), c);
            }
        }
        // A spiky fringe.
        for (const float x : {-0.45f, 0.0f, 0.45f}) {
            pen.Tri(pen.H(x - 0.3f, 0.55f), pen.H(x + 0.3f, 0.55f), pen.H(x + 0.08f, 0.2f), c);
        }
        break;
    case HairStyle::Side:
        pen.Tilted({-0.3f, 0.8f}, {0.62f, 0.28f}, 12.0f, c);
        break;
    case HairStyle::Long:
        // Locks hanging beside the cheeks, leaving the face's round outline to show.
        for (const float side : {-1.0f, 1.0f}) {
            pen.Tilted({side * 1.02f, -0.4f}, {0.2f, 0.78f}, side * 4.0f, c);
        }
        break;
    case HairStyle::Bun:
        pen.Dot(pen.H(0.0f, 1.25f), pen.R(0.42f), c);
        break;
    case HairStyle::SpaceBuns:
        for (const float side : {-1.0f, 1.0f}) {
            pen.Dot(pen.H(side * 0.68f, 1.02f), pen.R(0.4f), c);
            // The ties slope down toward the outside, lying roughly across the line from the head
            // to each bun.
            pen.Tilted({side * 0.55f, 0.72f}, {0.3f, 0.09f}, side * -40.0f, look.accentColor);
        }
        break;
    case HairStyle::Pigtails:
        for (const float side : {-1.0f, 1.0f}) {
            // The tail from HairBehind has its upper end near 1.06 across and 0.04 up, so this tie
            // covers the joint. Move the two together.
            pen.Dot(pen.H(side * 1.05f, 0.15f), pen.R(0.16f), look.accentColor);
        }
        break;
    case HairStyle::Bob:
        for (const float side : {-1.0f, 1.0f}) {
            // Side panels reach in to 0.74 radii from the middle, just clear of the blush, which
            // ends at 0.72.
            pen.Tilted({side * 0.98f, -0.15f}, {0.24f, 0.62f}, 0.0f, c);
        }
        break;
    default:
        break;
    }
}

void Face(const Pen& pen, const CharacterLook& look) {
    const bool female = look.gender == 1;
    // These come down to the brow line or close to it, so the brows are dropped instead of showing
    // in pieces around the edge.
    const bool hiddenBrows = look.headwear == Headwear::Cap || look.headwear == Headwear::BackCap ||
                             look.headwear == Headwear::Beanie || look.headwear == Headwear::Helmet ||
                             look.headwear == Headwear::VikingHelm;
    if (female) {
        for (const float side : {-1.0f, 1.0f}) {
            pen.Oval(pen.H(side * 0.55f, -0.32f), glm::vec2(pen.R(0.17f), pen.R(0.1f)),
                     ToRgb(Mix(Rgb(look.skin), Rgb(0xFF8FA3), 0.6f)), 16);
        }
    }
    if (look.face == FaceFeature::Freckles) {
        for (const float side : {-1.0f, 1.0f}) {
            for (const glm::vec2 d :
                 {glm::vec2(0.42f, -0.2f), glm::vec2(0.55f, -0.16f), glm::vec2(0.5f, -0.28f)}) {
                pen.Dot(pen.H(side * d.x, d.y), pen.R(0.04f), 0xB8653A);
            }
        }
    }
    if (look.face == FaceFeature::Beard) {
        // The half ellipse hangs from a flat edge at -0.5 to below the chin, and the full, flatter
        // ellipse after it rounds that edge upward to -0.2. The tilted shapes carry the beard up
        // the jaw as sideburns.
        const Poly beard = Ellipse(pen.H(0.0f, -0.5f), glm::vec2(pen.R(0.98f), pen.R(0.62f)), 32, kPi, kTau);
        pen.Shape(beard, look.hairColor);
        pen.Shape(Ellipse(pen.H(0.0f, -0.5f), glm::vec2(pen.R(0.98f), pen.R(0.3f)), 32), look.hairColor);
        for (const float side : {-1.0f, 1.0f}) {
            pen.Tilted({side * 0.86f, -0.2f}, {0.16f, 0.4f}, 0.0f, look.hairColor);
        }
    }
    // Eyes, nose and mouth must follow the beard. Under the eye the beard rises to about -0.22
    // while the eye reaches down to -0.27, so the other order would cut into it.
    for (const float side : {-1.0f, 1.0f}) {
        const glm::vec2 eye(side * 0.36f, -0.1f);
        pen.Oval(pen.H(eye.x, eye.y), glm::vec2(pen.R(0.13f), pen.R(0.17f)), look.eyeColor, 20);
        // The highlight is offset the same way in both eyes, not mirrored, so the light seems to
        // come from one side.
        pen.Dot(pen.H(eye.x + 0.05f, eye.y + 0.06f), pen.R(0.05f), 0xFFFFFF);
        if (female) {
            pen.Bar(pen.H(side * 0.46f, 0.0f), pen.H(side * 0.58f, 0.08f), pen.R(0.06f), 0x23202A);
        }
        if (!hiddenBrows) {
            // Soft arches for the women, a level, keen line for the men.
            const float tilt = female ? -0.04f : 0.02f;
            // The tilt is taken from the inner end and added to the outer one. For women the brow
            // falls from 0.24 to 0.16 going outward; for men it rises from 0.18 to 0.22.
            pen.Bar(pen.H(side * 0.22f, 0.2f - tilt), pen.H(side * 0.5f, 0.2f + tilt),
                    pen.R(female ? 0.06f : 0.09f), look.hairColor);
        }
    }
    pen.Oval(pen.H(0.0f, -0.28f), glm::vec2(pen.R(0.09f), pen.R(0.07f)), Shade(look.skin, -0.14f), 14);
    const float mouthY = look.face == FaceFeature::Beard ? -0.5f : -0.47f;
    // The lower half of an ellipse gives an open smile with a flat upper edge.
    pen.Shape(Ellipse(pen.H(0.0f, mouthY + 0.04f), glm::vec2(pen.R(0.2f), pen.R(0.13f)), 20, kPi, kTau),
              female ? 0xD9576B : 0x9C3B43);
    if (look.face == FaceFeature::Beard || look.face == FaceFeature::Moustache) {
        for (const float side : {-1.0f, 1.0f}) {
            // A beard gets the moustache as well. It comes after the mouth so it can overlap the
            // upper lip, and the mirrored angle makes both outer ends droop.
            pen.Tilted({side * 0.16f, -0.37f}, {0.2f, 0.08f}, side * -14.0f, look.hairColor);
        }
    }
    if (look.face == FaceFeature::Glasses) {
        for (const float side : {-1.0f, 1.0f}) {
            // Rims are stroked, not filled, and share the eyes' centres, so the eyes stay visible
            // inside them.
            pen.painter.StrokeCircle(pen.H(side * 0.36f, -0.1f), pen.R(0.24f), pen.R(0.06f),
                                     pen.Ink(0x2B2B36));
        }
        pen.Bar(pen.H(-0.13f, -0.05f), pen.H(0.13f, -0.05f), pen.R(0.05f), 0x2B2B36);
    }
    if (look.face == FaceFeature::Sunglasses) {
        for (const float side : {-1.0f, 1.0f}) {
            // Filled lenses cover the eyes drawn earlier. The bridge below runs slightly into both
            // lenses so that no gap opens between them.
            pen.Shape(Ellipse(pen.H(side * 0.38f, -0.08f), glm::vec2(pen.R(0.28f), pen.R(0.19f)), 20),
                      0x1B1B26);
            pen.Bar(pen.H(side * 0.3f, -0.01f), pen.H(side * 0.45f, 0.01f), pen.R(0.05f), 0x6C7BA8);
        }
        pen.Bar(pen.H(-0.14f, -0.02f), pen.H(0.14f, -0.02f), pen.R(0.06f), 0x1B1B26);
    }
}

void HeadwearOver(const Pen& pen, const CharacterLook& look) {
    const uint32_t c = look.headwearColor;
    const uint32_t a = look.accentColor;
    const bool afro = look.hair == HairStyle::Afro;
    switch (look.headwear) {
    case Headwear::None:
        break;
    case Headwear::Cap:
        // The dome peaks at 1.35, above the 1.22 that ordinary hair reaches in HairFront, so it
        // hides the hair's top.
        pen.Segment({0.0f, 0.25f}, 1.1f, 0.28f, true, c);
        pen.Shape(Ellipse(pen.H(0.0f, 0.28f), glm::vec2(pen.R(1.0f), pen.R(0.2f)), 28), Shade(c, -0.22f));
        pen.Oval(pen.H(0.0f, 0.72f), glm::vec2(pen.R(0.22f), pen.R(0.18f)), a, 16);
        pen.Dot(pen.H(0.0f, 1.34f), pen.R(0.08f), a);
        break;
    case Headwear::BackCap:
        pen.Segment({0.0f, 0.25f}, 1.1f, 0.3f, true, c);
        // A half circle in the hair colour imitates the opening at the back of the cap. The strap
        // must come after it, as it crosses the opening.
        pen.Segment({0.0f, 0.3f}, 0.28f, 0.3f, true, look.hairColor);
        pen.Bar(pen.H(-0.3f, 0.36f), pen.H(0.3f, 0.36f), pen.R(0.08f), Shade(c, -0.25f));
        pen.Dot(pen.H(0.0f, 1.34f), pen.R(0.08f), a);
        break;
    case Headwear::Beanie:
        pen.Segment({0.0f, 0.28f}, 1.12f, 0.3f, true, c);
        pen.painter.FillRoundedRect({pen.H(-1.12f, 0.12f), pen.H(1.12f, 0.46f)}, pen.R(0.14f),
                                    pen.Ink(Shade(c, -0.3f)));
        pen.Dot(pen.H(0.0f, 1.48f), pen.R(0.26f), 0xFFFFFF);
        break;
    case Headwear::Crown: {
        // An afro stands much higher than other hair, so the crown's base moves up with it. All
        // the points and jewels are placed relative to this height.
        const float y = afro ? 1.3f : 0.78f;
        pen.Shape(RectPoly({pen.H(-0.72f, y), pen.H(0.72f, y + 0.3f)}), c);
        for (int i = 0; i < 5; ++i) {
            const float x = -0.72f + 0.36f * static_cast<float>(i);
            const float tip = (i == 2) ? 0.62f : 0.5f;
            // Bases start 0.02 below the band's top edge so no seam shows. With the base at 0.78,
            // the middle point reaches 1.70 and the other four 1.58.
            pen.Tri(pen.H(x - 0.17f, y + 0.28f), pen.H(x + 0.17f, y + 0.28f), pen.H(x, y + 0.3f + tip), c);
            pen.Dot(pen.H(x, y + 0.34f + tip), pen.R(0.07f), 0xFFF2B0);
        }
        pen.Dot(pen.H(0.0f, y + 0.15f), pen.R(0.1f), 0xE63946);
        pen.Dot(pen.H(-0.45f, y + 0.15f), pen.R(0.07f), 0x2ECC71);
        pen.Dot(pen.H(0.45f, y + 0.15f), pen.R(0.07f), 0x3D8BFF);
        break;
    }
    case Headwear::Headphones: {
        // The arc stops just short of a half turn on each side, and its ends fall inside the ear
        // cups, which are painted over them.
        const Poly arc = Ellipse(pen.H(0.0f, 0.0f), glm::vec2(pen.R(1.18f)), 24, 0.08f, kPi - 0.08f);
        pen.painter.StrokePolyline(arc.span(), false, pen.R(0.16f), pen.Ink(c));
        for (const float side : {-1.0f, 1.0f}) {
            pen.painter.FillRoundedRect(
                engine::Rect::FromCenter(pen.H(side * 1.1f, -0.08f), glm::vec2(pen.R(0.38f), pen.R(0.62f))),
                pen.R(0.15f), pen.Ink(c));
            pen.painter.FillRoundedRect(
                engine::Rect::FromCenter(pen.H(side * 1.1f, -0.08f), glm::vec2(pen.R(0.18f), pen.R(0.4f))),
                pen.R(0.08f), pen.Ink(a));
        }
        break;
    }
    case Headwear::Bandana: {
        // Over an afro the band moves up and widens to follow the larger outline. The knot's two
        // ends hang on one side and are placed from these same values.
        const float y = afro ? 0.8f : 0.5f;
        const float half = afro ? 1.2f : 1.07f;
        pen.painter.FillRoundedRect({pen.H(-half, y - 0.14f), pen.H(half, y + 0.14f)}, pen.R(0.1f),
                                    pen.Ink(c));
        pen.Tilted({half * 0.95f, y - 0.35f}, {0.1f, 0.28f}, 25.0f, c);
        pen.Tilted({half * 1.05f, y - 0.3f}, {0.1f, 0.26f}, -10.0f, Shade(c, -0.15f));
        break;
    }
    case Headwear::Helmet:
        for (const float side : {-1.0f, 1.0f}) {
            pen.painter.FillRoundedRect(
                engine::Rect::FromCenter(pen.H(side * 1.06f, -0.05f), glm::vec2(pen.R(0.34f), pen.R(0.95f))),
                pen.R(0.16f), pen.Ink(c));
            pen.Bar(pen.H(side * 0.92f, -0.35f), pen.H(side * 0.3f, -0.95f), pen.R(0.06f), 0x2B2B33);
        }
        // The shell follows the side pads so that it covers their upper ends, and the stripe and
        // peak then go on top of it.
        pen.Segment({0.0f, 0.22f}, 1.2f, 0.28f, true, c);
        pen.Shape(RectPoly({pen.H(-0.14f, 0.5f), pen.H(0.14f, 1.4f)}), a);
        pen.Shape(Ellipse(pen.H(0.0f, 0.42f), glm::vec2(pen.R(0.62f), pen.R(0.16f)), 24), a);
        break;
    case Headwear::TopHat: {
        pen.Tilted({0.05f, 0.78f}, {1.25f, 0.16f}, -6.0f, c);
        Poly crown;
        // The corners are entered already slanted: the base drops 0.12 over a width of 1.34, about
        // 5 degrees, close to the brim's 6. The ribbon has the same slope, so adjust all three
        // together.
        crown.Add(pen.H(-0.62f, 0.8f));
        crown.Add(pen.H(0.72f, 0.68f));
        crown.Add(pen.H(0.84f, 1.72f));
        crown.Add(pen.H(-0.5f, 1.84f));
        pen.Shape(crown, c);
        pen.Bar(pen.H(-0.6f, 0.99f), pen.H(0.74f, 0.87f), pen.R(0.2f), a);
        break;
    }
    case Headwear::WitchHat:
        pen.Tilted({0.0f, 0.74f}, {1.65f, 0.2f}, 5.0f, c);
        pen.Tri(pen.H(-0.85f, 0.8f), pen.H(0.85f, 0.9f), pen.H(-0.25f, 2.0f), c);
        pen.Bar(pen.H(-0.8f, 0.9f), pen.H(0.8f, 1.0f), pen.R(0.18f), a);
        pen.Shape(RectPoly({pen.H(-0.12f, 0.85f), pen.H(0.12f, 1.05f)}), 0xFFE066);
        break;
    case Headwear::VikingHelm:
        for (const float side : {-1.0f, 1.0f}) {
            // Horns come first so the dome covers their roots. A smaller pale triangle inside each
            // dark one leaves a darker edge.
            pen.Tri(pen.H(side * 0.7f, 0.5f), pen.H(side * 1.04f, 0.12f), pen.H(side * 1.62f, 1.42f),
                    0x9C8A6A);
            pen.Tri(pen.H(side * 0.75f, 0.55f), pen.H(side * 1.0f, 0.2f), pen.H(side * 1.55f, 1.35f),
                    0xF2E6C9);
        }
        pen.Segment({0.0f, 0.2f}, 1.14f, 0.3f, true, c);
        pen.painter.FillRoundedRect({pen.H(-1.1f, 0.2f), pen.H(1.1f, 0.44f)}, pen.R(0.1f), pen.Ink(a));
        pen.Shape(RectPoly({pen.H(-0.09f, -0.2f), pen.H(0.09f, 0.3f)}), a);
        break;
    case Headwear::CatEars:
        for (const float side : {-1.0f, 1.0f}) {
            pen.Tri(pen.H(side * 0.25f, 0.92f), pen.H(side * 0.95f, 0.62f), pen.H(side * 0.8f, 1.5f), c);
            pen.Tri(pen.H(side * 0.42f, 0.9f), pen.H(side * 0.82f, 0.72f), pen.H(side * 0.74f, 1.28f),
                    0xFFC2D6);
        }
        break;
    case Headwear::Bow:
        // Both loops meet at one point, and the knot is painted last to cover where they join.
        pen.Tri(pen.H(0.5f, 1.05f), pen.H(0.0f, 1.4f), pen.H(0.05f, 0.75f), c);
        pen.Tri(pen.H(0.5f, 1.05f), pen.H(1.0f, 1.35f), pen.H(0.98f, 0.7f), c);
        pen.Dot(pen.H(0.5f, 1.05f), pen.R(0.14f), a);
        break;
    case Headwear::Flower:
        for (int i = 0; i < 5; ++i) {
            const float angle = kTau * static_cast<float>(i) / 5.0f + 0.3f;
            // Petals are 72 degrees apart and about 0.235 between centres, less than their 0.3
            // diameter, so they overlap. The yellow dot fills the small hole left in the middle.
            pen.Dot(pen.H(0.85f + 0.2f * std::cos(angle), 0.62f + 0.2f * std::sin(angle)), pen.R(0.15f), c);
        }
        pen.Dot(pen.H(0.85f, 0.62f), pen.R(0.1f), 0xFFE066);
        break;
    case Headwear::Visor:
        pen.painter.FillRoundedRect({pen.H(-1.08f, 0.3f), pen.H(1.08f, 0.58f)}, pen.R(0.12f), pen.Ink(c));
        pen.Shape(Ellipse(pen.H(0.0f, 0.32f), glm::vec2(pen.R(0.75f), pen.R(0.18f)), 24), Shade(c, -0.2f));
        break;
    case Headwear::Goggles:
        pen.Bar(pen.H(-1.06f, 0.5f), pen.H(1.06f, 0.5f), pen.R(0.12f), a);
        for (const float side : {-1.0f, 1.0f}) {
            // Lenses rest on the forehead, above the brows, so the eyes stay visible. They cover
            // the strap drawn before them.
            pen.Dot(pen.H(side * 0.36f, 0.55f), pen.R(0.27f), c);
            pen.Dot(pen.H(side * 0.36f, 0.55f), pen.R(0.18f), 0xBFF3FF);
        }
        break;
    }
}

} // namespace

engine::Color PortraitBackground(const CharacterLook& look) {
    // Uses the same choice as Badge, so a caller can match the portrait's ground. The colour is
    // returned without any tint.
    return Rgb(BadgeColour(look));
}

void DrawPortrait(engine::Painter& painter, const engine::Rect& rect, const engine::Color& tint,
                  const CharacterLook& look, const std::shared_ptr<const engine::Snapshot>& picture) {
    const Pen pen(painter, rect, tint);
    Badge(pen, look);
    const float inside = pen.Side(0.47f);
    // The picture fills exactly the coloured disc, since a corner radius of half the square's side
    // makes it round. With no picture, or when the painter reports that it did not draw one, the
    // portrait is drawn by hand below.
    if (picture &&
        painter.DrawSnapshot(picture, engine::Rect::FromCenter(pen.At(0.5f, 0.5f), glm::vec2(inside * 2.0f)),
                             inside, tint)) {
        return;
    }
    // Order alone decides what covers what. Long hair falls behind the shoulders, the head hides
    // the top of the neck, the fringe and locks lie over the face, and headwear covers them all.
    HairBehind(pen, look);
    Shoulders(pen, look);
    Head(pen, look);
    Face(pen, look);
    HairFront(pen, look);
    HeadwearOver(pen, look);
}

} // namespace content::art

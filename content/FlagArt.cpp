// content/FlagArt.cpp: the 22 country flags, simplified to read at name-panel size (about 70 × 50 pixels).
//
// Each flag is drawn into a 3:2 field fitted in the sprite's rectangle, inside a thin dark rounded frame
// so that white and pale flags stand out on any background. Small details (stars, emblems) drop to
// simpler forms when the field is small.
#include "content/CharacterArt.h"
#include "content/CharacterArtDrawing.h"

#include <array>
#include <cmath>

namespace content {

namespace {

using art::Band;
using art::ClipToRect;
using art::Ellipse;
using art::Poly;
using engine::Color;
using engine::Rect;
using engine::Rgb;

// Builds the flag sprites once and hands out the same list afterwards. When a sprite is drawn, its
// callback calls DrawFlag, which paints the frame, wraps the area inside it in a Field and passes
// that to the flag's own function, then lays a sheen on top. Flag functions place things by
// fractions from the top-left corner, and Field turns these into the painter's coordinates, where
// y grows upward. Later shapes cover earlier ones, so the order of calls within a flag is part of
// its design.
constexpr float kPi = 3.14159265f;

// The flag's field, with the tint applied to every colour drawn in it.
struct Field {
    // Held by reference, so a Field must not outlive the draw call it was made for.
    engine::Painter& painter;
    Rect rect;
    Color tint;

    float W() const { return rect.width(); }
    float H() const { return rect.height(); }
    // A point at fractions of the field, measured from the top-left corner as flags are described.
    glm::vec2 P(float x, float yFromTop) const { return {rect.min.x + x * W(), rect.max.y - yFromTop * H()}; }
    Color Ink(uint32_t rgb) const { return art::Tinted(Rgb(rgb), tint); }

    // A horizontal band between two fractions of the height, from the top.
    void Row(float from, float to, uint32_t rgb) const {
        // Fractions run downward while y runs upward, so `to` gives the rectangle's lower edge and
        // `from` its upper one. In a field 60 high, Row(0, 0.25) fills the heights from 45 to 60
        // above the bottom.
        painter.FillRect({P(0.0f, to), P(1.0f, from)}, Ink(rgb));
    }
    void Column(float from, float to, uint32_t rgb) const {
        painter.FillRect({P(from, 1.0f), P(to, 0.0f)}, Ink(rgb));
    }
    // Splits the height equally by the number of colours, first colour at the top: three colours
    // give bands of one third each.
    void Rows(std::initializer_list<uint32_t> colours) const {
        const float step = 1.0f / static_cast<float>(colours.size());
        float at = 0.0f;
        for (const uint32_t c : colours) {
            Row(at, at + step, c);
            at += step;
        }
    }
    void Columns(std::initializer_list<uint32_t> colours) const {
        const float step = 1.0f / static_cast<float>(colours.size());
        float at = 0.0f;
        for (const uint32_t c : colours) {
            Column(at, at + step, c);
            at += step;
        }
    }
    // Clips to the field first, because diagonal bands and discs may reach past its edges and
    // would otherwise paint over the frame. Star and the plain painter calls skip this clipping,
    // so their callers must keep them inside the field.
    void Shape(const Poly& shape, uint32_t rgb) const {
        art::Fill(painter, ClipToRect(shape, rect), Ink(rgb));
    }
    void Disc(const glm::vec2& center, float radius, uint32_t rgb) const {
        Shape(Ellipse(center, glm::vec2(radius), 40), rgb);
    }
    // `inner` is the share of the radius at which the notches between the points lie; 0.382 is the
    // ratio of a regular five-pointed star, whose edges line up in straight lines. The default
    // rotation of a quarter turn stands a point upright.
    void Star(const glm::vec2& center, float radius, uint32_t rgb, int points = 5,
              float rotation = kPi * 0.5f, float inner = 0.382f) const {
        art::FillStar(painter, center, radius, radius * inner, points, rotation, Ink(rgb));
    }
    // A horizontal and a vertical bar crossing at (x, y) from the top-left, of the given thicknesses.
    void Cross(float x, float yFromTop, float thicknessOfHeight, uint32_t rgb) const {
        // Both bars take their thickness from the height, so they come out equally thick although
        // the field is wider than it is high.
        const float t = thicknessOfHeight * H();
        const glm::vec2 c = P(x, yFromTop);
        painter.FillRect({{rect.min.x, c.y - t * 0.5f}, {rect.max.x, c.y + t * 0.5f}}, Ink(rgb));
        painter.FillRect({{c.x - t * 0.5f, rect.min.y}, {c.x + t * 0.5f, rect.max.y}}, Ink(rgb));
    }
};

// The part of a field: a sub-rectangle (a canton) that drawings can be nested in.
Field Sub(const Field& field, float x0, float y0FromTop, float x1, float y1FromTop) {
    // The lower corner takes y1 and the upper corner y0, since both are counted from the top.
    // Fractions and clipping in the result refer to the smaller rectangle, while painter and tint
    // carry over.
    return {field.painter, {field.P(x0, y1FromTop), field.P(x1, y0FromTop)}, field.tint};
}

// Takes any field, so it serves both as a whole flag and as the canton of Australia's. The
// diagonals must come before the upright crosses, which cover them in the middle.
void UnionJack(const Field& f) {
    f.painter.FillRect(f.rect, f.Ink(0x012169));
    const float h = f.H();
    const glm::vec2 bl = f.rect.min;
    const glm::vec2 tr = f.rect.max;
    const glm::vec2 tl(f.rect.min.x, f.rect.max.y);
    const glm::vec2 br(f.rect.max.x, f.rect.min.y);
    // The bands run exactly from corner to corner, so their thickness spills over the field's
    // edges there; Shape cuts it off.
    f.Shape(Band(bl, tr, h * 0.2f), 0xFFFFFF);
    f.Shape(Band(tl, br, h * 0.2f), 0xFFFFFF);
    // The red saltire, offset in each arm as the flag counterchanges it.
    const glm::vec2 c = f.rect.center();
    const glm::vec2 d1 = glm::normalize(tr - bl);
    const glm::vec2 d2 = glm::normalize(br - tl);
    // Turning (x, y) into (-y, x) gives the direction at right angles to a diagonal: n1 leans up
    // and left, n2 up and right. The red strips are shifted along these.
    const glm::vec2 n1(-d1.y, d1.x);
    const glm::vec2 n2(-d2.y, d2.x);
    // The shift is about half the red strip's width: 3.3 against 6.7 on a field 100 high.
    const float off = h * 0.033f;
    const float red = h * 0.067f;
    f.Shape(Band(c, tr, red), 0xC8102E);
    f.Shape(Band(c + n1 * off, tr + n1 * off, red), 0xC8102E);
    f.Shape(Band(bl - n1 * off, c - n1 * off, red), 0xC8102E);
    f.Shape(Band(tl + n2 * off, c + n2 * off, red), 0xC8102E);
    f.Shape(Band(c - n2 * off, br - n2 * off, red), 0xC8102E);
    // The wider white cross goes first and the red one on top leaves a white edge on each side. On
    // a field 60 high the bars are 20 and 12 thick, so each edge is 4.
    f.Cross(0.5f, 0.5f, 1.0f / 3.0f, 0xFFFFFF);
    f.Cross(0.5f, 0.5f, 0.2f, 0xC8102E);
}

void China(const Field& f) {
    f.painter.FillRect(f.rect, f.Ink(0xEE1C25));
    // Positions are in squares of a grid 30 wide and 20 high, counted from the top-left corner.
    const glm::vec2 big = f.P(5.0f / 30.0f, 5.0f / 20.0f);
    f.Star(big, f.H() * 0.15f, 0xFFDE00);
    for (const glm::vec2 at : {glm::vec2(10, 2), glm::vec2(12, 4), glm::vec2(12, 7), glm::vec2(10, 9)}) {
        const glm::vec2 p = f.P(at.x / 30.0f, at.y / 20.0f);
        // The direction from the small star to the big one becomes the small star's rotation. For
        // the star at (10, 2) on an exact 3:2 field, toBig is in the ratio (-5, -3), about -149
        // degrees: left and down.
        const glm::vec2 toBig = big - p;
        f.Star(p, f.H() * 0.05f, 0xFFDE00, 5, std::atan2(toBig.y, toBig.x));
    }
}

void India(const Field& f) {
    f.Rows({0xFF9933, 0xFFFFFF, 0x138808});
    const glm::vec2 c = f.rect.center();
    const float r = f.H() * 0.135f;
    const Color navy = f.Ink(0x000080);
    // The lower limit of 1 keeps the ring from fading away on a small field, as 0.8 does for the
    // spokes below.
    f.painter.StrokeCircle(c, r, std::max(1.0f, r * 0.16f), navy);
    // Halves the spokes on small fields, where 24 would run together. The switch comes at a field
    // height of about 89: at a height of 50 the radius is 6.75 and 12 spokes are drawn, 30 degrees
    // apart.
    const int spokes = r > 12.0f ? 24 : 12;
    for (int i = 0; i < spokes; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(spokes);
        f.Shape(Band(c, c + r * glm::vec2(std::cos(a), std::sin(a)), std::max(0.8f, r * 0.07f)), 0x000080);
    }
    f.Disc(c, r * 0.2f, 0x000080);
}

void Germany(const Field& f) {
    f.Rows({0x1A1A1A, 0xDD0000, 0xFFCE00});
}

void Turkey(const Field& f) {
    f.painter.FillRect(f.rect, f.Ink(0xE30A17));
    const float g = f.H();
    // Half the height, turned into a fraction of the width because P expects one; on a 3:2 field
    // that is one third.
    const glm::vec2 outer = f.P(0.5f * g / f.W(), 0.5f);
    f.Disc(outer, g * 0.25f, 0xFFFFFF);
    // A smaller disc in the background colour bites the crescent out of the white one. Its right
    // edge lies at 0.2625 of the height against 0.25 for the white disc, so the crescent is open
    // to the right.
    f.Disc(outer + glm::vec2(g * 0.0625f, 0.0f), g * 0.2f, 0xE30A17);
    // Drawn after the red disc, which would otherwise cover part of it. The rotation of half a
    // turn points the star at the crescent.
    f.Star(outer + glm::vec2(g * 0.355f, 0.0f), g * 0.125f, 0xFFFFFF, 5, kPi);
}

void Spain(const Field& f) {
    f.Row(0.0f, 0.25f, 0xAA151B);
    f.Row(0.25f, 0.75f, 0xF1BF00);
    f.Row(0.75f, 1.0f, 0xAA151B);
    // The arms, simplified: a crowned shield of red and gold.
    const glm::vec2 c = f.P(0.32f, 0.5f);
    const float s = f.H();
    f.painter.FillRoundedRect(Rect::FromCenter(c - glm::vec2(0.0f, s * 0.02f), {s * 0.2f, s * 0.24f}),
                              s * 0.05f, f.Ink(0xAA151B));
    // Fills the right half of the shield, from 0.005 to 0.095 of the height beside its middle. The
    // shield ends at 0.1, which leaves a thin red rim.
    f.painter.FillRect(Rect::FromCenter(c + glm::vec2(s * 0.05f, -s * 0.02f), {s * 0.09f, s * 0.2f}),
                       f.Ink(0xC6A33E));
    // Spans 0.11 to 0.17 of the height above the middle, just clear of the shield's top at 0.10.
    f.painter.FillRoundedRect(Rect::FromCenter(c + glm::vec2(0.0f, s * 0.14f), {s * 0.17f, s * 0.06f}),
                              s * 0.02f, f.Ink(0xC6A33E));
}

void Portugal(const Field& f) {
    f.Column(0.0f, 0.4f, 0x046A38);
    f.Column(0.4f, 1.0f, 0xDA291C);
    // Centred on the seam between the two columns; this 0.4 must match theirs.
    const glm::vec2 c = f.P(0.4f, 0.5f);
    const float r = f.H() * 0.25f;
    f.painter.StrokeCircle(c, r, std::max(1.0f, r * 0.18f), f.Ink(0xFFE900));
    f.Shape(Band(c - glm::vec2(r, 0.0f), c + glm::vec2(r, 0.0f), std::max(1.0f, r * 0.12f)), 0xFFE900);
    f.painter.FillRoundedRect(Rect::FromCenter(c, {r * 0.9f, r * 1.05f}), r * 0.3f, f.Ink(0xDA291C));
    f.painter.FillRoundedRect(Rect::FromCenter(c, {r * 0.6f, r * 0.72f}), r * 0.2f, f.Ink(0xFFFFFF));
    // Offsets are in units of r. The outermost disc edges reach 0.24 sideways and 0.30 up and
    // down, inside the white shield's half size of 0.30 by 0.36.
    for (const glm::vec2 d : {glm::vec2(0, 0), glm::vec2(0, 0.22f), glm::vec2(0, -0.22f), glm::vec2(0.16f, 0),
                              glm::vec2(-0.16f, 0)}) {
        f.Disc(c + d * r, r * 0.08f, 0x003399);
    }
}

void France(const Field& f) {
    f.Columns({0x0055A4, 0xFFFFFF, 0xEF4135});
}

void Russia(const Field& f) {
    f.Rows({0xFFFFFF, 0x0039A6, 0xD52B1E});
}

void Greece(const Field& f) {
    for (int i = 0; i < 9; ++i) {
        // Dividing i and i + 1 separately, rather than adding up a step, gives neighbouring
        // stripes exactly the same edge. Nine stripes starting with blue also end with blue.
        f.Row(static_cast<float>(i) / 9.0f, static_cast<float>(i + 1) / 9.0f,
              i % 2 == 0 ? 0x0D5EAF : 0xFFFFFF);
    }
    const float side = 5.0f / 9.0f;
    // Makes the canton square: its side is 5/9 of the height, converted to a fraction of the
    // width. On a 90 by 60 field the side is 33.3, which is 0.37 of the width.
    const Field canton = Sub(f, 0.0f, 0.0f, side * f.H() / f.W(), side);
    canton.painter.FillRect(canton.rect, canton.Ink(0x0D5EAF));
    // One fifth of a canton five stripes high, so the bars are one stripe thick.
    canton.Cross(0.5f, 0.5f, 0.2f, 0xFFFFFF);
}

void Italy(const Field& f) {
    f.Columns({0x009246, 0xFFFFFF, 0xCE2B37});
}

void Netherlands(const Field& f) {
    f.Rows({0xAE1C28, 0xFFFFFF, 0x21468B});
}

void Sweden(const Field& f) {
    f.painter.FillRect(f.rect, f.Ink(0x006AA7));
    f.Cross(0.375f, 0.5f, 0.2f, 0xFECC00);
}

void Norway(const Field& f) {
    f.painter.FillRect(f.rect, f.Ink(0xBA0C2F));
    // White first, then blue half as thick on top, which leaves a white edge on both sides of the
    // blue.
    f.Cross(0.364f, 0.5f, 0.25f, 0xFFFFFF);
    f.Cross(0.364f, 0.5f, 0.125f, 0x00205B);
}

void Japan(const Field& f) {
    f.painter.FillRect(f.rect, f.Ink(0xFFFFFF));
    f.Disc(f.rect.center(), f.H() * 0.3f, 0xBC002D);
}

void Romania(const Field& f) {
    f.Columns({0x002B7F, 0xFCD116, 0xCE1126});
}

void Poland(const Field& f) {
    f.Rows({0xFFFFFF, 0xDC143C});
}

void Azerbaijan(const Field& f) {
    f.Rows({0x00B5E2, 0xEF3340, 0x509E2F});
    const glm::vec2 c = f.rect.center();
    const float h = f.H();
    f.Disc(c - glm::vec2(h * 0.03f, 0.0f), h * 0.15f, 0xFFFFFF);
    // Cuts the crescent from the white disc, and must keep the colour of the middle band to blend
    // into it. This works because the white disc's radius of 0.15 stays within the band's half
    // height of 0.167.
    f.Disc(c + glm::vec2(h * 0.005f, 0.0f), h * 0.125f, 0xEF3340);
    f.Star(c + glm::vec2(h * 0.1f, 0.0f), h * 0.07f, 0xFFFFFF, 8, 0.0f, 0.5f);
}

void Australia(const Field& f) {
    f.painter.FillRect(f.rect, f.Ink(0x012169));
    // Half the width and half the height, so the nested flag keeps the field's proportions.
    UnionJack(Sub(f, 0.0f, 0.0f, 0.5f, 0.5f));
    const float h = f.H();
    f.Star(f.P(0.25f, 0.75f), h * 0.15f, 0xFFFFFF, 7, kPi * 0.5f, 0.45f);
    // Star centres as fractions from the top-left corner and radii as shares of the height. Four
    // stars have seven points; the small fifth one has five.
    const struct {
        float x, y, r;
        int points;
    } cross[] = {{0.75f, 0.17f, 0.07f, 7},
                 {0.625f, 0.46f, 0.07f, 7},
                 {0.875f, 0.4f, 0.07f, 7},
                 {0.75f, 0.83f, 0.07f, 7},
                 {0.81f, 0.56f, 0.04f, 5}};
    for (const auto& star : cross) {
        f.Star(f.P(star.x, star.y), h * star.r, 0xFFFFFF, star.points, kPi * 0.5f, 0.45f);
    }
}

void UnitedKingdom(const Field& f) {
    UnionJack(f);
}

void Indonesia(const Field& f) {
    f.Rows({0xCE1126, 0xFFFFFF});
}

void Egypt(const Field& f) {
    f.Rows({0xCE1126, 0xFFFFFF, 0x1A1A1A});
    // The eagle, simplified: spread wings, a shield and a head, in gold.
    const glm::vec2 c = f.rect.center();
    const float h = f.H();
    Poly wings;
    // Corners go round the outline in order, forming a convex shape that is wide at the top. With
    // the head reaching 0.145 of the height above the middle, the whole emblem stays inside the
    // white band, which ends at 0.167.
    wings.Add(c + glm::vec2(-h * 0.14f, h * 0.07f));
    wings.Add(c + glm::vec2(h * 0.14f, h * 0.07f));
    wings.Add(c + glm::vec2(h * 0.06f, -h * 0.1f));
    wings.Add(c + glm::vec2(-h * 0.06f, -h * 0.1f));
    f.Shape(wings, 0xC09300);
    f.painter.FillRoundedRect(Rect::FromCenter(c - glm::vec2(0.0f, h * 0.02f), {h * 0.08f, h * 0.12f}),
                              h * 0.02f, f.Ink(0xE8B800));
    f.Disc(c + glm::vec2(0.0f, h * 0.11f), h * 0.035f, 0xC09300);
}

void Usa(const Field& f) {
    for (int i = 0; i < 13; ++i) {
        f.Row(static_cast<float>(i) / 13.0f, static_cast<float>(i + 1) / 13.0f,
              i % 2 == 0 ? 0xB22234 : 0xFFFFFF);
    }
    // 7/13 of the height, so the canton's lower edge falls exactly on the boundary below the
    // seventh stripe.
    const Field canton = Sub(f, 0.0f, 0.0f, 0.4f, 7.0f / 13.0f);
    canton.painter.FillRect(canton.rect, canton.Ink(0x3C3B6E));
    // Nine rows of stars where there is room; a lighter grid of dots where there is not.
    const bool detailed = canton.H() >= 40.0f;
    const int rows = detailed ? 9 : 4;
    for (int row = 0; row < rows; ++row) {
        // Long and short rows alternate: 6 and 5 over nine rows make 50 stars, 5 and 4 over four
        // rows make 18 dots.
        const int count = detailed ? (row % 2 == 0 ? 6 : 5) : (row % 2 == 0 ? 5 : 4);
        const float stepX = 1.0f / static_cast<float>(detailed ? 6 : 5);
        // Long rows start half a step in and short rows a full step, so the stars of one row stand
        // between those of the next. With six columns the long row begins at 1/12 and the short
        // one at 1/6.
        const float offset = (row % 2 == 0 ? 0.5f : 1.0f) * stepX;
        for (int i = 0; i < count; ++i) {
            const glm::vec2 p = canton.P(offset + stepX * static_cast<float>(i),
                                         (static_cast<float>(row) + 0.5f) / static_cast<float>(rows));
            const float r = canton.H() / static_cast<float>(rows) * (detailed ? 0.42f : 0.3f);
            if (detailed) {
                canton.Star(p, r, 0xFFFFFF);
            } else {
                canton.painter.FillCircle(p, r, canton.Ink(0xFFFFFF));
            }
        }
    }
}

using FlagDraw = void (*)(const Field&);

// A plain function pointer keeps the table constexpr and leaves each sprite's callback just one
// pointer to capture.
struct FlagDef {
    const char* name;
    FlagDraw draw;
};

// In country-code order: picture i shows country i.
constexpr std::array<FlagDef, 22> kFlags = {{{"China", China},
                                             {"India", India},
                                             {"Germany", Germany},
                                             {"Turkey", Turkey},
                                             {"Spain", Spain},
                                             {"Portugal", Portugal},
                                             {"France", France},
                                             {"Russia", Russia},
                                             {"Greece", Greece},
                                             {"Italy", Italy},
                                             {"Netherlands", Netherlands},
                                             {"Sweden", Sweden},
                                             {"Norway", Norway},
                                             {"Japan", Japan},
                                             {"Romania", Romania},
                                             {"Poland", Poland},
                                             {"Azerbaijan", Azerbaijan},
                                             {"Australia", Australia},
                                             {"UnitedKingdom", UnitedKingdom},
                                             {"Indonesia", Indonesia},
                                             {"Egypt", Egypt},
                                             {"USA", Usa}}};

void DrawFlag(engine::Painter& painter, const Rect& rect, const Color& tint, FlagDraw draw) {
    const Rect outer = art::FitAspect(rect, 1.5f);
    // Scales with the flag but never drops below 1. A flag 84 high gets a border of 3.78.
    const float border = std::max(1.0f, outer.height() * 0.045f);
    painter.FillRoundedRect(outer, border * 1.6f, art::Tinted(Rgb(0x1D2342, 0.9f), tint));
    // Taking the same border off all sides makes the field slightly wider than 3:2: 126 by 84
    // becomes about 118.4 by 76.4, a ratio of 1.55. Flag functions therefore work from W and H
    // rather than assuming 1.5.
    const Rect inner{outer.min + glm::vec2(border), outer.max - glm::vec2(border)};
    draw(Field{painter, inner, tint});
    // A faint sheen over the top half, as on cloth catching light.
    painter.FillRectGradient({{inner.min.x, inner.center().y}, inner.max},
                             art::Tinted(Color(1, 1, 1, 0.16f), tint),
                             art::Tinted(Color(1, 1, 1, 0.0f), tint));
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Drawing happens later, whenever a sprite is painted, with the rectangle and tint of
// that moment.
const std::vector<engine::Sprite>& FlagSprites() {
    static const std::vector<engine::Sprite> flags = [] {
        std::vector<engine::Sprite> all;
        all.reserve(kFlags.size());
        for (const FlagDef& def : kFlags) {
            const FlagDraw draw = def.draw;
            all.emplace_back(std::string("flag.") + def.name,
                             [draw](engine::Painter& painter, const Rect& rect, const Color& tint) {
                                 DrawFlag(painter, rect, tint, draw);
                             });
        }
        return all;
    }();
    return flags;
}

} // namespace content

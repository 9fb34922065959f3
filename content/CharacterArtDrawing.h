// content/CharacterArtDrawing.h: the 2D drawing helpers shared by the portraits, flags and medals.
//
// Shapes are built as convex polygons in fixed-size buffers, so sprites drawn every frame (the flags on
// the name panels) never allocate. Clipping keeps a shape inside a field: a flag's cross inside its
// rectangle, a shoulder inside a portrait's disc.
#pragma once

#include "engine/render.h"
#include "engine/ui.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <span>

namespace content::art {

// A convex polygon of at most kMaxPoints points, in order.
struct Poly {
    static constexpr int kMaxPoints = 96;
    std::array<glm::vec2, kMaxPoints> points{};
    int count = 0;

    void Add(const glm::vec2& p) {
        if (count < kMaxPoints) {
            points[static_cast<size_t>(count++)] = p;
        }
    }
    std::span<const glm::vec2> span() const { return {points.data(), static_cast<size_t>(count)}; }
};

// The colour as the image's tint shows it.
inline engine::Color Tinted(const engine::Color& color, const engine::Color& tint) {
    return color * tint;
}
engine::Color Mix(const engine::Color& a, const engine::Color& b, float t);
engine::Color Lighter(const engine::Color& color, float amount);
engine::Color Darker(const engine::Color& color, float amount);
// The colour as 0xRRGGBB, for code that names colours that way.
uint32_t ToRgb(const engine::Color& color);

// The largest rectangle of the given width-to-height ratio centred in `rect`.
engine::Rect FitAspect(const engine::Rect& rect, float aspect);

Poly RectPoly(const engine::Rect& rect);
// An ellipse (or an arc of one, closed by its chord) from `fromRadians` to `toRadians`, counter-clockwise.
Poly Ellipse(const glm::vec2& center, const glm::vec2& radii, int segments = 40, float fromRadians = 0.0f,
             float toRadians = 6.2831853f);
// A band of `width` from a to b (a thick straight line).
Poly Band(const glm::vec2& a, const glm::vec2& b, float width);
// A regular polygon with `sides` corners, the first at `rotationRadians` from +x.
Poly Regular(const glm::vec2& center, float radius, int sides, float rotationRadians = 1.5707963f);

// The shape turned about `pivot`.
Poly Rotated(const Poly& shape, const glm::vec2& pivot, float radians);
// An ellipse turned by `radians` (a leaf, a feather, a lock of hair).
Poly TiltedEllipse(const glm::vec2& center, const glm::vec2& radii, float radians, int segments = 24);

// The part of `shape` inside the convex `clip` (both convex).
Poly ClipConvex(const Poly& shape, const Poly& clip);
Poly ClipToRect(const Poly& shape, const engine::Rect& rect);

void Fill(engine::Painter& painter, const Poly& shape, const engine::Color& color);
// A star of `points` tips, filled as convex pieces (a centre polygon and one triangle per tip).
void FillStar(engine::Painter& painter, const glm::vec2& center, float outerRadius, float innerRadius,
              int points, float rotationRadians, const engine::Color& color);

} // namespace content::art

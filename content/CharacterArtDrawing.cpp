// content/CharacterArtDrawing.cpp: polygon building and clipping for the code-drawn pictures.
#include "content/CharacterArtDrawing.h"

#include <algorithm>
#include <cmath>

namespace content::art {

// Builds convex outlines in fixed-size Poly buffers, turns or cuts them, and hands them to a
// Painter to be filled, with a few colour and rectangle helpers alongside. A picture usually flows
// from a builder such as Ellipse or Band, through Rotated or ClipConvex if needed, into Fill.
// Shapes are passed and returned by value, so no state survives between calls. A shape that comes
// out empty, such as a Band of zero length or one clipped away entirely, can still be passed on,
// because Fill skips outlines of fewer than three points.
engine::Color Mix(const engine::Color& a, const engine::Color& b, float t) {
    return a + (b - a) * t;
}

engine::Color Lighter(const engine::Color& color, float amount) {
    // Moves the three channels toward white and leaves alpha alone: 0 keeps the colour, 1 gives
    // white.
    return engine::Color(glm::mix(glm::vec3(color), glm::vec3(1.0f), amount), color.a);
}

engine::Color Darker(const engine::Color& color, float amount) {
    return engine::Color(glm::vec3(color) * (1.0f - amount), color.a);
}

uint32_t ToRgb(const engine::Color& color) {
    const auto channel = [](float v) {
        // Clamping first keeps an overbright channel from spilling into its neighbour's bits, and
        // adding a half rounds to nearest: 0.5 becomes 128.
        return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return (channel(color.r) << 16) | (channel(color.g) << 8) | channel(color.b);
}

engine::Rect FitAspect(const engine::Rect& rect, float aspect) {
    // Tries the full width first and falls back to the full height. A 200 by 100 rectangle at
    // aspect 1 gives 200 by 200, which is too tall, so the result is 100 by 100.
    glm::vec2 size(rect.width(), rect.width() / aspect);
    if (size.y > rect.height()) {
        size = glm::vec2(rect.height() * aspect, rect.height());
    }
    return engine::Rect::FromCenter(rect.center(), size);
}

Poly RectPoly(const engine::Rect& rect) {
    Poly poly;
    poly.Add(rect.min);
    poly.Add({rect.max.x, rect.min.y});
    poly.Add(rect.max);
    poly.Add({rect.min.x, rect.max.y});
    return poly;
}

Poly Ellipse(const glm::vec2& center, const glm::vec2& radii, int segments, float fromRadians,
             float toRadians) {
    Poly poly;
    const float span = toRadians - fromRadians;
    // The threshold sits just under two pi, so the default end angle counts as a full turn. A full
    // turn omits the last point, which would repeat the first, while an arc needs both of its
    // ends: 40 segments give 40 points or 41.
    const bool full = std::abs(span) >= 6.2831f;
    // The upper limit leaves room for an arc's extra end point.
    segments = std::clamp(segments, 3, Poly::kMaxPoints - 1);
    const int steps = full ? segments : segments + 1;
    for (int i = 0; i < steps; ++i) {
        const float a = fromRadians + span * static_cast<float>(i) / static_cast<float>(segments);
        poly.Add(center + radii * glm::vec2(std::cos(a), std::sin(a)));
    }
    return poly;
}

Poly Band(const glm::vec2& a, const glm::vec2& b, float width) {
    const glm::vec2 along = b - a;
    const float length = glm::length(along);
    Poly poly;
    // Coinciding ends have no direction, and the division by the length below would fail.
    if (length <= 0.0f) {
        return poly;
    }
    const glm::vec2 side = glm::vec2(-along.y, along.x) / length * (width * 0.5f);
    poly.Add(a - side);
    poly.Add(b - side);
    poly.Add(b + side);
    poly.Add(a + side);
    return poly;
}

Poly Regular(const glm::vec2& center, float radius, int sides, float rotationRadians) {
    Poly poly;
    sides = std::clamp(sides, 3, Poly::kMaxPoints);
    for (int i = 0; i < sides; ++i) {
        const float a = rotationRadians + 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
        poly.Add(center + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
    return poly;
}

Poly Rotated(const Poly& shape, const glm::vec2& pivot, float radians) {
    // One sine and cosine serve the whole shape, and the order of the points, hence the winding,
    // is kept.
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Poly turned;
    for (int i = 0; i < shape.count; ++i) {
        const glm::vec2 d = shape.points[static_cast<size_t>(i)] - pivot;
        turned.Add(pivot + glm::vec2(d.x * c - d.y * s, d.x * s + d.y * c));
    }
    return turned;
}

Poly TiltedEllipse(const glm::vec2& center, const glm::vec2& radii, float radians, int segments) {
    return Rotated(Ellipse(center, radii, segments), center, radians);
}

namespace {

float Cross(const glm::vec2& a, const glm::vec2& b) {
    return a.x * b.y - a.y * b.x;
}

// Positive for counter-clockwise polygons.
float SignedArea(const Poly& poly) {
    float area = 0.0f;
    for (int i = 0; i < poly.count; ++i) {
        area += Cross(poly.points[static_cast<size_t>(i)],
                      poly.points[static_cast<size_t>((i + 1) % poly.count)]);
    }
    return area * 0.5f;
}

} // namespace

// Sutherland-Hodgman: the shape cut by each edge of the clip in turn.
Poly ClipConvex(const Poly& shape, const Poly& clip) {
    Poly result = shape;
    if (clip.count < 3) {
        return Poly{};
    }
    // Flips the side test for a clockwise clip, so the clip may be wound either way.
    const float winding = SignedArea(clip) >= 0.0f ? 1.0f : -1.0f;
    for (int e = 0; e < clip.count && result.count > 0; ++e) {
        const glm::vec2 a = clip.points[static_cast<size_t>(e)];
        const glm::vec2 b = clip.points[static_cast<size_t>((e + 1) % clip.count)];
        // Points exactly on the edge count as inside, so a shape that merely touches the clip's
        // border keeps them.
        const auto inside = [&](const glm::vec2& p) { return winding * Cross(b - a, p - a) >= 0.0f; };
        // Each edge cuts what the previous edges left, so the loop needs a copy to read while the
        // result is rewritten.
        const Poly input = result;
        result.count = 0;
        for (int i = 0; i < input.count; ++i) {
            const glm::vec2 p = input.points[static_cast<size_t>(i)];
            const glm::vec2 q = input.points[static_cast<size_t>((i + 1) % input.count)];
            const bool pIn = inside(p);
            const bool qIn = inside(q);
            if (pIn) {
                result.Add(p);
            }
            if (pIn != qIn) {
                const float dp = Cross(b - a, p - a);
                const float dq = Cross(b - a, q - a);
                // The two cross products have opposite signs here or one is zero, never both, so
                // the divisor is not zero. With dp = 3 and dq = -1 the crossing lies 3/4 of the
                // way from p to q.
                result.Add(p + (q - p) * (dp / (dp - dq)));
            }
        }
    }
    return result;
}

Poly ClipToRect(const Poly& shape, const engine::Rect& rect) {
    return ClipConvex(shape, RectPoly(rect));
}

void Fill(engine::Painter& painter, const Poly& shape, const engine::Color& color) {
    if (shape.count >= 3) {
        painter.FillPolygon(shape.span(), color);
    }
}

void FillStar(engine::Painter& painter, const glm::vec2& center, float outerRadius, float innerRadius,
              int points, float rotationRadians, const engine::Color& color) {
    points = std::clamp(points, 3, Poly::kMaxPoints / 2);
    // Half the angle between two tips: 36 degrees for a five-pointed star.
    const float step = 3.14159265f / static_cast<float>(points);
    Poly core;
    for (int i = 0; i < points; ++i) {
        const float tip = rotationRadians + 2.0f * step * static_cast<float>(i);
        const glm::vec2 left = center + innerRadius * glm::vec2(std::cos(tip - step), std::sin(tip - step));
        const glm::vec2 right = center + innerRadius * glm::vec2(std::cos(tip + step), std::sin(tip + step));
        const glm::vec2 point = center + outerRadius * glm::vec2(std::cos(tip), std::sin(tip));
        // One inner corner per tip is enough, because a tip's right corner is the next tip's left
        // one.
        core.Add(left);
        Poly spike;
        spike.Add(left);
        spike.Add(point);
        spike.Add(right);
        Fill(painter, spike, color);
    }
    Fill(painter, core, color);
}

} // namespace content::art

// tests/content/IconsAllocationTest.cpp: the screens' icons draw every frame, so drawing one must not touch
// the heap, and each must still draw something inside its rectangle.
#include "content/Icons.h"
#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

namespace {

// Counts shapes and checks every point against the rectangle, keeping nothing on the heap.
class CountingPainter final : public engine::Painter {
public:
    explicit CountingPainter(const engine::Rect& bounds)
        : mBounds(bounds) {}
    int shapes = 0;
    int pointsOutside = 0;

    float scale() const override { return 1.0f; }
    // Two opposite corners are enough: the other two share their x and y values.
    void FillRect(const engine::Rect& rect, const engine::Color&) override { Shape({rect.min, rect.max}); }
    void FillRectGradient(const engine::Rect& rect, const engine::Color&, const engine::Color&) override {
        Shape({rect.min, rect.max});
    }
    void FillRoundedRect(const engine::Rect& rect, float, const engine::Color&) override {
        Shape({rect.min, rect.max});
    }
    // Only the centre is checked; the radius is dropped, so a circle's rim may pass the bounds
    // uncounted.
    void FillCircle(const glm::vec2& center, float, const engine::Color&) override { Shape({center}); }
    void StrokeCircle(const glm::vec2& center, float, float, const engine::Color&) override {
        Shape({center});
    }
    // The points are read during the call and not kept, so the caller's buffer need not outlive
    // it.
    void FillPolygon(std::span<const glm::vec2> points, const engine::Color&) override { Shape(points); }
    void StrokePolyline(std::span<const glm::vec2> points, bool, float, const engine::Color&) override {
        Shape(points);
    }

private:
    // The braced list's array lives until the call ends, long enough for the span over it. Naming
    // the span type picks the other overload; passing the list on as it is would recurse.
    void Shape(std::initializer_list<glm::vec2> points) { Shape(std::span<const glm::vec2>(points)); }
    void Shape(std::span<const glm::vec2> points) {
        ++shapes;
        // The margin is a tenth of the shorter side. For the 80 by 60 rectangle below it is 6, so
        // x may run from 94 to 186 and y from 194 to 266.
        const float slack = 0.1f * std::min(mBounds.width(), mBounds.height());
        for (const glm::vec2& p : points) {
            const bool inside = p.x >= mBounds.min.x - slack && p.x <= mBounds.max.x + slack &&
                                p.y >= mBounds.min.y - slack && p.y <= mBounds.max.y + slack;
            // A NaN coordinate fails the comparisons and so counts as outside.
            pointsOutside += inside ? 0 : 1;
        }
    }
    engine::Rect mBounds;
};

TEST(Icons, DrawInsideTheirRectangleWithoutAllocating) {
    struct Case {
        const char* name;
        engine::Sprite (*make)();
    };
    namespace icons = content::icons;
    const Case cases[] = {
        {"Drop", icons::Drop},       {"Bolt", icons::Bolt},
        {"Skull", icons::Skull},     {"Clock", icons::Clock},
        {"Heart", icons::Heart},     {"Hand", icons::Hand},
        {"Crown", icons::Crown},     {"Pause", icons::Pause},
        {"Play", icons::Play},       {"Home", icons::Home},
        {"Restart", icons::Restart}, {"Flame", icons::Flame},
        {"Star", icons::Star},       {"StarToPick", icons::StarToPick},
    };
    // Set away from the origin, so an icon that ignores the rectangle's position lands outside it.
    const engine::Rect rect{{100.0f, 200.0f}, {180.0f, 260.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Sprite sprite = c.make();
        CountingPainter painter(rect);
        // Counting starts once the trace, sprite and painter exist, so only Draw is measured.
        test::allocations::Start();
        sprite.Draw(painter, rect, engine::Color(1.0f));
        // Stop comes before the expectations, whose own allocations would otherwise be counted.
        const long allocations = test::allocations::Stop();
        EXPECT_EQ(allocations, 0);
        // Without this, an icon that draws nothing would pass both other checks.
        EXPECT_GT(painter.shapes, 0);
        EXPECT_EQ(painter.pointsOutside, 0);
    }
}

} // namespace

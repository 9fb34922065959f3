// tests/content/CharacterArtTest.cpp: flags and medals draw inside their rectangles, follow the tint and
// differ from each other.
#include "content/CharacterArt.h"

#include "bots/Name_Gender_Flag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Color;
using engine::Rect;

// --------------------------------------------------------------------------------------------- Pictures

// Records what a sprite draws: the bounds of every shape and its colour.
class RecordingPainter final : public engine::Painter {
public:
    struct Mark {
        Rect bounds;
        Color color;
        int kind;
    };
    std::vector<Mark> marks;

    float scale() const override { return 1.0f; }
    void FillRect(const Rect& rect, const Color& color) override { Add(rect, color, 0); }
    void FillRectGradient(const Rect& rect, const Color& top, const Color& bottom) override {
        Add(rect, top, 1);
        Add(rect, bottom, 1);
    }
    void FillRoundedRect(const Rect& rect, float, const Color& color) override { Add(rect, color, 2); }
    void FillCircle(const glm::vec2& center, float radius, const Color& color) override {
        Add(Rect::FromCenter(center, glm::vec2(radius * 2.0f)), color, 3);
    }
    void StrokeCircle(const glm::vec2& center, float radius, float thickness, const Color& color) override {
        Add(Rect::FromCenter(center, glm::vec2(radius * 2.0f + thickness)), color, 4);
    }
    void FillPolygon(std::span<const glm::vec2> points, const Color& color) override {
        Add(Around(points, 0.0f), color, 5);
    }
    void StrokePolyline(std::span<const glm::vec2> points, bool, float thickness,
                        const Color& color) override {
        Add(Around(points, thickness * 0.5f), color, 6);
    }

    // The area the marks span, and the distinct colours they use.
    Rect Span() const {
        Rect span{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (const Mark& m : marks) {
            span.min = glm::min(span.min, m.bounds.min);
            span.max = glm::max(span.max, m.bounds.max);
        }
        return span;
    }
    size_t Colours() const {
        std::set<std::tuple<int, int, int>> colours;
        for (const Mark& m : marks) {
            colours.insert({static_cast<int>(m.color.r * 255.0f), static_cast<int>(m.color.g * 255.0f),
                            static_cast<int>(m.color.b * 255.0f)});
        }
        return colours.size();
    }
    // What was drawn, coarsely: shape kinds, colours and places relative to the rectangle.
    std::string Fingerprint(const Rect& rect) const {
        std::string print;
        for (const Mark& m : marks) {
            const glm::vec2 at = (m.bounds.center() - rect.min) / rect.size();
            print += std::to_string(m.kind) + ":" + std::to_string(static_cast<int>(m.color.r * 15.0f)) +
                     std::to_string(static_cast<int>(m.color.g * 15.0f)) +
                     std::to_string(static_cast<int>(m.color.b * 15.0f)) + "@" +
                     std::to_string(static_cast<int>(at.x * 20.0f)) + "," +
                     std::to_string(static_cast<int>(at.y * 20.0f)) + ";";
        }
        return print;
    }

private:
    void Add(const Rect& bounds, const Color& color, int kind) { marks.push_back({bounds, color, kind}); }
    static Rect Around(std::span<const glm::vec2> points, float grow) {
        Rect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (const glm::vec2& p : points) {
            r.min = glm::min(r.min, p - glm::vec2(grow));
            r.max = glm::max(r.max, p + glm::vec2(grow));
        }
        return r;
    }
};

struct PictureSet {
    const char* name;
    std::vector<engine::Sprite> sprites;
    std::vector<Rect> rects; // the sizes the game shows them at, and odd shapes
    size_t minColours;
};

std::vector<PictureSet> AllPictures() {
    return {
        {"flags",
         content::FlagSprites(),
         {{{100, 40}, {170, 90}}, {{0, 0}, {300, 300}}, {{3, 7}, {403, 107}}},
         2},
        {"medals",
         content::MedalSprites(),
         {{{0, 0}, {520, 520}}, {{40, 60}, {160, 180}}, {{0, 0}, {300, 140}}},
         4},
    };
}

TEST(CharacterArtPictures, EachDrawsInsideItsRectangleFillingItAndUnlikeTheOthers) {
    constexpr float kSlack = 0.5f; // anti-aliasing may touch the pixel at the edge
    for (const PictureSet& set : AllPictures()) {
        SCOPED_TRACE(set.name);
        for (const Rect& rect : set.rects) {
            std::set<std::string> prints;
            for (const engine::Sprite& sprite : set.sprites) {
                SCOPED_TRACE(sprite.name());
                RecordingPainter painter;
                sprite.Draw(painter, rect, Color(1.0f));
                ASSERT_FALSE(painter.marks.empty());
                const Rect span = painter.Span();
                EXPECT_GE(span.min.x, rect.min.x - kSlack);
                EXPECT_GE(span.min.y, rect.min.y - kSlack);
                EXPECT_LE(span.max.x, rect.max.x + kSlack);
                EXPECT_LE(span.max.y, rect.max.y + kSlack);
                // It fills the rectangle along its shorter side at least: no postage stamp in a corner.
                const float shorter = std::min(rect.width(), rect.height());
                EXPECT_GE(std::max(span.width(), span.height()), shorter * 0.9f);
                EXPECT_GE(painter.Colours(), set.minColours);
                prints.insert(painter.Fingerprint(rect));
            }
            EXPECT_EQ(prints.size(), set.sprites.size()) << "two pictures draw the same";
        }
    }
}

TEST(CharacterArtPictures, TheImageTintColoursEveryShape) {
    const Color tint(1.0f, 0.5f, 1.0f, 0.25f);
    for (const PictureSet& set : AllPictures()) {
        for (const engine::Sprite& sprite : set.sprites) {
            SCOPED_TRACE(sprite.name());
            RecordingPainter painter;
            sprite.Draw(painter, set.rects.front(), tint);
            for (const RecordingPainter::Mark& mark : painter.marks) {
                EXPECT_LE(mark.color.a, tint.a + 1e-4f);
                EXPECT_LE(mark.color.g, tint.g + 1e-4f);
            }
        }
    }
}

TEST(CharacterArtPictures, OneFlagPerCountryInCountryCodeOrder) {
    using Code = Name_Gender_Flag_Enums::CountryCode;
    const auto& flags = content::FlagSprites();
    ASSERT_EQ(flags.size(), static_cast<size_t>(Code::USA) + 1);
    EXPECT_EQ(flags[static_cast<size_t>(Code::China)].name(), "flag.China");
    EXPECT_EQ(flags[static_cast<size_t>(Code::Japan)].name(), "flag.Japan");
    EXPECT_EQ(flags[static_cast<size_t>(Code::UnitedKingdom)].name(), "flag.UnitedKingdom");
    EXPECT_EQ(flags[static_cast<size_t>(Code::USA)].name(), "flag.USA");
    EXPECT_EQ(content::MedalSprites().size(), 7u);
    EXPECT_EQ(content::MedalSprites().front().name(), "medal.Bronze");
    EXPECT_EQ(content::MedalSprites().back().name(), "medal.Challenge");
}

} // namespace

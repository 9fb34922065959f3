// tests/content/CharacterArtTest.cpp: the characters fit their fighter and carry what the game reads off
// them; portraits, flags and medals draw inside their rectangles, follow the tint and differ from each
// other.
#include "content/CharacterArt.h"

#include "engine/animation.h"
#include "engine/render.h"

#include "bots/CharacterManager.h"
#include "bots/Gender.h"
#include "bots/Name_Gender_Flag.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Color;
using engine::Rect;

// ------------------------------------------------------------------------------------------ Characters

constexpr float kFighterScale = 3.0f;
const glm::vec3 kHang(0.0f, -0.5f, 0.0f); // where the game hangs a model under its fighter

// The names and tags are gathered in sets, which drop duplicates. A set as large as the roster
// therefore proves that no two characters share a value.
TEST(CharacterArt, TheRosterHasBothGendersAndOneTagPerCharacter) {
    const auto& characters = content::Characters();
    ASSERT_GE(characters.size(), 20u);
    std::set<std::string> tags;
    std::set<std::string> names;
    std::set<std::string> displayNames;
    int women = 0;
    for (const content::CharacterModel& c : characters) {
        // Stops the test on a null model, since the tag and name are read through the pointer
        // further down.
        ASSERT_NE(c.model, nullptr);
        EXPECT_TRUE(c.gender == 0 || c.gender == 1) << c.displayName;
        // Gender is 0 or 1, with 1 for women, so adding the values up counts them.
        women += c.gender;
        EXPECT_TRUE(static_cast<bool>(c.portrait)) << c.displayName;
        EXPECT_FALSE(c.displayName.empty());
        tags.insert(c.model->tag());
        names.insert(c.model->name());
        displayNames.insert(c.displayName);
    }
    const int count = static_cast<int>(characters.size());
    // About half and half, so either gender finds several models in any lobby.
    EXPECT_GE(women, count / 3);
    // The bound is an integer division: a roster of 20 needs at least 6 of either gender.
    EXPECT_GE(count - women, count / 3);
    EXPECT_EQ(tags.size(), characters.size()) << "bots avoid the player's model by tag";
    EXPECT_EQ(names.size(), characters.size());
    EXPECT_EQ(displayNames.size(), characters.size());
}

class CharacterModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene must be open before Hang is called, because Hang creates its objects in
        // test.scene(). gtest makes a new fixture for each test, so models hung in one don't
        // appear in another.
        test.Open(1, [](engine::Scene&) { return true; });
    }
    // A fighter at the origin, scaled as a match scales it, with the model hung under it as the game does:
    // created first, placed afterwards.
    engine::GameObject& Hang(const content::CharacterModel& character) {
        engine::Scene& scene = test.scene();
        engine::GameObject& fighter = scene.CreateObject("Fighter");
        // The scale sits on the fighter. The model keeps a local scale of 1 below, so it takes its
        // size from its parent.
        fighter.transform().SetLocalScale(glm::vec3(kFighterScale));
        engine::GameObject& model = scene.Instantiate(*character.model, &fighter.transform());
        // Position and scale are set after Instantiate, so these values replace whatever local
        // placement the new object came with.
        model.transform().SetLocalPosition(kHang);
        model.transform().SetLocalScale(glm::vec3(1.0f));
        return model;
    }

    test::TestRuntime test;
};

// The extent of every drawn part, in the model's own frame.
struct Extent {
    // The box starts inside out, so the first vertex sets both corners. If nothing is drawn it
    // stays that way, which is why the parts are counted as well.
    glm::vec3 min{1e9f};
    glm::vec3 max{-1e9f};
    float radius = 0.0f; // the farthest point from the y axis
    int parts = 0;
};

// Walks the model and its descendants and takes in every vertex of every mesh found.
Extent Measure(const engine::GameObject& model) {
    Extent extent;
    // A std::function, because the lambda calls itself for the children and a plain auto lambda
    // can't name itself.
    const std::function<void(const engine::GameObject&)> visit = [&](const engine::GameObject& object) {
        // An object without a renderer or mesh adds nothing of its own, but its children are still
        // visited.
        if (const auto* renderer = object.GetComponent<engine::MeshRenderer>(); renderer && renderer->mesh) {
            ++extent.parts;
            for (const engine::Vertex& v : renderer->mesh->vertices()) {
                // Goes from the part's frame to the world and back into the model's frame. This
                // keeps the offsets of nested parts and cancels the fighter's scale of 3, so the
                // results can be compared with the collider's unscaled sizes.
                const glm::vec3 p =
                    model.transform().InverseTransformPoint(object.transform().TransformPoint(v.position));
                extent.min = glm::min(extent.min, p);
                extent.max = glm::max(extent.max, p);
                extent.radius = std::max(extent.radius, std::hypot(p.x, p.z));
            }
        }
        for (int i = 0; i < object.transform().childCount(); ++i) {
            visit(object.transform().GetChild(i).gameObject());
        }
    };
    visit(model);
    return extent;
}

// Checks on each character what the game looks up on a hung model (gender, sequence number,
// animation states), then its size against the capsule.
TEST_F(CharacterModelTest, EveryTemplateBuildsAMarkedAnimatedModelThatFillsTheCollider) {
    const auto& characters = content::Characters();
    for (size_t i = 0; i < characters.size(); ++i) {
        const content::CharacterModel& character = characters[i];
        SCOPED_TRACE(character.displayName);
        engine::GameObject& model = Hang(character);
        EXPECT_EQ(model.name, character.model->name());
        EXPECT_EQ(model.tag, character.model->tag());

        const auto* gender = model.GetComponent<Gender>();
        ASSERT_NE(gender, nullptr);
        EXPECT_EQ(gender->gender, character.gender);
        const auto* marker = model.GetComponent<Character>();
        ASSERT_NE(marker, nullptr);
        // The sequence number has to equal the character's place in Characters(), so reordering
        // the roster without renumbering fails here.
        EXPECT_EQ(marker->characterSequenceNumber, static_cast<int>(i));
        const auto* animator = model.GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        for (const char* state : {"Idle", "RunRun", "Level_Up"}) {
            EXPECT_TRUE(animator->HasState(state)) << state;
        }
        // No frame has run yet, so Idle must be the state the animator starts in.
        EXPECT_EQ(animator->currentState(), "Idle");

        // The collider is a capsule of radius 0.5 from -1 to 1 around the fighter's centre; the model,
        // hung half a unit down, stands on its bottom and stays under its top.
        const Extent extent = Measure(model);
        EXPECT_GE(extent.parts, 1);
        // Hung at -0.5, a model height y lies at y - 0.5 in the fighter's frame. Feet at -0.5 are
        // thus at -1, the capsule's bottom, and a head at 1.5 would be at 1, its top.
        EXPECT_NEAR(extent.min.y, -0.5f, 0.01f) << "feet on the floor";
        EXPECT_LE(extent.max.y, 1.5f) << "head inside the capsule";
        EXPECT_GE(extent.max.y, 1.2f) << "tall enough to fill it";
        // The capsule's radius is 0.5, so a part may reach 0.12 beyond it. The farthest vertex
        // decides, in whichever direction it lies.
        EXPECT_LE(extent.radius, 0.62f) << "nothing sticks far out of it";
        EXPECT_GE(extent.max.x - extent.min.x, 0.6f) << "wide enough to fill it";
        EXPECT_GE(extent.max.z, 0.45f) << "the water gun points forward";
    }
}

// Compares the mesh used for the shadow with the drawn one in two ways: it must be much cheaper,
// and its box must fit closely inside the drawn box.
TEST_F(CharacterModelTest, EachModelCastsItsShadowFromACoarseStandInOfItsOwnSize) {
    for (const content::CharacterModel& character : content::Characters()) {
        SCOPED_TRACE(character.displayName);
        const auto* body = Hang(character).GetComponentInChildren<engine::MeshRenderer>();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body->shadowMesh, nullptr);
        const engine::Mesh& drawn = *body->mesh;
        const engine::Mesh& stand = *body->shadowMesh;
        // Every vertex of the shadow pass is transformed on the thread that feeds a software rasteriser.
        EXPECT_LE(stand.vertices().size() * 4, drawn.vertices().size());
        EXPECT_LE(stand.triangleCount() * 2, drawn.triangleCount());
        // Within the drawn model, so that it casts no shadow on the model's lit side, and nearly as large,
        // so that the shadow on the floor keeps the model's size.
        const engine::Bounds& outer = drawn.bounds();
        const engine::Bounds& inner = stand.bounds();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(inner.min[axis], outer.min[axis] - 1e-4f) << axis;
            EXPECT_LE(inner.max[axis], outer.max[axis] + 1e-4f) << axis;
            EXPECT_LT(inner.min[axis], outer.min[axis] + 0.06f) << axis;
            EXPECT_GT(inner.max[axis], outer.max[axis] - 0.06f) << axis;
        }
    }
}

TEST_F(CharacterModelTest, EachModelIsDrawnFromAfarByACoarserCutOfTheSameOutline) {
    for (const content::CharacterModel& character : content::Characters()) {
        SCOPED_TRACE(character.displayName);
        const auto* body = Hang(character).GetComponentInChildren<engine::MeshRenderer>();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body->farMesh, nullptr);
        // A height of zero or less is refused, so every model must come with a real threshold for
        // its far mesh.
        EXPECT_GT(body->farScreenHeight, 0.0f);
        const engine::Mesh& drawn = *body->mesh;
        const engine::Mesh& far = *body->farMesh;
        // A full lobby draws most fighters from afar, every triangle set up on the thread that feeds a
        // software rasteriser.
        EXPECT_LE(far.triangleCount() * 4, drawn.triangleCount() * 3);
        // Every part is still there: the outline, and so the batch's bounds, hardly move.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(far.bounds().min[axis], drawn.bounds().min[axis], 0.03f) << axis;
            EXPECT_NEAR(far.bounds().max[axis], drawn.bounds().max[axis], 0.03f) << axis;
        }
    }
}

// The model's soles, in the fighter's frame.
glm::vec3 Soles(const engine::GameObject& model) {
    // The model must have a parent, as it does after Hang, since the pointer is dereferenced at
    // once.
    const engine::Transform& fighter = *model.transform().parent();
    // The point 0.5 below the model's origin is where its feet are. For a model resting at kHang
    // the result is (0, -1, 0), the bottom of the fighter's capsule.
    return fighter.InverseTransformPoint(model.transform().TransformPoint(glm::vec3(0.0f, -0.5f, 0.0f)));
}

// Runs the three states one after another on the first character and follows its soles. A clip
// that overwrote the hung position instead of moving around it would show up as a shift away from
// the floor point.
TEST_F(CharacterModelTest, AnimationKeepsTheModelStandingWhereTheGameHungIt) {
    engine::GameObject& model = Hang(content::Characters().front());
    auto& animator = *model.GetComponent<engine::Animator>();
    const glm::vec3 floor = kHang + glm::vec3(0.0f, -0.5f, 0.0f);

    float highest = -1e9f;
    for (int frame = 0; frame < 90; ++frame) {
        // A frame runs before each measurement, so the pose is one the animator has applied and
        // not the one Hang left.
        test.Frames(1);
        const glm::vec3 soles = Soles(model);
        EXPECT_NEAR(soles.x, floor.x, 1e-3f);
        EXPECT_NEAR(soles.z, floor.z, 1e-3f);
        // The soles may rise but not sink, apart from rounding; otherwise the feet would go
        // through the floor.
        EXPECT_GE(soles.y, floor.y - 1e-3f);
        highest = std::max(highest, soles.y);
    }
    EXPECT_LT(highest - floor.y, 0.05f) << "idle only bobs gently";

    animator.Play("RunRun");
    // Reset for each state, or the highest point of the previous one would count towards this one.
    highest = -1e9f;
    for (int frame = 0; frame < 60; ++frame) {
        test.Frames(1);
        const glm::vec3 soles = Soles(model);
        EXPECT_NEAR(glm::length(glm::vec2(soles.x, soles.z) - glm::vec2(floor.x, floor.z)), 0.0f, 1e-3f);
        EXPECT_GE(soles.y, floor.y - 1e-3f);
        highest = std::max(highest, soles.y);
    }
    // The lower bound matters as much as the upper: a clip that didn't move the model at all would
    // pass the other checks.
    EXPECT_GT(highest - floor.y, 0.03f) << "the run hops";
    EXPECT_LT(highest - floor.y, 0.15f);

    animator.Play("Level_Up");
    highest = -1e9f;
    // The sideways and floor checks are left out here; what counts is that the jump rises more
    // than 0.5 at some point in these frames.
    for (int frame = 0; frame < 54; ++frame) {
        test.Frames(1);
        highest = std::max(highest, Soles(model).y);
    }
    EXPECT_GT(highest - floor.y, 0.5f) << "the level-up jumps";
    test.Frames(3);
    // Nothing calls Play again, so the animator has to leave Level_Up by itself and be back in the
    // run within 57 frames of the call.
    EXPECT_EQ(animator.currentState(), "RunRun");
    // The tolerance is wider than in the standing checks because the run is playing again and its
    // hop may already lift the model.
    EXPECT_NEAR(Soles(model).y, floor.y, 0.08f);
}

// --------------------------------------------------------------------------------------------- Pictures

// Records what a sprite draws: the bounds of every shape and its colour.
class RecordingPainter final : public engine::Painter {
public:
    // One drawn shape, reduced to its bounding box. The kind is a number per drawing call, from 0
    // for a plain rectangle to 6 for a polyline, so that Fingerprint can tell a circle from a
    // square in the same place.
    struct Mark {
        Rect bounds;
        Color color;
        int kind;
    };
    std::vector<Mark> marks;

    float scale() const override { return 1.0f; }
    void FillRect(const Rect& rect, const Color& color) override { Add(rect, color, 0); }
    // A gradient leaves two marks with the same bounds, so both its colours are counted and both
    // are checked against the tint.
    void FillRectGradient(const Rect& rect, const Color& top, const Color& bottom) override {
        Add(rect, top, 1);
        Add(rect, bottom, 1);
    }
    void FillRoundedRect(const Rect& rect, float, const Color& color) override { Add(rect, color, 2); }
    void FillCircle(const glm::vec2& center, float radius, const Color& color) override {
        Add(Rect::FromCenter(center, glm::vec2(radius * 2.0f)), color, 3);
    }
    void StrokeCircle(const glm::vec2& center, float radius, float thickness, const Color& color) override {
        // A stroke lies half inside and half outside its circle, which adds half the thickness on
        // each side. A radius of 10 with a thickness of 4 gives a box 24 wide.
        Add(Rect::FromCenter(center, glm::vec2(radius * 2.0f + thickness)), color, 4);
    }
    void FillPolygon(std::span<const glm::vec2> points, const Color& color) override {
        Add(Around(points, 0.0f), color, 5);
    }
    void StrokePolyline(std::span<const glm::vec2> points, bool, float thickness,
                        const Color& color) override {
        // Each point grows by half the line's thickness. Whether the line is closed makes no
        // difference, since a segment between two of the points stays within the box around them.
        Add(Around(points, thickness * 0.5f), color, 6);
    }

    // The area the marks span, and the distinct colours they use.
    Rect Span() const {
        // Starts inside out, like Extent. Without marks the result means nothing, so the caller
        // checks that something was drawn first.
        Rect span{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (const Mark& m : marks) {
            span.min = glm::min(span.min, m.bounds.min);
            span.max = glm::max(span.max, m.bounds.max);
        }
        return span;
    }
    // Colours are compared as whole steps of 255, so tiny differences in the float values don't
    // count as new colours. Alpha is left out: the same colour at two opacities is one colour.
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
            // The centre is taken relative to the rectangle, from 0 to 1 within it, so the print
            // describes the layout and not the position on the screen.
            const glm::vec2 at = (m.bounds.center() - rect.min) / rect.size();
            // Values are cut to 16 steps per colour channel and twentieths of the rectangle. A
            // centre a quarter of the way across becomes 5. Two pictures thus have to differ
            // visibly, not by a rounding error, and the order in which shapes are drawn counts
            // too.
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
    // The box around the points, widened by grow on each side. Without points it stays inside out.
    static Rect Around(std::span<const glm::vec2> points, float grow) {
        Rect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (const glm::vec2& p : points) {
            r.min = glm::min(r.min, p - glm::vec2(grow));
            r.max = glm::max(r.max, p + glm::vec2(grow));
        }
        return r;
    }
};

// A family of sprites that share the same rectangles and the same least number of colours. The
// first rectangle is also the one used by the tint test.
struct PictureSet {
    const char* name;
    std::vector<engine::Sprite> sprites;
    std::vector<Rect> rects; // the sizes the game shows them at, and odd shapes
    size_t minColours;
};

std::vector<engine::Sprite> Portraits() {
    std::vector<engine::Sprite> portraits;
    for (const content::CharacterModel& c : content::Characters()) {
        portraits.push_back(c.portrait);
    }
    return portraits;
}

// Each set gets square and oblong rectangles, some of them away from the origin. A picture that
// assumed a square, or forgot to add the rectangle's corner, would then draw outside it.
std::vector<PictureSet> AllPictures() {
    return {
        {"portraits", Portraits(), {{{10, 20}, {310, 320}}, {{0, 0}, {96, 96}}, {{5, 5}, {305, 155}}}, 5},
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
            // Prints are gathered per rectangle, so the pictures must differ from each other at
            // every size and shape tested.
            std::set<std::string> prints;
            for (const engine::Sprite& sprite : set.sprites) {
                SCOPED_TRACE(sprite.name());
                // A new painter for each sprite, as marks pile up in it and those of the previous
                // picture would count for this one.
                RecordingPainter painter;
                // White leaves the sprite's own colours as they are, so the colour count and the
                // print describe the picture itself.
                sprite.Draw(painter, rect, Color(1.0f));
                ASSERT_FALSE(painter.marks.empty());
                const Rect span = painter.Span();
                EXPECT_GE(span.min.x, rect.min.x - kSlack);
                EXPECT_GE(span.min.y, rect.min.y - kSlack);
                EXPECT_LE(span.max.x, rect.max.x + kSlack);
                EXPECT_LE(span.max.y, rect.max.y + kSlack);
                // It fills the rectangle along its shorter side at least: no postage stamp in a corner.
                const float shorter = std::min(rect.width(), rect.height());
                // The longer side of what was drawn must reach nine tenths of the rectangle's
                // shorter side. In a rectangle of 300 by 150 that is 135, so a square badge passes
                // there without filling the width.
                EXPECT_GE(std::max(span.width(), span.height()), shorter * 0.9f);
                EXPECT_GE(painter.Colours(), set.minColours);
                prints.insert(painter.Fingerprint(rect));
            }
            EXPECT_EQ(prints.size(), set.sprites.size()) << "two pictures draw the same";
        }
    }
}

TEST(CharacterArtPictures, TheImageTintColoursEveryShape) {
    // Green and alpha are lowered while red and blue stay at 1. A shape that ignored the tint
    // would be caught by its alpha, and a shape that followed the alpha alone could still be
    // caught by its green.
    const Color tint(1.0f, 0.5f, 1.0f, 0.25f);
    for (const PictureSet& set : AllPictures()) {
        for (const engine::Sprite& sprite : set.sprites) {
            SCOPED_TRACE(sprite.name());
            RecordingPainter painter;
            sprite.Draw(painter, set.rects.front(), tint);
            for (const RecordingPainter::Mark& mark : painter.marks) {
                // Multiplying a channel of at most 1 by the tint can't exceed the tint, so the
                // tint's own value is the upper limit whatever colour the shape has.
                EXPECT_LE(mark.color.a, tint.a + 1e-4f);
                EXPECT_LE(mark.color.g, tint.g + 1e-4f);
            }
        }
    }
}

// Where the device makes pictures, a portrait is its model's head and shoulders inside the badge.
TEST_F(CharacterModelTest, PortraitsPictureTheirModelsHeadAndShouldersInsideTheBadge) {
    // Stands in for a device that can make pictures: it keeps each snapshot with its rectangle and
    // merely counts the other shapes. RecordingPainter doesn't override DrawSnapshot, so the tests
    // above get the base class's answer there.
    struct PicturePainter final : engine::Painter {
        std::vector<std::pair<std::shared_ptr<const engine::Snapshot>, Rect>> pictures;
        int shapes = 0;
        float scale() const override { return 1.0f; }
        void FillRect(const Rect&, const Color&) override { ++shapes; }
        void FillRectGradient(const Rect&, const Color&, const Color&) override { ++shapes; }
        void FillRoundedRect(const Rect&, float, const Color&) override { ++shapes; }
        void FillCircle(const glm::vec2&, float, const Color&) override { ++shapes; }
        void StrokeCircle(const glm::vec2&, float, float, const Color&) override { ++shapes; }
        void FillPolygon(std::span<const glm::vec2>, const Color&) override { ++shapes; }
        void StrokePolyline(std::span<const glm::vec2>, bool, float, const Color&) override { ++shapes; }
        bool DrawSnapshot(const std::shared_ptr<const engine::Snapshot>& snapshot, const Rect& rect, float,
                          const Color&) override {
            // The shared pointer keeps the snapshot alive after Draw returns, as it is examined
            // further down.
            pictures.emplace_back(snapshot, rect);
            // Reports the picture as drawn. The shape count below then shows that the sprite
            // didn't draw a face as well.
            return true;
        }
    };
    const Rect rect{{10, 20}, {310, 320}};
    std::set<const engine::Mesh*> meshes;
    for (const content::CharacterModel& character : content::Characters()) {
        SCOPED_TRACE(character.displayName);
        PicturePainter painter;
        character.portrait.Draw(painter, rect, Color(1.0f));
        // Exactly one picture is required, and the test must stop otherwise, because front() on an
        // empty list is undefined.
        ASSERT_EQ(painter.pictures.size(), 1u);
        const auto& [snapshot, inside] = painter.pictures.front();
        EXPECT_LE(painter.shapes, 6) << "the badge only; no drawn face under the picture";
        EXPECT_GE(inside.min.x, rect.min.x);
        EXPECT_LE(inside.max.x, rect.max.x);
        // The rectangle is 300 wide, so the picture has to be more than 240 wide.
        EXPECT_GT(inside.width(), rect.width() * 0.8f);

        engine::GameObject& model = Hang(character);
        const auto* body = model.GetComponentInChildren<engine::MeshRenderer>();
        ASSERT_NE(body, nullptr);
        // Compares the pointers and not the contents: the portrait must share the mesh that the
        // hung model draws with.
        EXPECT_EQ(snapshot->mesh, body->mesh) << "the picture is of the model itself";
        meshes.insert(snapshot->mesh.get());

        engine::RenderFrame frame;
        // Plans the snapshot's own camera without a graphics device; the matrices of the first
        // pass are then enough to work out where a point lands.
        engine::PlanSnapshot(*snapshot, frame);
        const glm::mat4 viewProjection = frame.passes[0].projection * frame.passes[0].view;
        // Projects a point on the vertical line through the middle of the model. Dividing by w
        // gives the height on the picture, where -1 is the lower edge and 1 the upper edge.
        const auto heightOnPicture = [&](float y) {
            const engine::Bounds& b = snapshot->mesh->bounds();
            const glm::vec4 clip = viewProjection * glm::vec4(b.center().x, y, b.center().z, 1.0f);
            return clip.y / clip.w;
        };
        const engine::Bounds& bounds = snapshot->mesh->bounds();
        EXPECT_LT(heightOnPicture(bounds.max.y), 1.0f) << "the top of the head is in the picture";
        // The picture runs from -1 to 1, so a value between 0.6 and 1 puts the top of the head in
        // the uppermost fifth.
        EXPECT_GT(heightOnPicture(bounds.max.y), 0.6f) << "and near its top";
        EXPECT_LT(heightOnPicture(bounds.min.y), -1.0f) << "the feet are not";
        // A transparent background lets the badge drawn by the sprite show around the head.
        EXPECT_EQ(snapshot->background.a, 0.0f);
    }
    // The set holds mesh addresses, so its size equals the roster's only if no two characters
    // share a mesh.
    EXPECT_EQ(meshes.size(), content::Characters().size());
}

TEST(CharacterArtPictures, OneFlagPerCountryInCountryCodeOrder) {
    using Code = Name_Gender_Flag_Enums::CountryCode;
    const auto& flags = content::FlagSprites();
    // USA must be the last country code and the codes must count up from 0 without gaps for this
    // size to fit. A country added after it has to extend this check, and its flag belongs at the
    // place of its code.
    ASSERT_EQ(flags.size(), static_cast<size_t>(Code::USA) + 1);
    // Flags are looked up by the code's number, so a flag inserted in the wrong place would shift
    // the ones behind it. Names are sampled at several codes to catch that.
    EXPECT_EQ(flags[static_cast<size_t>(Code::China)].name(), "flag.China");
    EXPECT_EQ(flags[static_cast<size_t>(Code::Japan)].name(), "flag.Japan");
    EXPECT_EQ(flags[static_cast<size_t>(Code::UnitedKingdom)].name(), "flag.UnitedKingdom");
    EXPECT_EQ(flags[static_cast<size_t>(Code::USA)].name(), "flag.USA");
    // The medals are checked by their number and by the first and last name; the order of those
    // between is not tested here.
    EXPECT_EQ(content::MedalSprites().size(), 7u);
    EXPECT_EQ(content::MedalSprites().front().name(), "medal.Bronze");
    EXPECT_EQ(content::MedalSprites().back().name(), "medal.Challenge");
}

} // namespace

// content/CharacterArtMesh.cpp: a character's 3D model, sculpted from primitives into one flat-shaded mesh.
//
// Proportions are chibi on purpose: a big head with its hair or hat is what a camera looking down at 60
// degrees sees first, so that is where the characters differ most.
#include "engine/math.h"

#include "content/CharacterArtDrawing.h"
#include "content/CharacterArtLook.h"

#include <algorithm>
#include <cmath>

namespace content::art {

namespace {

using engine::Place;
using engine::Rgb;

// Turns a CharacterLook into a single mesh by adding placed primitives to a MeshBuilder. The
// public builders differ in the Cut they give to Sculpt, which makes one Sculptor and passes it
// through the legs, torso, arms, face, hair and headwear functions in turn. Those functions choose
// positions and colours from the look and from the Frame of its body shape, while the Sculptor
// decides for the current Cut how finely a piece is cut and whether it is left out. Much of the
// headwear is placed from HairVolume, so a change to the size of the hair must be matched there.
constexpr float kFeetY = -0.5f;
constexpr uint32_t kWaterBlue = 0x3FD6FF;
constexpr uint32_t kInk = 0x23202A;
constexpr uint32_t kWhite = 0xFFFFFF;

// Where the body's parts sit for one body shape.
struct Frame {
    float torsoX = 0.25f; // half width
    float torsoZ = 0.2f;  // half depth
    float waistY = -0.06f;
    float chestY = 0.56f; // top of the torso
    float headR = 0.34f;
    // The head's centre. With the default radius the skull ends near 0.935 + 0.34 = 1.275, which
    // leaves a little over 0.2 for hair and headwear below the model frame's limit of 1.5.
    float headY = 0.935f;
    float legX = 0.12f;
    float legR = 0.09f;
    float armR = 0.075f;
};

// The lists below fill Frame by position, so adding or reordering one of its fields means changing
// every list. The regular body is simply Frame's own defaults.
Frame FrameFor(BodyShape shape) {
    switch (shape) {
    case BodyShape::Slim:
        return {0.21f, 0.17f, -0.06f, 0.56f, 0.335f, 0.935f, 0.105f, 0.082f, 0.068f};
    case BodyShape::Petite:
        return {0.205f, 0.165f, -0.06f, 0.53f, 0.36f, 0.915f, 0.1f, 0.08f, 0.066f};
    case BodyShape::Regular:
        return {};
    case BodyShape::Stocky:
        return {0.3f, 0.24f, -0.06f, 0.58f, 0.34f, 0.95f, 0.14f, 0.105f, 0.09f};
    case BodyShape::Round:
        return {0.34f, 0.3f, -0.06f, 0.56f, 0.335f, 0.945f, 0.15f, 0.1f, 0.085f};
    }
    return {};
}

// Gives the rotation that carries +y onto the direction, built from the axis perpendicular to both
// and the angle between them. Limbs, spikes, horns and ears are aimed with it.
glm::quat FromUp(const glm::vec3& direction) {
    const glm::vec3 d = engine::Normalized(direction);
    const glm::vec3 axis = glm::cross(engine::kUp, d);
    const float along = glm::dot(engine::kUp, d);
    // A direction along the y axis leaves no perpendicular axis to normalise. Straight up needs no
    // turn, and straight down takes a half turn about the x axis.
    if (glm::length(axis) < 1e-5f) {
        return along > 0.0f ? engine::kIdentity : engine::AngleAxis(180.0f, engine::kRight);
    }
    // Rounding can push the dot product slightly past 1, where acos would return NaN, hence the
    // clamp.
    return engine::AngleAxis(glm::degrees(std::acos(std::clamp(along, -1.0f, 1.0f))), glm::normalize(axis));
}

// How finely a model is cut: as it is drawn up close; as it is drawn from afar (every part, round ones
// with half the corners); or as the coarse stand-in that draws its shadow.
enum class Cut : uint8_t { Drawn, Far, Shadow };

// Parts smaller than this across (model units) leave no shadow worth drawing: at the shadow map's texels
// (some 6 cm on a fighter three times this size) the filter spreads them to nothing.
constexpr float kLeastShadowPart = 0.08f;

// Gems smaller than this (largest radius, model units) are cut as bare icosahedra from afar: a few pixels
// across, the twenty faces draw the same dot as eighty, for a quarter of the triangles.
constexpr float kFarSmallGem = 0.09f;

// The character's primitives, placed in the model frame.
class Sculptor {
public:
    Sculptor(const CharacterLook& look, Cut cut)
        : look(look)
        , frame(FrameFor(look.body))
        , head(0.0f, frame.headY, 0.0f)
        , mCut(cut) {
        // The stand-in's normals go unused: shared corners leave fewer vertices to transform.
        mBuilder.SetFlatShading(cut != Cut::Shadow);
    }

    // Held by reference, so the look must outlive the Sculptor. Sculpt keeps to this by creating
    // and using the Sculptor within one call.
    const CharacterLook& look;
    // Must stay declared before the head, whose initialiser reads frame.headY: members are
    // initialised in the order of declaration.
    const Frame frame;
    const glm::vec3 head;

    // Features on the face's surface shade nothing the head does not: only the drawn cut has them.
    bool detailed() const { return mCut != Cut::Shadow; }

    void Ellipsoid(const glm::vec3& center, const glm::vec3& radii, uint32_t rgb,
                   const glm::quat& rotation = engine::kIdentity, int segments = 10, int rings = 7) {
        if (Casts(2.0f * std::max({radii.x, radii.y, radii.z}))) {
            // The scale is the full width, so the radii are doubled. With the default arguments
            // the coarser cuts use 5 segments instead of 10 but keep the 7 rings, because Coarse
            // does not halve an odd number.
            mBuilder.AddSphere(Place(center, rotation, radii * 2.0f), Rgb(rgb), Coarse(segments, 5),
                               Coarse(rings, 3));
        }
    }
    void Gem(const glm::vec3& center, const glm::vec3& radii, uint32_t rgb,
             const glm::quat& rotation = engine::kIdentity, int detail = 1) {
        if (Casts(2.0f * std::max({radii.x, radii.y, radii.z}))) {
            // An icosahedron lies a fifth inside its sphere: too far for the large shells (helmets, hair).
            const float largest = std::max({radii.x, radii.y, radii.z});
            // The detail in the shadow cut. A shell with a radius above 0.2 keeps at most one
            // level of subdivision, and anything smaller gets none.
            const int coarse = largest > 0.2f ? std::min(detail, 1) : 0;
            // The helmet shell, asked for at detail 2, is drawn at 2 and cut at 1 both from afar
            // and for the shadow. A regular hand, of radius 0.094, gets 1, 1 and 0, as it is just
            // above the far cut's limit for small gems.
            mBuilder.AddIcosphere(Place(center, rotation, radii * 2.0f), Rgb(rgb),
                                  mCut == Cut::Drawn ? detail
                                  : mCut == Cut::Far ? (largest < kFarSmallGem ? 0 : std::min(detail, 1))
                                                     : coarse);
        }
    }
    void Box(const glm::vec3& center, const glm::vec3& size, uint32_t rgb,
             const glm::quat& rotation = engine::kIdentity) {
        // The longest side decides, so a thin but long strip such as a hood string of 0.12 still
        // reaches the shadow cut.
        if (Casts(std::max({size.x, size.y, size.z}))) {
            mBuilder.AddBox(Place(center, rotation, size), Rgb(rgb));
        }
    }
    // A rounded limb from a to b.
    void Limb(const glm::vec3& a, const glm::vec3& b, float radius, uint32_t rgb, int segments = 8) {
        // a and b are the centres of the rounded ends, not the tips, so the limb reaches one
        // radius beyond both. Callers must allow for that when a limb has to stop at a surface.
        const float length = glm::length(b - a);
        if (Casts(length + 2.0f * radius)) {
            mBuilder.AddCapsule(Place((a + b) * 0.5f, FromUp(b - a)), Rgb(rgb), radius,
                                length + 2.0f * radius, Coarse(segments, 4), Coarse(2, 1));
        }
    }
    // A capsule standing on y, of the given half extents.
    void Pill(const glm::vec3& center, const glm::vec3& halfExtents, uint32_t rgb, int segments = 12) {
        if (Casts(2.0f * std::max({halfExtents.x, halfExtents.y, halfExtents.z}))) {
            // The base capsule has radius 0.5 and height 2, so x and z are scaled by twice the
            // half extent but y by the half extent itself. The rounded ends are squashed along
            // with the rest.
            mBuilder.AddCapsule(Place(center, engine::kIdentity,
                                      glm::vec3(halfExtents.x * 2.0f, halfExtents.y, halfExtents.z * 2.0f)),
                                Rgb(rgb), 0.5f, 2.0f, Coarse(segments, 6), 3);
        }
    }
    void Cylinder(const glm::vec3& center, float radius, float height, uint32_t rgb,
                  const glm::quat& rotation = engine::kIdentity, int segments = 12,
                  const glm::vec3& scale = glm::vec3(1.0f)) {
        // Measures the piece after scaling, taking the larger of its width and its height. The
        // stripes rely on this: they pass radius 0.5 and put the torso's real size in the scale.
        if (Casts(std::max(2.0f * radius * std::max(scale.x, scale.z), height * scale.y))) {
            mBuilder.AddCylinder(Place(center, rotation, scale), Rgb(rgb), radius, height,
                                 Coarse(segments, 5));
        }
    }
    void Cone(const glm::vec3& base, float radius, float height, uint32_t rgb,
              const glm::quat& rotation = engine::kIdentity, int segments = 10,
              const glm::vec3& scale = glm::vec3(1.0f)) {
        if (Casts(std::max(2.0f * radius * std::max(scale.x, scale.z), height * scale.y))) {
            // The position is the centre of the cone's base, not its middle, so the tip lies one
            // height away along the rotated y axis. The bow and the crown place parts by that tip.
            mBuilder.AddCone(Place(base, rotation, scale), Rgb(rgb), radius, height, Coarse(segments, 4));
        }
    }
    void Ring(const glm::vec3& center, float ringRadius, float tube, uint32_t rgb,
              const glm::quat& rotation = engine::kIdentity, const glm::vec3& scale = glm::vec3(1.0f),
              int segments = 16) {
        if (Casts(2.0f * (ringRadius + tube) * std::max({scale.x, scale.y, scale.z}))) {
            // A ring needs at least 8 segments to stay round, so one of 16 is halved to 8 and one
            // of 18 to 9, while one of 14 keeps its 14.
            mBuilder.AddTorus(Place(center, rotation, scale), Rgb(rgb), ringRadius, tube, Coarse(segments, 8),
                              Coarse(6, 3));
        }
    }
    // A band of small boxes along an arc of an ellipse in the plane spanned by `u` and `v`.
    void Arc(const glm::vec3& center, const glm::vec3& u, const glm::vec3& v, const glm::vec2& radii,
             float fromDegrees, float toDegrees, const glm::vec2& thickness, uint32_t rgb, int steps = 9) {
        // Splits the angle into equal steps and lays one box along each chord. Angles run from `u`
        // toward `v`: with right and up, 0 degrees is the right side and 90 the top.
        for (int i = 0; i < steps; ++i) {
            const float a0 = glm::radians(fromDegrees + (toDegrees - fromDegrees) * static_cast<float>(i) /
                                                            static_cast<float>(steps));
            const float a1 =
                glm::radians(fromDegrees + (toDegrees - fromDegrees) * static_cast<float>(i + 1) /
                                               static_cast<float>(steps));
            const glm::vec3 p0 = center + u * (radii.x * std::cos(a0)) + v * (radii.y * std::sin(a0));
            const glm::vec3 p1 = center + u * (radii.x * std::cos(a1)) + v * (radii.y * std::sin(a1));
            const glm::vec3 along = p1 - p0;
            // The box's length follows the chord and its y axis points away from the centre when
            // the angle increases. So thickness.x is the band's width across the plane of the arc,
            // and thickness.y is how far it stands off the surface.
            const glm::quat facing = engine::LookRotation(along, glm::cross(along, glm::cross(u, v)));
            // Boxes 15 percent longer than their chords overlap at the joints, which closes the
            // wedge-shaped gaps that would open on the outer side of the bend.
            Box((p0 + p1) * 0.5f, glm::vec3(thickness.x, thickness.y, glm::length(along) * 1.15f), rgb,
                facing);
        }
    }

    // A point on the head's surface (or `lift` outside it) in a direction from its centre.
    glm::vec3 OnHead(const glm::vec3& direction, float lift = 0.0f) const {
        // Treats the head as a plain sphere, although Face draws it 3 percent wider and 2 percent
        // lower than that. Small negative lifts sink a feature into the skin so that it does not
        // seem to float. The direction need not have unit length.
        return head + engine::Normalized(direction) * (frame.headR + lift);
    }
    glm::quat Facing(const glm::vec3& direction) const {
        // Turns a part's z axis outward along the direction, so the z size of a part placed with
        // it is its depth out of the face.
        return engine::LookRotation(engine::Normalized(direction));
    }

    std::shared_ptr<const engine::Mesh> Build() const {
        // The suffix keeps the names of one character's three meshes apart.
        return mBuilder.Build(mCut == Cut::Drawn ? look.name
                                                 : look.name + (mCut == Cut::Far ? "Far" : "Shadow"));
    }

private:
    // The stand-in leaves out what is too small to shadow anything.
    bool Casts(float across) const { return mCut != Cut::Shadow || across >= kLeastShadowPart; }
    // Round shapes in the stand-in take every other corner of the drawn ones where that leaves at least
    // `least`: a subset of the drawn corners, so that each stand-in shape lies within its drawn shape.
    int Coarse(int corners, int least) const {
        // Here 12 with a least of 6 becomes 6, 7 stays because an odd count has no regular half,
        // and 14 with a least of 8 stays because 7 would be too few. The far cut follows the same
        // rule as the shadow cut.
        return mCut == Cut::Drawn || corners % 2 != 0 || corners / 2 < least ? corners : corners / 2;
    }

    // Collects the primitives from every part function. The cut is fixed at construction, so one
    // Sculptor yields one version of the character.
    engine::MeshBuilder mBuilder;
    Cut mCut;
};

// ------------------------------------------------------------------------------------------------ Body

void Legs(Sculptor& s) {
    const Frame& f = s.frame;
    const CharacterLook& look = s.look;
    // Both legs come from the same numbers, with `side` mirroring x. The same pattern recurs below
    // for arms, eyes, ears and paired ornaments.
    for (const float side : {-1.0f, 1.0f}) {
        const float x = side * f.legX;
        const glm::vec3 hip(x, -0.06f, 0.0f);
        const glm::vec3 knee(x, -0.22f, 0.01f);
        const glm::vec3 ankle(x, -0.4f, 0.0f);
        // Looks at the bottom style alone, even under a dress, so a dress combined with trousers
        // shows trouser-coloured legs below its hem.
        switch (look.bottom) {
        case BottomStyle::Pants:
            s.Limb(hip, ankle, f.legR, look.bottomColor);
            break;
        case BottomStyle::Shorts:
            // A thin skin leg runs the full length and a wider, shorter tube covers its upper
            // part. The factors 0.85 and 1.15 keep the cloth clear of the skin.
            s.Limb(hip, ankle, f.legR * 0.85f, look.skin);
            s.Limb(hip, knee, f.legR * 1.15f, look.bottomColor);
            break;
        case BottomStyle::Skirt:
            // The skirt itself is added by Torso, so this case leaves the legs bare.
            s.Limb(hip, ankle, f.legR * 0.85f, look.skin);
            break;
        }
        // Shoe with a sole of a contrasting shade, its bottom on the floor.
        const glm::vec3 shoe(x, kFeetY + 0.075f, 0.035f);
        // The shoe's box starts 0.02 above the floor and the sole below fills the lowest 0.04, so
        // the two overlap and no gap shows between them.
        s.Box(shoe, {f.legR * 2.0f + 0.03f, 0.11f, 0.27f}, look.shoeColor);
        s.Gem(shoe + glm::vec3(0.0f, 0.0f, 0.1f), {f.legR + 0.015f, 0.055f, 0.06f}, look.shoeColor);
        // Adds the three channels, out of at most 765. White shoes reach 765 and get the dark
        // sole, while a shoe of 0x23202A gives 35 + 32 + 42 = 109 and gets the light one.
        const bool darkShoe = (((look.shoeColor >> 16) & 0xFF) + ((look.shoeColor >> 8) & 0xFF) +
                               (look.shoeColor & 0xFF)) < 300;
        s.Box({x, kFeetY + 0.02f, 0.04f}, {f.legR * 2.0f + 0.05f, 0.04f, 0.3f},
              darkShoe ? 0xE8E8EE : 0x4A4A58);
    }
}

void Torso(Sculptor& s) {
    const Frame& f = s.frame;
    const CharacterLook& look = s.look;
    const float height = f.chestY - f.waistY;
    // For the regular body the height is 0.62 and the centre 0.27, so the torso spans -0.04 to
    // 0.58. The extra 0.02 lifts its rounded top slightly above chestY, into the neck.
    const glm::vec3 center(0.0f, (f.chestY + f.waistY) * 0.5f + 0.02f, 0.0f);
    s.Pill(center, {f.torsoX, height * 0.5f, f.torsoZ}, look.topColor);
    // Hips in the trousers' colour, or the dress's skirt.
    if (look.top != TopStyle::Dress) {
        // Slightly narrower than the torso, so the trousers stay hidden where the torso has its
        // full width and appear where its lower end rounds off.
        s.Pill({0.0f, -0.02f, 0.0f}, {f.torsoX * 0.96f, 0.12f, f.torsoZ * 0.96f}, look.bottomColor);
    }
    // A dress takes precedence over a skirt: with both set, one skirt is built, in the top's
    // colour.
    if (look.top == TopStyle::Dress || look.bottom == BottomStyle::Skirt) {
        const uint32_t skirt = look.top == TopStyle::Dress ? look.topColor : look.bottomColor;
        // The cone is round, so its z scale makes it oval to suit the body. The regular body gets
        // 0.36 wide and 0.29 deep from the axis, a scale of about 0.81.
        const float flare = f.torsoX + 0.11f;
        s.Cone({0.0f, -0.25f, 0.0f}, flare, 0.62f, skirt, engine::kIdentity, 12,
               glm::vec3(1.0f, 1.0f, (f.torsoZ + 0.09f) / flare));
        // The hem, in the trim colour.
        s.Cylinder({0.0f, -0.235f, 0.0f}, flare + 0.005f, 0.035f, look.accentColor, engine::kIdentity, 12,
                   glm::vec3(1.0f, 1.0f, (f.torsoZ + 0.09f) / flare));
    }
    switch (look.top) {
    case TopStyle::Striped:
        for (const float y : {0.12f, 0.26f, 0.4f}) {
            // The cylinder's radius of 0.5 times the torso's full width gives exactly the torso's
            // outline. The extra 0.012 lifts the stripe 0.006 off the cloth on both sides, without
            // which the two surfaces would coincide and flicker.
            s.Cylinder({0.0f, y, 0.0f}, 0.5f, 0.05f, look.accentColor, engine::kIdentity, 12,
                       glm::vec3(f.torsoX * 2.0f + 0.012f, 1.0f, f.torsoZ * 2.0f + 0.012f));
        }
        break;
    case TopStyle::Jacket:
    case TopStyle::Suit: {
        // The shirt showing between the open lapels, and for the suit a tie.
        const uint32_t shirt = look.top == TopStyle::Suit ? kWhite : look.accentColor;
        // The layers are ordered by depth: the shirt's centre lies at torsoZ - 0.015, the lapels
        // at -0.005 and the tie at +0.01. Their front faces follow in the same order, so keep
        // these offsets apart when changing one.
        s.Box({0.0f, f.chestY - 0.16f, f.torsoZ - 0.015f}, {f.torsoX * 0.55f, 0.26f, 0.04f}, shirt,
              engine::Euler(-8.0f, 0.0f, 0.0f));
        if (look.top == TopStyle::Suit) {
            s.Box({0.0f, f.chestY - 0.2f, f.torsoZ + 0.01f}, {0.05f, 0.2f, 0.03f}, look.accentColor,
                  engine::Euler(-8.0f, 0.0f, 0.0f));
            s.Gem({0.0f, f.chestY - 0.08f, f.torsoZ}, {0.04f, 0.03f, 0.03f}, look.accentColor);
        }
        for (const float side : {-1.0f, 1.0f}) {
            // Multiplying the roll by `side` leans the two lapels in opposite directions, which
            // forms the V of the collar.
            s.Box({side * f.torsoX * 0.36f, f.chestY - 0.1f, f.torsoZ - 0.005f}, {0.07f, 0.18f, 0.04f},
                  look.topColor, engine::Euler(-8.0f, 0.0f, side * 25.0f));
        }
        break;
    }
    case TopStyle::Hoodie:
        // The hood lying behind the neck, and the pocket and strings in front.
        s.Ellipsoid({0.0f, f.chestY - 0.02f, -f.torsoZ * 0.75f}, {f.torsoX * 0.8f, 0.1f, 0.13f},
                    look.topColor);
        s.Box({0.0f, 0.14f, f.torsoZ - 0.01f}, {f.torsoX * 1.1f, 0.12f, 0.04f}, look.accentColor);
        for (const float side : {-1.0f, 1.0f}) {
            s.Box({side * 0.05f, f.chestY - 0.12f, f.torsoZ}, {0.018f, 0.12f, 0.02f}, kWhite);
        }
        break;
    case TopStyle::Dress:
        // A belt made like the stripes, standing 0.007 off the dress.
        s.Cylinder({0.0f, 0.06f, 0.0f}, 0.5f, 0.05f, look.accentColor, engine::kIdentity, 12,
                   glm::vec3(f.torsoX * 2.0f + 0.014f, 1.0f, f.torsoZ * 2.0f + 0.014f));
        break;
    case TopStyle::Tee:
    case TopStyle::Tank:
        // A collar trim.
        s.Ring({0.0f, f.chestY, 0.0f}, 0.09f, 0.022f, look.accentColor);
        break;
    }
    // The neck.
    s.Cylinder({0.0f, f.chestY + 0.03f, 0.0f}, 0.075f, 0.14f, look.skin, engine::kIdentity, 8);
}

// Decides both the colour of the arm and whether it gets a cuff, so a new long-sleeved style has
// to be added here.
bool LongSleeves(TopStyle top) {
    return top == TopStyle::Hoodie || top == TopStyle::Jacket || top == TopStyle::Suit;
}

// The right hand holds the water gun in front, pointing +z; the left swings at the side.
void ArmsAndGun(Sculptor& s) {
    const Frame& f = s.frame;
    const CharacterLook& look = s.look;
    // The gun's tip stays within 0.6 of the axis, in front of the widest bellies too.
    const bool round = f.torsoZ > 0.25f;
    // The gun and the right hand both hang on this point. The round body, the one deeper than
    // 0.25, holds it closer to the axis and further forward, clear of the belly. For the others x
    // follows the torso but stops at 0.31, so the stocky body's 0.36 is cut back to 0.31.
    const glm::vec3 grip(round ? 0.28f : std::min(f.torsoX + 0.06f, 0.31f), 0.2f, round ? 0.2f : 0.18f);
    // The left arm comes first, with negative x. The right hand is derived from the grip, so
    // moving the grip moves the arm with it.
    const struct {
        glm::vec3 shoulder;
        glm::vec3 hand;
    } arms[] = {
        {{-(f.torsoX + f.armR * 0.3f), f.chestY - 0.1f, 0.0f}, {-(f.torsoX + 0.08f), 0.1f, 0.06f}},
        {{f.torsoX + f.armR * 0.3f, f.chestY - 0.1f, 0.0f}, grip + glm::vec3(0.0f, 0.0f, -0.02f)},
    };
    for (const auto& arm : arms) {
        const bool sleeve = LongSleeves(look.top);
        s.Limb(arm.shoulder, arm.hand, f.armR, sleeve ? look.topColor : look.skin);
        if (look.top == TopStyle::Tee || look.top == TopStyle::Striped) {
            // A short sleeve is a wider tube over the first 35 percent of the bare arm. A tank top
            // matches none of these branches and leaves the arm uncovered.
            s.Limb(arm.shoulder, glm::mix(arm.shoulder, arm.hand, 0.35f), f.armR * 1.3f, look.topColor);
        } else if (look.top == TopStyle::Dress) {
            s.Gem(arm.shoulder + glm::vec3(0.0f, 0.01f, 0.0f), glm::vec3(f.armR * 1.6f), look.topColor);
        }
        if (sleeve) {
            // The cuff is a short, slightly thicker band between 82 and 90 percent of the way to
            // the hand. It has to be wider than the sleeve to show at all.
            s.Limb(glm::mix(arm.shoulder, arm.hand, 0.82f), glm::mix(arm.shoulder, arm.hand, 0.9f),
                   f.armR * 1.12f, look.top == TopStyle::Suit ? kWhite : look.accentColor);
        }
        s.Gem(arm.hand, glm::vec3(f.armR * 1.25f), look.skin);
    }
    // The water gun: a grip, a body, a tank of water on top and a bright nozzle.
    s.Box(grip + glm::vec3(0.0f, -0.02f, -0.01f), {0.06f, 0.13f, 0.07f}, look.gunColor,
          engine::Euler(-15.0f, 0.0f, 0.0f));
    s.Box(grip + glm::vec3(0.0f, 0.07f, 0.09f), {0.1f, 0.11f, 0.26f}, look.gunColor);
    // The tank stands on the gun's body: the body's top is at 0.07 + 0.055 = 0.125 above the grip,
    // and the tank's lower end at 0.19 - 0.065 = 0.125.
    s.Cylinder(grip + glm::vec3(0.0f, 0.19f, 0.04f), 0.065f, 0.13f, kWaterBlue, engine::kIdentity, 10);
    s.Gem(grip + glm::vec3(0.0f, 0.26f, 0.04f), {0.04f, 0.025f, 0.04f}, kWhite);
    // A cylinder stands along y by default, so the quarter turn about x lays the nozzle along z.
    // Its front end, 0.285 ahead of the grip, is the foremost point of the model's gun.
    s.Cylinder(grip + glm::vec3(0.0f, 0.08f, 0.25f), 0.04f, 0.07f, kWaterBlue,
               engine::Euler(90.0f, 0.0f, 0.0f), 8);
}

// --------------------------------------------------------------------------------------------- Head

// The eyes, brows, nose and mouth, on the face's surface.
void Features(Sculptor& s) {
    const CharacterLook& look = s.look;
    const bool female = look.gender == 1;
    for (const float side : {-1.0f, 1.0f}) {
        // Face places the glasses along this same direction, so moving the eyes means moving the
        // lenses too.
        const glm::vec3 eyeDir(side * 0.34f, -0.1f, 0.94f);
        const glm::vec3 eye = s.OnHead(eyeDir, -0.012f);
        s.Gem(eye, {0.05f, 0.065f, 0.03f}, look.eyeColor, s.Facing(eyeDir));
        // The 0.01 is not mirrored, so both glints shift toward the same side, as they would under
        // a single light.
        s.Gem(eye + glm::vec3(side * 0.012f + 0.01f, 0.025f, 0.022f), glm::vec3(0.016f), kWhite,
              engine::kIdentity, 0);
        const glm::vec3 browDir(side * 0.33f, 0.17f, 0.93f);
        // The tilt is multiplied on the right, so it turns the brow about its own outward axis
        // after it has been set on the face. The sign and the size of the tilt depend on gender,
        // and `side` mirrors it.
        s.Box(s.OnHead(browDir, 0.0f), {female ? 0.08f : 0.1f, female ? 0.02f : 0.03f, 0.03f}, look.hairColor,
              s.Facing(browDir) * engine::AngleAxis(side * (female ? -8.0f : 6.0f), engine::kForward));
        if (female) {
            const glm::vec3 lashDir(side * 0.5f, -0.02f, 0.87f);
            s.Box(s.OnHead(lashDir, 0.0f), {0.045f, 0.018f, 0.025f}, kInk,
                  s.Facing(lashDir) * engine::AngleAxis(side * 30.0f, engine::kForward));
            const glm::vec3 cheekDir(side * 0.55f, -0.3f, 0.8f);
            // The blush is 30 percent skin and 70 percent pink, so it follows the character's skin
            // tone.
            s.Gem(s.OnHead(cheekDir, -0.012f), {0.055f, 0.035f, 0.02f},
                  ToRgb(Mix(Rgb(look.skin), Rgb(0xFF8FA3), 0.7f)), s.Facing(cheekDir));
        }
        if (look.face == FaceFeature::Freckles) {
            for (const glm::vec2 d :
                 {glm::vec2(0.42f, -0.2f), glm::vec2(0.52f, -0.17f), glm::vec2(0.47f, -0.26f)}) {
                // Three spots mirrored to both cheeks, six in all.
                const glm::vec3 dir(side * d.x, d.y, 0.87f);
                s.Gem(s.OnHead(dir, -0.004f), glm::vec3(0.012f), 0xB8653A, engine::kIdentity, 0);
            }
        }
    }
    // Nose and smile.
    s.Gem(s.OnHead({0.0f, -0.25f, 1.0f}, -0.01f), {0.04f, 0.032f, 0.035f}, look.skin);
    const bool bearded = look.face == FaceFeature::Beard;
    const glm::vec3 mouthDir(0.0f, -0.45f, 0.89f);
    // The beard covers the chin with a thick shell, so the mouth is lifted to 0.045 to stay
    // visible. Without a beard it sinks slightly into the skin.
    const glm::vec3 mouth = bearded ? s.OnHead(mouthDir, 0.045f) : s.OnHead(mouthDir, -0.012f);
    s.Gem(mouth, {0.065f, 0.03f, 0.025f}, female ? 0xD9576B : 0x9C3B43, s.Facing(mouthDir));
}

void Face(Sculptor& s) {
    const CharacterLook& look = s.look;
    const Frame& f = s.frame;
    s.Ellipsoid(s.head, glm::vec3(f.headR * 1.03f, f.headR * 0.98f, f.headR), look.skin, engine::kIdentity,
                14, 10);
    // Ears are left out where hair or headwear covers them, since they would poke through it.
    if (!EarsHidden(look)) {
        for (const float side : {-1.0f, 1.0f}) {
            s.Gem(s.head + glm::vec3(side * f.headR, -0.03f, 0.0f), {0.05f, 0.085f, 0.07f}, look.skin);
        }
    }
    // The far cut passes this test as well, so a distant character keeps its face. The shadow cut
    // alone skips it.
    if (s.detailed()) {
        Features(s);
    }
    const bool bearded = look.face == FaceFeature::Beard;
    if (bearded) {
        // Set low and forward, this shell comes out in front of the lower face and stays behind
        // the surface higher up, so the eyes remain clear.
        s.Gem(s.head + glm::vec3(0.0f, -0.17f, 0.06f), {f.headR * 0.92f, f.headR * 0.6f, f.headR * 0.88f},
              look.hairColor, engine::kIdentity, 1);
        for (const float side : {-1.0f, 1.0f}) {
            s.Gem(s.head + glm::vec3(side * f.headR * 0.9f, -0.02f, -0.02f), {0.06f, 0.13f, 0.1f},
                  look.hairColor);
        }
    }
    if (s.detailed() && (bearded || look.face == FaceFeature::Moustache)) {
        for (const float side : {-1.0f, 1.0f}) {
            const glm::vec3 dir(side * 0.12f, -0.36f, 0.93f);
            // With a beard the moustache must sit on top of it, hence the lift of 0.05 instead of
            // 0.005.
            s.Gem(s.OnHead(dir, bearded ? 0.05f : 0.005f), {0.075f, 0.03f, 0.03f}, look.hairColor,
                  s.Facing(dir) * engine::AngleAxis(side * 18.0f, engine::kForward));
        }
    }
    if (s.detailed() && (look.face == FaceFeature::Glasses || look.face == FaceFeature::Sunglasses)) {
        const bool dark = look.face == FaceFeature::Sunglasses;
        for (const float side : {-1.0f, 1.0f}) {
            const glm::vec3 dir(side * 0.34f, -0.1f, 0.94f);
            const glm::vec3 lens = s.OnHead(dir, 0.03f);
            if (dark) {
                s.Box(lens, {0.14f, 0.09f, 0.03f}, 0x1B1B26, s.Facing(dir));
                s.Box(lens + glm::vec3(side * 0.02f, 0.02f, 0.02f), {0.04f, 0.02f, 0.01f}, 0x6C7BA8,
                      s.Facing(dir));
            } else {
                // A ring lies flat round the y axis by default, so it takes a quarter turn about
                // its own x axis to face outward as a lens frame.
                s.Ring(lens, 0.062f, 0.014f, 0x2B2B36,
                       s.Facing(dir) * engine::AngleAxis(90.0f, engine::kRight));
            }
            // The arm back to the ear.
            const glm::vec3 temple = s.head + glm::vec3(side * (f.headR + 0.01f), -0.03f, 0.0f);
            const glm::vec3 hinge = lens + glm::vec3(side * 0.06f, 0.0f, -0.03f);
            // Runs from the outer edge of the lens to a point just outside the head, at the height
            // where the ears are placed.
            s.Limb(hinge, temple, 0.012f, 0x2B2B36, 4);
        }
        s.Box(s.OnHead({0.0f, -0.08f, 1.0f}, 0.035f), {0.06f, 0.015f, 0.015f}, 0x2B2B36);
    }
}

// The outer volume of the hair, for headwear that sits on it.
struct Crown {
    glm::vec3 center;
    float radius;
};

// Gives a sphere that stands for the hair. The afro is built directly from it, the mohawk counts
// as a bare head, and the other styles share one approximation. For the regular radius of 0.34 the
// sphere measures about 0.45 for an afro and 0.37 for the shared case.
Crown HairVolume(const Sculptor& s) {
    const float r = s.frame.headR;
    switch (s.look.hair) {
    case HairStyle::Afro:
        return {s.head + glm::vec3(0.0f, 0.06f, -0.14f), r * 1.32f};
    case HairStyle::Mohawk:
        return {s.head, r};
    default:
        return {s.head + glm::vec3(0.0f, 0.05f, -0.03f), r * 1.08f};
    }
}

// The hair cap: a shell over the top and back of the head, its front edge a fringe over the forehead.
// Under a cap, a beanie or a hat's crown it sits lower, so that none of it shows through the top.
void HairCap(Sculptor& s, float scale = 1.0f) {
    const Headwear hat = s.look.headwear;
    const bool underHat = hat == Headwear::Cap || hat == Headwear::BackCap || hat == Headwear::Beanie ||
                          hat == Headwear::WitchHat;
    const float r = s.frame.headR;
    // On a regular head the full shell would reach 0.075 + 0.34 = 0.415 above the head's centre,
    // through a cap whose top is at 0.13 + 0.272 = 0.402. With the factor 0.86 it ends at about
    // 0.367. The offset backward keeps the face clear.
    s.Gem(s.head + glm::vec3(0.0f, 0.075f, -0.05f),
          glm::vec3(r * 1.06f, r * (underHat ? 0.86f : 1.0f), r * 1.06f) * scale, s.look.hairColor,
          engine::kIdentity, 1);
}

void Hair(Sculptor& s) {
    const CharacterLook& look = s.look;
    const float r = s.frame.headR;
    const glm::vec3& h = s.head;
    const uint32_t c = look.hairColor;
    // A helmet covers the top: only what shows below it is modelled.
    const bool covered = look.headwear == Headwear::Helmet || look.headwear == Headwear::VikingHelm;
    switch (look.hair) {
    case HairStyle::Short:
        if (!covered) {
            HairCap(s);
        }
        break;
    case HairStyle::Spiky:
        HairCap(s);
        // The hair shell stays under a cap, but the spikes are dropped because they would stick
        // out through it.
        if (!covered && look.headwear != Headwear::Cap && look.headwear != Headwear::BackCap) {
            const glm::vec3 tips[] = {{0.0f, 1.0f, 0.25f},  {0.45f, 0.85f, 0.1f},  {-0.45f, 0.85f, 0.1f},
                                      {0.25f, 0.8f, -0.5f}, {-0.25f, 0.8f, -0.5f}, {0.0f, 0.6f, -0.8f},
                                      {0.6f, 0.55f, -0.3f}, {-0.6f, 0.55f, -0.3f}};
            for (const glm::vec3& tip : tips) {
                const glm::vec3 dir = engine::Normalized(tip);
                // The spikes start inside the hair shell so that their bases are hidden. On a
                // regular head a base lies 0.29 from the shell's centre and the tip 0.49, which
                // leaves a little over 0.1 showing.
                s.Cone(h + glm::vec3(0.0f, 0.075f, -0.05f) + dir * (r * 0.85f), 0.09f, 0.2f, c, FromUp(dir),
                       5);
            }
        }
        break;
    case HairStyle::Side:
        HairCap(s);
        s.Gem(h + glm::vec3(-0.1f, r * 0.82f, 0.12f), {0.2f, 0.09f, 0.17f}, c,
              engine::Euler(0.0f, 0.0f, 12.0f));
        break;
    case HairStyle::Mohawk:
        s.Gem(h + glm::vec3(0.0f, r * 0.92f, -0.04f), {0.055f, 0.13f, r * 0.95f}, c);
        for (int i = 0; i < 5; ++i) {
            // The angles run from -25 to 95 degrees in steps of 30: the first spike leans over the
            // forehead, the second stands almost upright and the last points backward. Their
            // heights fall from 0.26 to 0.16 on the way.
            const float a = glm::radians(-25.0f + 30.0f * static_cast<float>(i));
            const glm::vec3 n = engine::Normalized({0.0f, std::cos(a), -std::sin(a)});
            // Tilting the direction toward -z sweeps the crest back, and the x scale of 0.7 keeps
            // it narrow.
            s.Cone(h + n * (r * 0.85f), 0.11f, 0.26f - 0.025f * static_cast<float>(i), c,
                   FromUp(n + glm::vec3(0.0f, 0.0f, -0.3f)), 5, glm::vec3(0.7f, 1.0f, 1.0f));
        }
        // Stubble where the sides are shaved.
        s.Gem(h + glm::vec3(0.0f, 0.06f, -0.05f), glm::vec3(r * 1.01f),
              ToRgb(Mix(Rgb(look.skin), Rgb(0x3A3A40), 0.35f)), engine::kIdentity, 1);
        break;
    case HairStyle::Afro: {
        const Crown v = HairVolume(s);
        s.Gem(v.center, glm::vec3(v.radius), c, engine::kIdentity, 1);
        // Curls break the outline; none at the back, where the volume already reaches furthest.
        for (const glm::vec3 d :
             {glm::vec3(1.0f, 0.25f, 0.2f), glm::vec3(-1.0f, 0.25f, 0.2f), glm::vec3(0.0f, 0.8f, 0.6f),
              glm::vec3(0.6f, 0.75f, 0.1f), glm::vec3(-0.6f, 0.75f, 0.1f), glm::vec3(0.0f, 1.0f, -0.1f)}) {
            // A curl's centre lies at 0.72 of the volume's radius and its own radius is 0.36, so
            // it reaches 1.08 and breaks the outline by 8 percent.
            s.Gem(v.center + engine::Normalized(d) * (v.radius * 0.72f), glm::vec3(v.radius * 0.36f), c,
                  engine::kIdentity, 0);
        }
        break;
    }
    case HairStyle::Long:
        if (!covered) {
            HairCap(s);
        }
        // The curtain of hair behind the neck is added even when the top is covered by a helmet,
        // since it hangs below the shell. The two strands that follow cover the sides where the
        // ears would be.
        s.Gem(h + glm::vec3(0.0f, -0.12f, -0.16f), {r * 0.98f, r * 0.95f, r * 0.62f}, c);
        for (const float side : {-1.0f, 1.0f}) {
            s.Gem(h + glm::vec3(side * r * 0.86f, -0.14f, -0.01f), {0.085f, 0.26f, 0.16f}, c,
                  engine::Euler(0.0f, 0.0f, side * -6.0f));
        }
        break;
    case HairStyle::Ponytail:
        if (!covered) {
            HairCap(s);
        }
        // The offsets behind the head start from -r, so the tie and the tail stay attached for
        // every body shape's head size.
        s.Ring(h + glm::vec3(0.0f, 0.08f, -r - 0.03f), 0.05f, 0.025f, look.accentColor,
               engine::Euler(90.0f, 0.0f, 0.0f));
        s.Limb(h + glm::vec3(0.0f, 0.06f, -r - 0.08f), h + glm::vec3(0.0f, -0.28f, -r - 0.16f), 0.095f, c, 7);
        s.Gem(h + glm::vec3(0.0f, -0.34f, -r - 0.17f), {0.07f, 0.1f, 0.07f}, c, engine::kIdentity, 0);
        break;
    case HairStyle::Bun:
        HairCap(s);
        // The bun nearly uses up the height of the model frame. On the stocky body it ends at 0.95
        // + 0.34 + 0.06 + 0.13 = 1.48, so a larger bun would pass the limit of 1.5.
        s.Gem(h + glm::vec3(0.0f, r + 0.06f, -0.12f), glm::vec3(0.13f), c);
        break;
    case HairStyle::SpaceBuns:
        HairCap(s);
        for (const float side : {-1.0f, 1.0f}) {
            s.Gem(h + glm::vec3(side * 0.22f, r * 0.78f, -0.04f), glm::vec3(0.135f), c);
            s.Ring(h + glm::vec3(side * 0.19f, r * 0.66f, -0.04f), 0.1f, 0.025f, look.accentColor,
                   engine::Euler(0.0f, 0.0f, side * -40.0f));
        }
        break;
    case HairStyle::Pigtails:
        if (!covered) {
            HairCap(s);
        }
        for (const float side : {-1.0f, 1.0f}) {
            // The root lies just outside the side of the head. The tie and the tail are both
            // placed from it, so they move together.
            const glm::vec3 root = h + glm::vec3(side * (r + 0.02f), 0.06f, -0.06f);
            s.Gem(root, glm::vec3(0.06f), look.accentColor, engine::kIdentity, 0);
            s.Limb(root + glm::vec3(side * 0.04f, -0.02f, 0.0f),
                   root + glm::vec3(side * 0.13f, -0.32f, -0.04f), 0.085f, c, 7);
        }
        break;
    case HairStyle::Bob:
        // A slightly enlarged shell forms the top, and the lower, wider one after it brings the
        // hair down to the chin.
        HairCap(s, 1.02f);
        s.Gem(h + glm::vec3(0.0f, -0.04f, -0.09f), {r * 1.12f, r * 0.85f, r * 0.95f}, c);
        break;
    }
}

void HeadwearOn(Sculptor& s) {
    const CharacterLook& look = s.look;
    const float r = s.frame.headR;
    const glm::vec3& h = s.head;
    // Headwear that rests on the hair uses this sphere, while pieces that replace or enclose the
    // top of the hair, such as caps and helmets, are measured from the head itself.
    const Crown v = HairVolume(s);
    const uint32_t c = look.headwearColor;
    switch (look.headwear) {
    case Headwear::None:
        break;
    case Headwear::Cap:
    case Headwear::BackCap: {
        const float facing = look.headwear == Headwear::Cap ? 1.0f : -1.0f;
        s.Gem(h + glm::vec3(0.0f, 0.13f, -0.01f), {r + 0.04f, r * 0.8f, r + 0.045f}, c);
        // The sign flips both the position and the tilt, so the peak slopes down away from the
        // head whether it points forward or back.
        s.Cylinder(h + glm::vec3(0.0f, 0.1f, facing * (r + 0.06f)), 0.19f, 0.03f, c,
                   engine::Euler(facing * 10.0f, 0.0f, 0.0f), 12, glm::vec3(1.05f, 1.0f, 0.8f));
        // The button's height repeats the cap's own offset and y radius, which puts it exactly at
        // the top. Change them together.
        s.Gem(h + glm::vec3(0.0f, 0.13f + r * 0.8f, -0.01f), glm::vec3(0.035f), look.accentColor,
              engine::kIdentity, 0);
        if (look.headwear == Headwear::Cap) {
            const glm::vec3 dir(0.0f, 0.5f, 0.87f);
            s.Gem(h + glm::vec3(0.0f, 0.13f, -0.01f) + dir * (r + 0.02f), {0.08f, 0.07f, 0.03f},
                  look.accentColor, s.Facing(dir));
        }
        break;
    }
    case Headwear::Beanie:
        s.Gem(h + glm::vec3(0.0f, 0.12f, -0.02f), {r + 0.045f, r * 0.85f, r + 0.05f}, c);
        // A turned-up cuff of a darker shade and a white pompom.
        s.Ring(h + glm::vec3(0.0f, 0.1f, -0.02f), r + 0.03f, 0.055f, ToRgb(Darker(Rgb(c), 0.3f)),
               engine::kIdentity, glm::vec3(1.0f), 14);
        // Uses the beanie's offset and y radius as well, plus 0.03 so that most of the pompom
        // stands clear.
        s.Gem(h + glm::vec3(0.0f, 0.12f + r * 0.85f + 0.03f, -0.02f), glm::vec3(0.075f), kWhite);
        break;
    case Headwear::Crown: {
        const float y = v.center.y + v.radius * 0.75f;
        // The radius of the hair sphere at the height where the crown sits, plus a margin. For a
        // radius of 0.367 the cut at three quarters of it gives about 0.243, so the band is about
        // 0.293 wide from its centre. The max keeps the root's argument from going negative.
        const float band =
            std::sqrt(std::max(v.radius * v.radius - (y - v.center.y) * (y - v.center.y), 0.0f)) + 0.05f;
        const glm::vec3 base(v.center.x, y, v.center.z);
        s.Cylinder(base, band, 0.1f, c, engine::kIdentity, 10);
        for (int i = 0; i < 5; ++i) {
            // Starting at 90 degrees puts the first of the five points at the front, because the
            // sine goes to z.
            const float a = glm::radians(90.0f + 72.0f * static_cast<float>(i));
            const glm::vec3 around(std::cos(a), 0.0f, std::sin(a));
            s.Cone(base + around * band * 0.92f + glm::vec3(0.0f, 0.04f, 0.0f), 0.06f, 0.15f, c,
                   FromUp(glm::vec3(0.0f, 1.0f, 0.0f) + around * 0.15f), 5);
            // A cone starts 0.04 above the base and is 0.15 tall, so 0.19 sets the pearl on its
            // tip. The extra outward 0.02 follows the cone's lean.
            s.Gem(base + around * band * 0.92f + glm::vec3(0.0f, 0.19f, 0.0f) + around * 0.02f,
                  glm::vec3(0.026f), 0xFFF2B0, engine::kIdentity, 0);
        }
        s.Gem(base + glm::vec3(0.0f, 0.0f, band), {0.04f, 0.04f, 0.02f}, 0xE63946);
        // The factors 0.8 and 0.6 form a unit vector, so the side jewels lie on the band at the
        // same distance as the front one.
        s.Gem(base + glm::vec3(band * 0.8f, 0.0f, band * 0.6f), {0.03f, 0.03f, 0.02f}, 0x3D8BFF);
        s.Gem(base + glm::vec3(-band * 0.8f, 0.0f, band * 0.6f), {0.03f, 0.03f, 0.02f}, 0x2ECC71);
        break;
    }
    case Headwear::Headphones:
        // The band arches over the hair from cup to cup.
        s.Arc(h + glm::vec3(0.0f, -0.03f, -0.01f), engine::kRight, engine::kUp,
              {r + 0.07f, v.center.y - h.y + v.radius + 0.06f}, 0.0f, 180.0f, {0.06f, 0.04f}, c, 12);
        for (const float side : {-1.0f, 1.0f}) {
            const glm::vec3 ear = h + glm::vec3(side * (r + 0.04f), -0.03f, 0.0f);
            // The quarter turn about z lays the cup on its side, with its flat face against the
            // ear.
            s.Cylinder(ear, 0.11f, 0.08f, c, engine::Euler(0.0f, 0.0f, 90.0f), 10);
            s.Cylinder(ear + glm::vec3(side * 0.04f, 0.0f, 0.0f), 0.075f, 0.03f, look.accentColor,
                       engine::Euler(0.0f, 0.0f, 90.0f), 10);
        }
        break;
    case Headwear::Bandana: {
        // Round the forehead; on an afro, higher up where it holds the volume back.
        const float y = look.hair == HairStyle::Afro ? 0.22f : 0.12f;
        // The radius of the hair sphere at height y, with a little added to rest on the surface.
        // For a radius of 0.367 and y = 0.12 that is about 0.347 + 0.012. The height must stay
        // below the sphere's radius or the root has no real value. The visor and the goggles use
        // the same formula.
        const float ring = std::sqrt(v.radius * v.radius - y * y) + 0.012f;
        s.Ring(v.center + glm::vec3(0.0f, y, 0.0f), ring, 0.045f, c, engine::Euler(-6.0f, 0.0f, 0.0f),
               glm::vec3(1.0f), 18);
        // Knotted at the back on the left, the tails hanging behind that ear.
        const glm::vec3 back = engine::Normalized({-0.6f, 0.0f, -0.8f});
        const glm::vec3 knot = v.center + glm::vec3(0.0f, y + 0.02f, 0.0f) + back * (ring + 0.02f);
        s.Gem(knot, glm::vec3(0.05f), c, engine::kIdentity, 0);
        for (const float side : {-1.0f, 1.0f}) {
            s.Box(knot + glm::vec3(side * 0.04f, -0.09f, 0.0f) + back * 0.01f, {0.05f, 0.16f, 0.02f}, c,
                  engine::LookRotation(back) * engine::Euler(-20.0f, 0.0f, side * 20.0f));
        }
        break;
    }
    case Headwear::Helmet: {
        // An open-face helmet: the shell over the brow, ears and nape, a stripe, a peak and a chin strap.
        const glm::vec3 shell = h + glm::vec3(0.0f, 0.08f, -0.07f);
        const glm::vec3 radii(r + 0.07f, r + 0.04f, r + 0.06f);
        s.Gem(shell, radii, c, engine::kIdentity, 2);
        // Here 0 degrees is the front, 90 the top and 180 the back, so the stripe runs from the
        // brow over the crown to the nape. The radii exceed the shell's by 0.005 to keep it on the
        // outside.
        s.Arc(shell, engine::kForward, engine::kUp, {radii.z + 0.005f, radii.y + 0.005f}, 15.0f, 175.0f,
              {0.1f, 0.03f}, look.accentColor, 8);
        s.Cylinder(h + glm::vec3(0.0f, 0.2f, r + 0.05f), 0.17f, 0.03f, look.accentColor,
                   engine::Euler(-14.0f, 0.0f, 0.0f), 12, glm::vec3(1.15f, 1.0f, 0.75f));
        for (const float side : {-1.0f, 1.0f}) {
            s.Limb(h + glm::vec3(side * (r - 0.02f), -0.12f, 0.08f),
                   h + glm::vec3(side * 0.1f, -0.33f, 0.16f), 0.018f, 0x2B2B33, 4);
        }
        break;
    }
    case Headwear::TopHat: {
        const float y = v.center.y + v.radius * 0.7f;
        const glm::quat tilt = engine::Euler(-6.0f, 0.0f, -8.0f);
        s.Cylinder({0.0f, y, -0.02f}, 0.31f, 0.03f, c, tilt, 14);
        // The offset is turned by the same tilt as the cylinders, so the crown and its band stay
        // on the brim's axis. Adding the offset untilted would slide them off sideways.
        s.Cylinder(glm::vec3(0.0f, y, -0.02f) + tilt * glm::vec3(0.0f, 0.12f, 0.0f), 0.19f, 0.22f, c, tilt,
                   12);
        s.Cylinder(glm::vec3(0.0f, y, -0.02f) + tilt * glm::vec3(0.0f, 0.045f, 0.0f), 0.195f, 0.05f,
                   look.accentColor, tilt, 12);
        break;
    }
    case Headwear::WitchHat: {
        // A low crown over the hair with a band, a wide brim round it and the point leaning back.
        const glm::vec3 crown = h + glm::vec3(0.0f, 0.14f, -0.04f);
        const glm::vec3 radii(r + 0.06f, r * 0.7f, r + 0.07f);
        s.Gem(crown, radii, c);
        // The ring is round and the hat's crown oval, so the z scale stretches the ring to the
        // crown's depth.
        s.Ring(crown + glm::vec3(0.0f, 0.01f, 0.0f), radii.x + 0.005f, 0.04f, look.accentColor,
               engine::kIdentity, glm::vec3(1.0f, 1.0f, (radii.z + 0.005f) / (radii.x + 0.005f)), 14);
        s.Box(crown + glm::vec3(0.0f, 0.01f, radii.z + 0.03f), {0.08f, 0.07f, 0.03f}, 0xFFE066);
        s.Cylinder(crown + glm::vec3(0.0f, -0.03f, 0.0f), 0.44f, 0.025f, c, engine::Euler(-6.0f, 0.0f, 0.0f),
                   14);
        // The cone starts halfway up the low crown, so its base is buried there and the two read
        // as one hat.
        s.Cone(crown + glm::vec3(0.0f, radii.y * 0.5f, -0.02f), 0.21f, 0.3f, c,
               engine::Euler(-18.0f, 0.0f, 6.0f), 10);
        break;
    }
    case Headwear::VikingHelm:
        s.Gem(h + glm::vec3(0.0f, 0.1f, -0.02f), {r + 0.045f, r * 0.9f, r + 0.05f}, c, engine::kIdentity, 1);
        s.Ring(h + glm::vec3(0.0f, 0.09f, -0.02f), r + 0.01f, 0.04f, look.accentColor, engine::kIdentity,
               glm::vec3(1.0f), 14);
        s.Box(s.OnHead({0.0f, 0.15f, 1.0f}, 0.04f), {0.05f, 0.16f, 0.03f}, look.accentColor);
        for (const float side : {-1.0f, 1.0f}) {
            const glm::vec3 root = h + glm::vec3(side * r, 0.18f, 0.0f);
            // The horns begin at the sides of the head, inside the helmet's shell, and lean
            // outward as they rise.
            s.Cone(root, 0.065f, 0.24f, 0xF2E6C9, FromUp({side * 0.75f, 1.0f, 0.1f}), 7);
        }
        break;
    case Headwear::CatEars: {
        s.Arc(v.center + glm::vec3(0.0f, 0.0f, 0.05f), engine::kRight, engine::kUp,
              glm::vec2(v.radius + 0.01f), 15.0f, 165.0f, {0.035f, 0.035f}, look.accentColor, 8);
        for (const float side : {-1.0f, 1.0f}) {
            const glm::vec3 dir = engine::Normalized({side * 0.5f, 0.85f, 0.12f});
            const glm::vec3 root = v.center + glm::vec3(0.0f, 0.0f, 0.05f) + dir * (v.radius - 0.02f);
            // Four sides and half the depth turn the cone into a flat, pointed ear. The smaller
            // pink cone after it is moved forward by 0.035 so that it shows on the front.
            s.Cone(root, 0.1f, 0.18f, c, FromUp(dir), 4, glm::vec3(1.0f, 1.0f, 0.5f));
            s.Cone(root + glm::vec3(0.0f, 0.0f, 0.035f), 0.055f, 0.12f, 0xFFC2D6, FromUp(dir), 4,
                   glm::vec3(1.0f, 1.0f, 0.4f));
        }
        break;
    }
    case Headwear::Bow: {
        // Two loops narrowing into the knot.
        const glm::vec3 knot = v.center + engine::Normalized({0.35f, 0.9f, 0.2f}) * v.radius;
        const glm::quat tilt = engine::Euler(0.0f, 0.0f, -20.0f);
        for (const float side : {-1.0f, 1.0f}) {
            const glm::vec3 out = tilt * glm::vec3(side, 0.0f, 0.0f);
            // The cones start 0.17 out from the knot, are 0.17 long and point inward, so both tips
            // meet exactly in the knot. Change the two values together.
            s.Cone(knot + out * 0.17f, 0.11f, 0.17f, c, FromUp(-out), 6, glm::vec3(1.0f, 1.0f, 0.5f));
        }
        s.Gem(knot, glm::vec3(0.05f), look.accentColor, engine::kIdentity, 0);
        break;
    }
    case Headwear::Flower: {
        const glm::vec3 dir = engine::Normalized({0.8f, 0.45f, 0.3f});
        const glm::vec3 center = v.center + dir * (v.radius + 0.01f);
        const glm::quat face = s.Facing(dir);
        for (int i = 0; i < 5; ++i) {
            const float a = glm::radians(72.0f * static_cast<float>(i));
            // The petals are laid out in a flat circle and then turned by `face`, so the flower
            // lies against the hair. Neighbours are about 0.076 apart and 0.1 wide, so they
            // overlap.
            s.Gem(center + face * glm::vec3(std::cos(a) * 0.065f, std::sin(a) * 0.065f, 0.0f),
                  {0.05f, 0.05f, 0.025f}, c, face, 0);
        }
        s.Gem(center + dir * 0.02f, glm::vec3(0.035f), 0xFFE066, face, 0);
        break;
    }
    case Headwear::Visor: {
        const float y = 0.1f;
        const float ring = std::sqrt(v.radius * v.radius - y * y) + 0.01f;
        // The y scale of 1.6 turns the round tube into a tall band without widening the ring.
        s.Ring(v.center + glm::vec3(0.0f, y, 0.0f), ring, 0.04f, c, engine::Euler(-8.0f, 0.0f, 0.0f),
               glm::vec3(1.0f, 1.6f, 1.0f), 18);
        s.Cylinder(h + glm::vec3(0.0f, 0.13f, r + 0.08f), 0.2f, 0.03f, c, engine::Euler(10.0f, 0.0f, 0.0f),
                   12, glm::vec3(1.1f, 1.0f, 0.85f));
        break;
    }
    case Headwear::Goggles: {
        const float y = 0.16f;
        const float ring = std::sqrt(v.radius * v.radius - y * y) + 0.01f;
        s.Ring(v.center + glm::vec3(0.0f, y, 0.0f), ring, 0.025f, look.accentColor,
               engine::Euler(-8.0f, 0.0f, 0.0f), glm::vec3(1.0f), 18);
        for (const float side : {-1.0f, 1.0f}) {
            const glm::vec3 dir(side * 0.3f, 0.42f, 0.86f);
            const glm::vec3 lens = v.center + engine::Normalized(dir) * (v.radius + 0.02f);
            s.Cylinder(lens, 0.075f, 0.04f, c, s.Facing(dir) * engine::AngleAxis(90.0f, engine::kRight), 10);
            // The pane is centred on the front face of the rim, which is 0.04 thick, so half of
            // its own 0.01 stands out and remains visible.
            s.Cylinder(lens + engine::Normalized(dir) * 0.02f, 0.055f, 0.01f, 0xBFF3FF,
                       s.Facing(dir) * engine::AngleAxis(90.0f, engine::kRight), 10);
        }
        break;
    }
    }
}

std::shared_ptr<const engine::Mesh> Sculpt(const CharacterLook& look, Cut cut) {
    // A fresh Sculptor for each call means that no parts carry over from one mesh to the next.
    Sculptor s(look, cut);
    Legs(s);
    Torso(s);
    ArmsAndGun(s);
    Face(s);
    Hair(s);
    HeadwearOn(s);
    return s.Build();
}

} // namespace

std::shared_ptr<const engine::Mesh> BuildCharacterMesh(const CharacterLook& look) {
    return Sculpt(look, Cut::Drawn);
}

std::shared_ptr<const engine::Mesh> BuildCharacterFarMesh(const CharacterLook& look) {
    return Sculpt(look, Cut::Far);
}

std::shared_ptr<const engine::Mesh> BuildCharacterShadowMesh(const CharacterLook& look) {
    // Besides the facial features, this drops pieces less than 0.08 across: the button of a cap,
    // 0.07 wide, is gone, while the peak remains.
    return Sculpt(look, Cut::Shadow);
}

} // namespace content::art

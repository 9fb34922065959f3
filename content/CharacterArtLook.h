// content/CharacterArtLook.h: what a character looks like, as data: body, skin, hair, headwear, face and
// clothes. The 3D model and the portrait are both drawn from one CharacterLook, so they always agree.
//
// Model frame (the game hangs the model half a unit below the fighter's centre): feet at y = -0.5, the
// head's top at most y = 1.5, the body within about 0.55 of the y axis, facing +z, the water gun in the
// right hand (+x) pointing +z.
#pragma once

#include "engine/render.h"
#include "engine/ui.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace content::art {

enum class BodyShape : uint8_t { Slim, Petite, Regular, Stocky, Round };

enum class HairStyle : uint8_t {
    Short,     // a close crop
    Spiky,     // short with spikes on top
    Side,      // a side part with a swoop
    Mohawk,    // a crest over shaved sides
    Afro,      // a big round volume
    Long,      // straight, down to the shoulders
    Ponytail,  // tied at the back
    Bun,       // one bun on top
    SpaceBuns, // two buns on the sides of the top
    Pigtails,  // two tails at the sides
    Bob        // a rounded chin-length cut
};

enum class Headwear : uint8_t {
    None,
    Cap,     // peak forward
    BackCap, // peak backward
    Beanie,  // with a pompom
    Crown,
    Headphones,
    Bandana, // a band round the forehead, knotted at the back
    Helmet,  // a racing helmet with a visor
    TopHat,
    WitchHat,
    VikingHelm, // with horns
    CatEars,
    Bow,     // a big bow on top
    Flower,  // a flower over one ear
    Goggles, // swim goggles pushed up on the forehead
    Visor    // a sun visor: a band and a peak, the hair showing on top
};

enum class FaceFeature : uint8_t { None, Glasses, Sunglasses, Beard, Moustache, Freckles };

enum class TopStyle : uint8_t {
    Tee,     // short sleeves
    Tank,    // bare arms
    Hoodie,  // long sleeves and a hood behind the neck
    Jacket,  // long sleeves, open over an inner shirt
    Striped, // a tee with bands of the accent colour
    Suit,    // a jacket over a shirt and tie
    Dress    // a top that flares into a skirt
};

enum class BottomStyle : uint8_t { Pants, Shorts, Skirt };

struct CharacterLook {
    std::string name;        // the model's object name (one word)
    std::string displayName; // what the character choice shows
    int gender = 0;          // 0 male, 1 female
    BodyShape body = BodyShape::Regular;
    uint32_t skin = 0xF2C6A0;
    HairStyle hair = HairStyle::Short;
    uint32_t hairColor = 0x4A3020;
    Headwear headwear = Headwear::None;
    uint32_t headwearColor = 0xFFFFFF;
    FaceFeature face = FaceFeature::None;
    TopStyle top = TopStyle::Tee;
    uint32_t topColor = 0x3D8BFF;
    uint32_t accentColor = 0xFFFFFF; // stripes, inner shirts, trims
    BottomStyle bottom = BottomStyle::Pants;
    uint32_t bottomColor = 0x2B3A67;
    uint32_t shoeColor = 0xFFFFFF;
    uint32_t gunColor = 0xFF9F1C;
    uint32_t eyeColor = 0x23202A;
};

// Long hair, an afro, a helmet or headphones cover the ears.
inline bool EarsHidden(const CharacterLook& look) {
    return look.hair == HairStyle::Long || look.hair == HairStyle::Bob || look.hair == HairStyle::Afro ||
           look.headwear == Headwear::Helmet || look.headwear == Headwear::Headphones;
}

// The characters in the order of the character choice.
const std::vector<CharacterLook>& CharacterLooks();

// One mesh for the whole character (body, face, hair, headwear, water gun), flat-shaded, its colours in
// the vertices.
std::shared_ptr<const engine::Mesh> BuildCharacterMesh(const CharacterLook& look);
// The same character with every part, its round ones cut with half the corners: what a fighter far from
// the camera is drawn with (MeshRenderer::farMesh), in the same frame.
std::shared_ptr<const engine::Mesh> BuildCharacterFarMesh(const CharacterLook& look);
// The same character cut coarsely, its smallest parts left out: what draws its shadow
// (MeshRenderer::shadowMesh). It lies within the drawn model, in the same frame.
std::shared_ptr<const engine::Mesh> BuildCharacterShadowMesh(const CharacterLook& look);

// The character in a round badge, fitted in the rectangle's largest square: its model's picture where the
// device makes one, else its head and shoulders drawn flat from the front.
void DrawPortrait(engine::Painter& painter, const engine::Rect& rect, const engine::Color& tint,
                  const CharacterLook& look,
                  const std::shared_ptr<const engine::Snapshot>& picture = nullptr);
// The badge's colour behind the character.
engine::Color PortraitBackground(const CharacterLook& look);

} // namespace content::art

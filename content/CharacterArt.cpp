// content/CharacterArt.cpp: the character roster, their model templates and their animation states.
#include "content/CharacterArt.h"

#include "engine/animation.h"
#include "engine/math.h"
#include "engine/render.h"

#include "bots/CharacterManager.h"
#include "bots/Gender.h"
#include "content/CharacterArtLook.h"

#include <cmath>
#include <memory>

namespace content {

namespace art {

namespace {

namespace skin {
// Turns a fixed table of looks into the roster: for each look, a template that builds the model
// and a portrait sprite that draws its picture. The index in the table ties the parts together: it
// selects the cached meshes, becomes the character's sequence number and forms the template's tag.
// Meshes are built when first asked for and then shared by the models and the portrait of the same
// look. Those caches are filled without a lock, so the functions that use them must run on one
// thread at a time.
constexpr uint32_t kPale = 0xFCDCC4;
constexpr uint32_t kLight = 0xF2C29B;
constexpr uint32_t kTan = 0xDDA272;
constexpr uint32_t kOlive = 0xC1885A;
constexpr uint32_t kBrown = 0x9C6441;
constexpr uint32_t kDeep = 0x6E432B;
} // namespace skin

namespace hair {
// Looks share these shades by name, so changing one recolours every look that uses it: kBlack
// colours the hair of six looks, kPink that of one. BaoBunbun's shoes repeat the value of kBlack
// as a plain number and would not follow a change here.
constexpr uint32_t kBlack = 0x2A2228;
constexpr uint32_t kDarkBrown = 0x4E3122;
constexpr uint32_t kBrown = 0x8A5530;
constexpr uint32_t kBlonde = 0xF4CF62;
constexpr uint32_t kGinger = 0xE0682F;
constexpr uint32_t kPink = 0xFF82BE;
constexpr uint32_t kGreen = 0x38D67A;
constexpr uint32_t kPurple = 0x8A5CF5;
constexpr uint32_t kGrey = 0xC9CCD6;
constexpr uint32_t kTeal = 0x1FB5A8;
} // namespace hair

} // namespace

// The position of an entry is its identity: SplashJack is 0 and WillowWave is 21, and sequence
// numbers and model tags come from that position. A new look added at the end leaves the others as
// they are, while one inserted or moved renumbers those after it. Designated initialisers must
// follow the order in which CharacterLook declares its members; a member left out, such as the
// headwear and face of BaoBunbun, takes the default from the struct. The name goes into object,
// template and sprite names, and displayName is kept apart for showing to people.
const std::vector<CharacterLook>& CharacterLooks() {
    static const std::vector<CharacterLook> looks = {
        {.name = "SplashJack",
         .displayName = "Splash Jack",
         .gender = 0,
         .body = BodyShape::Regular,
         .skin = skin::kLight,
         .hair = HairStyle::Short,
         .hairColor = hair::kBrown,
         .headwear = Headwear::Cap,
         .headwearColor = 0xE8403A,
         .top = TopStyle::Tee,
         .topColor = 0x2F7BEA,
         .accentColor = 0xFFFFFF,
         .bottom = BottomStyle::Pants,
         .bottomColor = 0x2A3B66,
         .shoeColor = 0xFFFFFF,
         .gunColor = 0xFF9F1C},
        {.name = "AquaMia",
         .displayName = "Aqua Mia",
         .gender = 1,
         .body = BodyShape::Petite,
         .skin = skin::kTan,
         .hair = HairStyle::Bun,
         .hairColor = hair::kDarkBrown,
         .headwear = Headwear::Goggles,
         .headwearColor = 0x2BD9FF,
         .top = TopStyle::Tank,
         .topColor = 0x19C3B3,
         .accentColor = 0xFF5A8C,
         .bottom = BottomStyle::Shorts,
         .bottomColor = 0xFFD23F,
         .shoeColor = 0xFF5A8C,
         .gunColor = 0xFF5A8C},
        {.name = "DJSoaky",
         .displayName = "DJ Soaky",
         .gender = 0,
         .body = BodyShape::Slim,
         .skin = skin::kDeep,
         .hair = HairStyle::Short,
         .hairColor = hair::kBlack,
         .headwear = Headwear::Headphones,
         .headwearColor = 0xE84393,
         .top = TopStyle::Hoodie,
         .topColor = 0x7B4DFF,
         .accentColor = 0xFFD23F,
         .bottom = BottomStyle::Pants,
         .bottomColor = 0x24263A,
         .shoeColor = 0x39E08A,
         .gunColor = 0x39E08A},
        {.name = "BaoBunbun",
         .displayName = "Bao Bunbun",
         .gender = 1,
         .body = BodyShape::Petite,
         .skin = skin::kPale,
         .hair = HairStyle::SpaceBuns,
         .hairColor = hair::kBlack,
         .top = TopStyle::Dress,
         .topColor = 0xE63946,
         .accentColor = 0xFFC93C,
         .bottom = BottomStyle::Skirt,
         .bottomColor = 0xE63946,
         .shoeColor = 0x2A2228,
         .gunColor = 0xFFC93C},
        {.name = "KingPuddle",
         .displayName = "King Puddle",
         .gender = 0,
         .body = BodyShape::Round,
         .skin = skin::kOlive,
         .hair = HairStyle::Short,
         .hairColor = hair::kDarkBrown,
         .headwear = Headwear::Crown,
         .headwearColor = 0xFFC93C,
         .face = FaceFeature::Moustache,
         .top = TopStyle::Striped,
         .topColor = 0x6C3FC4,
         .accentColor = 0xFFC93C,
         .bottom = BottomStyle::Pants,
         .bottomColor = 0x3B2366,
         .shoeColor = 0xFFC93C,
         .gunColor = 0xE63946},
        {.name = "RosieRain",
         .displayName = "Rosie Rain",
         .gender = 1,
         .body = BodyShape::Slim,
         .skin = skin::kLight,
         .hair = HairStyle::Long,
         .hairColor = hair::kGinger,
         .headwear = Headwear::Flower,
         .headwearColor = 0xFF5A8C,
         .face = FaceFeature::Freckles,
         .top = TopStyle::Dress,
         .topColor = 0x3BB273,
         .accentColor = 0xFFFFFF,
         .bottom = BottomStyle::Skirt,
         .bottomColor = 0x3BB273,
         .shoeColor = 0xFFFFFF,
         .gunColor = 0xFFD23F},
        {.name = "MotoMax",
         .displayName = "Moto Max",
         .gender = 0,
         .body = BodyShape::Stocky,
         .skin = skin::kTan,
         .hair = HairStyle::Short,
         .hairColor = hair::kBlack,
         .headwear = Headwear::Helmet,
         .headwearColor = 0xE8403A,
         .top = TopStyle::Jacket,
         .topColor = 0x2E2E38,
         .accentColor = 0xFFFFFF,
         .bottom = BottomStyle::Pants,
         .bottomColor = 0x3A3A48,
         .shoeColor = 0xE8403A,
         .gunColor = 0xFFD23F},
        {.name = "PixiePop",
         .displayName = "Pixie Pop",
         .gender = 1,
         .body = BodyShape::Petite,
         .skin = skin::kPale,
         .hair = HairStyle::Bob,
         .hairColor = hair::kPink,
         .headwear = Headwear::CatEars,
         .headwearColor = 0xFFFFFF,
         .top = TopStyle::Hoodie,
         .topColor = 0x7FD0FF,
         .accentColor = 0xFFFFFF,
         .bottom = BottomStyle::Skirt,
         .bottomColor = 0x5A4BD6,
         .shoeColor = 0xFFFFFF,
         .gunColor = 0xB06BFF},
        {.name = "PunkPete",
         .displayName = "Punk Pete",
         .gender = 0,
         .body = BodyShape::Slim,
         .skin = skin::kPale,
         .hair = HairStyle::Mohawk,
         .hairColor = hair::kGreen,
         .face = FaceFeature::Sunglasses,
         .top = TopStyle::Tank,
         .topColor = 0x2B2B33,
         .accentColor = 0xFF3D7F,
         .bottom = BottomStyle::Pants,
         .bottomColor = 0x4A5272,
         .shoeColor = 0xD02F2F,
         .gunColor = 0xFF3D7F},
        {.name = "LolaLoop",
         .displayName = "Lola Loop",
         .gender = 1,
         .body = BodyShape::Regular,
         .skin = skin::kBrown,
         .hair = HairStyle::Afro,
         .hairColor = hair::kBlack,
         .headwear = Headwear::Bandana,
         .headwearColor = 0xFFD23F,
         .top = TopStyle::Striped,
         .topColor = 0xFF8A3D,
         .accentColor = 0xFFFFFF,
         .bottom = BottomStyle::Shorts,
         .bottomColor = 0x3D6FD8,
         .shoeColor = 0xFFFFFF,
         .gunColor = 0x2BD9FF},
        {.name = "CaptainDrip",
         .displayName = "Captain Drip",
         .gender = 0,
         .body = BodyShape::Stocky,
         .skin = skin::kLight,
         .hair = HairStyle::Short,
         .hairColor = hair::kGinger,
         .headwear = Headwear::Beanie,
         .headwearColor = 0x24418F,
         .face = FaceFeature::Beard,
         .top = TopStyle::Striped,
         .topColor = 0xF4F4F4,
         .accentColor = 0x24418F,
         .bottom = BottomStyle::Pants,
         .bottomColor = 0x2B3A67,
         .shoeColor = 0x6B4328,
         .gunColor = 0xFFD23F},
        {.name = "SkaterSky",
         .displayName = "Skater Sky",
         .gender = 1,
         .body = BodyShape::Slim,
         .skin = skin::kOlive,
         .hair = HairStyle::Pigtails,
         .hairColor = hair::kDarkBrown,
         .headwear = Headwear::BackCap,
         .headwearColor = 0x3DDC84,
         .top = TopStyle::Striped,
         .topColor = 0xFFFFFF,
         .accentColor = 0xFF4D5A,
         .bottom = BottomStyle::Shorts,
         .bottomColor = 0x2F3542,
         .shoeColor = 0xFF4D5A,
         .gunColor = 0x3DDC84},
        {.name = "NinjaKai",
         .displayName = "Ninja Kai",
         .gender = 0,
         .body = BodyShape::Regular,
         .skin = skin::kTan,
         .hair = HairStyle::Spiky,
         .hairColor = hair::kBlack,
         .headwear = Headwear::Bandana,
         .headwearColor = 0xE8403A,
         .top = TopStyle::Hoodie,
         .topColor = 0x353A4A,
         .accentColor = 0xE8403A,
         .bottom = BottomStyle::Pants,
         .bottomColor = 0x353A4A,
         .shoeColor = 0x22252E,
         .gunColor = 0xE8403A},
        {.name = "QueenSquirt",
         .displayName = "Queen Squirt",
         .gender = 1,
         .body = BodyShape::Regular,
         .skin = skin::kLight,
         .hair = HairStyle::Long,
         .hairColor = hair::kBlonde,
         .headwear = Headwear::Crown,
         .headwearColor = 0xDDE3EE,
         .top = TopStyle::Dress,
         .topColor = 0x8E44E8,
         .accentColor = 0xFFC93C,
         .bottom = BottomStyle::Skirt,
         .bottomColor = 0x8E44E8,
         .shoeColor = 0xFFC93C,
         .gunColor = 0x2BD9FF},
        {.name = "ProfFizz",
         .displayName = "Prof Fizz",
         .gender = 0,
         .body = BodyShape::Round,
         .skin = skin::kPale,
         .hair = HairStyle::Side,
         .hairColor = hair::kGrey,
         .face = FaceFeature::Glasses,
         .top = TopStyle::Suit,
         .topColor = 0xF4F6FA,
         .accentColor = 0x3D8BFF,
         .bottom = BottomStyle::Pants,
         .bottomColor = 0x4A4F63,
         .shoeColor = 0x6B4328,
         .gunColor = 0x3DDC84},
        {.name = "GamerGem",
         .displayName = "Gamer Gem",
         .gender = 1,
         .body = BodyShape::Petite,
         .skin = skin::kDeep,
         .hair = HairStyle::Long,
         .hairColor = hair::kPurple,
         .headwear = Headwear::Headphones,
         .headwearColor = 0x3DDC84,
         .face = FaceFeature::Glasses,
         .top = TopStyle::Hoodie,
         .topColor = 0x2B2D42,
         .accentColor = 0x3DDC84,
         .bottom = BottomStyle::Pants,
         .bottomColor = 0x4B4E7A,
         .shoeColor = 0x3DDC84,
         .gunColor = 0xFF82BE},
        {.name = "BjornSplash",
         .displayName = "Bjorn Splash",
         .gender = 0,
         .body = BodyShape::Stocky,
         .skin = skin::kPale,
         .hair = HairStyle::Long,
         .hairColor = hair::kBlonde,
         .headwear = Headwear::VikingHelm,
         .headwearColor = 0xAEB6C2,
         .face = FaceFeature::Beard,
         .top = TopStyle::Tee,
         .topColor = 0x9A6234,
         .accentColor = 0xD9A441,
         .bottom = BottomStyle::Pants,
         .bottomColor = 0x4A3424,
         .shoeColor = 0x3A2A1E,
         .gunColor = 0x2BD9FF},
        {.name = "BubbleBea",
         .displayName = "Bubble Bea",
         .gender = 1,
         .body = BodyShape::Petite,
         .skin = skin::kLight,
         .hair = HairStyle::Pigtails,
         .hairColor = hair::kBlonde,
         .headwear = Headwear::Bow,
         .headwearColor = 0xFF4F9A,
         .top = TopStyle::Dress,
         .topColor = 0xFF9ACD,
         .accentColor = 0xFFFFFF,
         .bottom = BottomStyle::Skirt,
         .bottomColor = 0xFF9ACD,
         .shoeColor = 0xFF4F9A,
         .gunColor = 0x2BD9FF},
        {.name = "MisterMist",
         .displayName = "Mister Mist",
         .gender = 0,
         .body = BodyShape::Slim,
         .skin = skin::kBrown,
         .hair = HairStyle::Short,
         .hairColor = hair::kBlack,
         .headwear = Headwear::TopHat,
         .headwearColor = 0x2B2B33,
         .face = FaceFeature::Moustache,
         .top = TopStyle::Suit,
         .topColor = 0x3A3F58,
         .accentColor = 0xE63946,
         .bottom = BottomStyle::Pants,
         .bottomColor = 0x3A3F58,
         .shoeColor = 0x1E1E22,
         .gunColor = 0xFFC93C},
        {.name = "TennisTess",
         .displayName = "Tennis Tess",
         .gender = 1,
         .body = BodyShape::Slim,
         .skin = skin::kOlive,
         .hair = HairStyle::Ponytail,
         .hairColor = hair::kBrown,
         .headwear = Headwear::Visor,
         .headwearColor = 0x3DDC84,
         .top = TopStyle::Tee,
         .topColor = 0xFFFFFF,
         .accentColor = 0x3DDC84,
         .bottom = BottomStyle::Skirt,
         .bottomColor = 0x3DDC84,
         .shoeColor = 0xFFFFFF,
         .gunColor = 0xFF9F1C},
        {.name = "SurferSol",
         .displayName = "Surfer Sol",
         .gender = 0,
         .body = BodyShape::Regular,
         .skin = skin::kTan,
         .hair = HairStyle::Side,
         .hairColor = hair::kBlonde,
         .face = FaceFeature::Sunglasses,
         .top = TopStyle::Tank,
         .topColor = 0xFFD23F,
         .accentColor = 0xFF6B3D,
         .bottom = BottomStyle::Shorts,
         .bottomColor = 0xFF6B3D,
         .shoeColor = 0x2BD9FF,
         .gunColor = 0x3DDC84},
        {.name = "WillowWave",
         .displayName = "Willow Wave",
         .gender = 1,
         .body = BodyShape::Petite,
         .skin = skin::kPale,
         .hair = HairStyle::Long,
         .hairColor = hair::kTeal,
         .headwear = Headwear::WitchHat,
         .headwearColor = 0x5B3C88,
         .top = TopStyle::Dress,
         .topColor = 0x2E2A4F,
         .accentColor = 0xFFC93C,
         .bottom = BottomStyle::Skirt,
         .bottomColor = 0x2E2A4F,
         .shoeColor = 0x5B3C88,
         .gunColor = 0xFFC93C},
    };
    return looks;
}

namespace {

// The feet stay planted while a motion turns or squashes the body: its rotation and scale act about the
// soles, not about the model's origin half a unit above them.
engine::Motion AboutFeet(engine::Motion motion) {
    return [motion = std::move(motion)](float seconds) {
        engine::PoseDelta delta = motion(seconds);
        const glm::vec3 feet(0.0f, -0.5f, 0.0f);
        // A pose scales first, then rotates, then shifts, so the soles would land at rotation *
        // (scale * feet); adding the difference brings them back. With a height scale of 0.8 and
        // no rotation they would rise from -0.5 to -0.4, and the correction lowers the body by
        // 0.1. The correction is added to the motion's own offset instead of replacing it, so a
        // hop or jump still lifts the feet off the ground.
        delta.offset += feet - delta.rotation * (delta.scale * feet);
        return delta;
    };
}

// Two hops a cycle with a sway and a twist, leaning into the run. Every part starts from the rest pose,
// so playing the state moves nothing until time passes.
engine::Motion RunCycle() {
    constexpr float kPeriodSeconds = 0.5f;
    return [](float seconds) {
        // One turn of the phase takes half a second. At 0.125 s the sine is 1, which gives a
        // height of 0.07, a twist of 4 degrees and a sway of 5; at 0.375 s it is -1, so the height
        // is 0.07 again, through the absolute value, while twist and sway point the other way.
        // That makes four hops a second, landing each time the body passes through its middle
        // position.
        const float phase = 6.2831853f * seconds / kPeriodSeconds;
        // Drives the lean alone, which does not repeat with the cycle: it grows over the first 0.2
        // s and then holds. The cap at 1 is needed because the easing curve below turns back down
        // beyond it; uncapped, the lean would be gone again at 0.3 s and then tip the other way.
        const float ramp = std::min(seconds / 0.2f, 1.0f);
        engine::PoseDelta delta;
        delta.offset.y = 0.07f * std::abs(std::sin(phase));
        // The product applies from right to left: sway about the forward axis, then the lean, then
        // the twist about the upright axis, so the twist turns a body that is already leaning. The
        // lean is eased with 3r² - 2r³, which starts and ends without a jerk: at 0.1 s the ramp is
        // 0.5, the curve gives 0.5 and the lean is 4.5 of its 9 degrees.
        delta.rotation = engine::AngleAxis(4.0f * std::sin(phase), engine::kUp) *
                         engine::AngleAxis(9.0f * ramp * ramp * (3.0f - 2.0f * ramp), engine::kRight) *
                         engine::AngleAxis(5.0f * std::sin(phase), engine::kForward);
        return delta;
    };
}

// The Animator takes its rest pose when it wakes, which is before the game hangs the model under its
// fighter; taking it again at Start keeps the model where it was hung.
class CharacterRestPose final : public engine::Component {
protected:
    void Start() override {
        // Looks on its own object, so this component has to sit beside the Animator, as
        // BuildCharacter arranges; without an Animator it does nothing.
        if (auto* animator = GetComponent<engine::Animator>()) {
            animator->CaptureRestPose();
        }
    }
};

std::shared_ptr<const engine::Mesh> MeshOf(size_t index) {
    // One slot for each look, sized once from the table; an empty slot means the mesh has not been
    // built yet. The cache keeps its own reference, so a mesh outlives the fighters that use it,
    // and a second fighter of the same look costs no new mesh. The index is not checked and must
    // be below the size of CharacterLooks().
    static std::vector<std::shared_ptr<const engine::Mesh>> meshes(CharacterLooks().size());
    if (!meshes[index]) {
        meshes[index] = BuildCharacterMesh(CharacterLooks()[index]);
    }
    return meshes[index];
}

// A fighter's shadow needs none of the model's detail, and a lobby of detailed models drawn a second time
// into the shadow map was most of that pass.
std::shared_ptr<const engine::Mesh> ShadowMeshOf(size_t index) {
    // A separate cache with the same slots as the one in MeshOf, so a look drawn only as a
    // portrait never has its shadow mesh built.
    static std::vector<std::shared_ptr<const engine::Mesh>> meshes(CharacterLooks().size());
    if (!meshes[index]) {
        meshes[index] = BuildCharacterShadowMesh(CharacterLooks()[index]);
    }
    return meshes[index];
}

// A fighter whose model's bounds take up less than this of the view's height (some 95 pixels of a 960-pixel
// view, the fighter itself some 75) is drawn with half the corners on its round parts: at that size a corner
// more or less is a pixel's change of outline.
constexpr float kFarScreenHeight = 0.1f;

// Half the corners of the round parts, where a fighter is too small on screen to show them.
std::shared_ptr<const engine::Mesh> FarMeshOf(size_t index) {
    static std::vector<std::shared_ptr<const engine::Mesh>> meshes(CharacterLooks().size());
    if (!meshes[index]) {
        meshes[index] = BuildCharacterFarMesh(CharacterLooks()[index]);
    }
    return meshes[index];
}

// The mesh goes on a part of its own, while gender, sequence number and animator go on the root,
// so that code holding the model finds them there and the animation moves the model as a whole.
// The index must be a valid position in CharacterLooks().
void BuildCharacter(engine::GameObject& root, size_t index) {
    const CharacterLook& look = CharacterLooks()[index];
    // Each model gets its own material, unlike the meshes, so changing the material of one fighter
    // leaves others of the same look alone. It is given none of the look's colours; those can only
    // come from the mesh, which is built from the look.
    auto material = engine::Material::Create(engine::Color(1.0f));
    material->smoothness = 0.2f;
    material->rim = 0.3f;
    engine::GameObject& body =
        engine::AddMeshPart(root, look.name + "Body", MeshOf(index), std::move(material));
    auto& renderer = *body.GetComponent<engine::MeshRenderer>();
    renderer.shadowMesh = ShadowMeshOf(index);
    renderer.farMesh = FarMeshOf(index);
    renderer.farScreenHeight = kFarScreenHeight;
    root.AddComponent<Gender>().gender = look.gender;
    // The same number is the position of this character in the list that Characters() returns, so
    // it can be used to look up the model, portrait and display name again.
    root.AddComponent<Character>().characterSequenceNumber = static_cast<int>(index);
    auto& animator = root.AddComponent<engine::Animator>();
    // Bob and sway are combined before the correction for the feet, so the sway pivots on the
    // soles while the bob's shift passes through unchanged.
    animator.AddState("Idle", AboutFeet(engine::motions::Combine(
                                  {engine::motions::Bob(0.03f, 1.8f), engine::motions::Sway(1.5f, 3.6f)})));
    animator.AddState("RunRun", AboutFeet(RunCycle()));
    // Of the three states this alone names another to follow it. States are known by plain
    // strings, so the last argument must be spelled exactly as in the line that adds "RunRun".
    animator.AddState("Level_Up", AboutFeet(engine::motions::Jump(0.75f, 0.9f, 1.0f)), 0.9f, false, "RunRun");
    root.AddComponent<CharacterRestPose>();
}

// How much of the model's height the portrait shows, from the top, and how far it is turned.
constexpr float kPortraitFramedHeight = 0.68f;
constexpr float kPortraitYawDegrees = 20.0f;
// Sharp at the size the carousel shows it on a 1080 × 1920 screen.
constexpr int kPortraitPixels = 512;

// The model's head and shoulders, turned a little toward its gun hand, in the badge's colour.
std::shared_ptr<const engine::Snapshot> PortraitPicture(size_t index) {
    // Fills in a description of the picture: what to draw, how it is lit and where the camera
    // stands. It takes the full mesh from MeshOf, not the far or shadow one, and so builds that
    // mesh if no fighter has needed it yet.
    auto picture = std::make_shared<engine::Snapshot>();
    picture->mesh = MeshOf(index);
    picture->size = glm::ivec2(kPortraitPixels);
    // The same smoothness and rim as in BuildCharacter; the two places have to be changed
    // together, or the portrait will shine differently from the model in play.
    picture->look.smoothness = 0.2f;
    picture->look.rim = 0.3f;
    const engine::Bounds& bounds = picture->mesh->bounds();
    const float height = bounds.size().y;
    // A little room above the head, so that hats stay inside the round badge.
    const glm::vec3 chest(bounds.center().x, bounds.max.y - height * (kPortraitFramedHeight * 0.5f - 0.05f),
                          bounds.center().z);
    // Half the framed band must fill half the viewing angle, so the distance is that half divided
    // by the tangent of the half angle. For a model 2 units high and an angle of 30 degrees this
    // is 0.68 / 0.268, about 2.54 units. The angle is the snapshot's own default, as nothing here
    // sets it; a wider one brings the camera nearer and keeps the framing.
    const float distance =
        height * kPortraitFramedHeight * 0.5f / std::tan(glm::radians(picture->fieldOfView * 0.5f));
    const float yaw = glm::radians(kPortraitYawDegrees);
    picture->target = chest;
    // The camera moves 20 degrees round from the front towards +x and stands a little above its
    // target: a rise of 0.12 for each unit of distance looks down by about 7 degrees. The
    // direction is slightly longer than 1, about 1.007, which moves the camera back by less than
    // one percent and does not disturb the framing.
    picture->eye = chest + distance * glm::vec3(std::sin(yaw), 0.12f, std::cos(yaw));
    // Zero alpha leaves the surroundings clear so that the badge shows through, yet the colour
    // still matters: pixels on the model's outline mix with it, and any other colour would show as
    // a fringe against the badge.
    picture->background = engine::Color(glm::vec3(PortraitBackground(CharacterLooks()[index])), 0.0f);
    return picture;
}

std::string ModelTag(size_t index) {
    // Pads to two digits, so 7 gives "CharacterModel07" and 12 gives "CharacterModel12". Whatever
    // looks a model up by tag has to use the same padding.
    return (index < 10 ? "CharacterModel0" : "CharacterModel") + std::to_string(index);
}

} // namespace

} // namespace art

const std::vector<CharacterModel>& Characters() {
    // The templates must be complete before the roster below is made, because each roster entry
    // keeps a pointer into this vector. Neither vector changes after its first construction, so
    // those pointers and the returned reference stay valid until the program ends.
    static const std::vector<engine::Template> templates = [] {
        std::vector<engine::Template> all;
        const auto& looks = art::CharacterLooks();
        all.reserve(looks.size());
        for (size_t i = 0; i < looks.size(); ++i) {
            all.emplace_back(
                looks[i].name, [i](engine::GameObject& root) { art::BuildCharacter(root, i); },
                art::ModelTag(i));
        }
        return all;
    }();
    static const std::vector<CharacterModel> characters = [] {
        std::vector<CharacterModel> all;
        const auto& looks = art::CharacterLooks();
        for (size_t i = 0; i < looks.size(); ++i) {
            // The portrait's drawing function keeps this pointer, which is sound because the table
            // of looks is static and constant. The picture is made once, as the function is
            // created, and is then shared by its copies; the first call to Characters() therefore
            // builds the full mesh of every look, and later calls only return the finished list.
            const art::CharacterLook* look = &looks[i];
            engine::Sprite portrait("portrait." + look->name,
                                    [look, picture = art::PortraitPicture(i)](engine::Painter& painter,
                                                                              const engine::Rect& rect,
                                                                              const engine::Color& tint) {
                                        art::DrawPortrait(painter, rect, tint, *look, picture);
                                    });
            all.push_back({&templates[i], look->gender, std::move(portrait), look->displayName});
        }
        return all;
    }();
    return characters;
}

} // namespace content

// content/GalleryScene.cpp: building the art gallery.
#include "content/GalleryScene.h"

#include "engine/animation.h"
#include "engine/math.h"
#include "engine/render.h"
#include "engine/ui.h"

#include "content/CharacterArt.h"
#include "content/UiKit.h"

#include <string>

namespace content {

namespace {

using engine::Color;
using engine::Rgb;

// The share of the screen, from the top, that shows the 3D floor; the pictures fill the rest.
constexpr float kWorldShare = 0.4f;
// Sets up a scene in two halves: rows of running characters on a floor, filmed by a camera that
// covers the top of the screen, and a canvas panel with grids of pictures below. Both halves read
// the same Characters() list, so a new character appears in each without further changes. The
// camera's viewport and the panel's height both come from kWorldShare, which keeps them from
// overlapping.
constexpr int kCharactersPerRow = 6;
constexpr float kSpacing = 4.2f;
constexpr float kRowDepth = 5.0f;
// Fighters are three times the model's size in a match; the gallery shows them so.
constexpr float kFighterScale = 3.0f;

// Each call creates a material of its own, so recolouring one prop leaves the others alone. The
// scene holds the object; the reference is for further setup.
engine::GameObject& Prop(engine::Scene& scene, std::string name, engine::PrimitiveType type, uint32_t rgb,
                         const glm::vec3& position, const glm::vec3& scale) {
    engine::GameObject& object = scene.CreateObject(std::move(name));
    object.transform().SetPosition(position);
    object.transform().SetLocalScale(scale);
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    renderer.mesh = engine::Primitive(type);
    renderer.material = engine::Material::Create(Rgb(rgb));
    renderer.material->smoothness = 0.1f;
    return object;
}

// Centres each row on x = 0, from -10.5 to 10.5 before any shift. Rows 1 and 3 move one unit
// sideways so that their fighters show between those in front. Index 8 is row 1, column 2: x =
// -0.5 * 4.2 + 1 = -1.1 and z = 5.
glm::vec3 Spot(size_t index) {
    const auto row = static_cast<float>(index / kCharactersPerRow);
    const auto column = static_cast<float>(index % kCharactersPerRow);
    return {(column - (kCharactersPerRow - 1) * 0.5f) * kSpacing + (row == 1.0f || row == 3.0f ? 1.0f : 0.0f),
            kFighterScale, row * kRowDepth};
}

void BuildWorld(engine::Scene& scene) {
    const size_t count = Characters().size();
    // The z of the last row: 22 characters give 21 / 6 = 3 and a depth of 15. The list must hold
    // at least one character, since count is unsigned and count - 1 would wrap round at zero.
    const float depth = static_cast<float>((count - 1) / kCharactersPerRow) * kRowDepth;

    // The match camera's pitch, far enough back to see every row.
    engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    const glm::quat pitch = engine::Euler(60.0f, 0.0f, 0.0f);
    const glm::vec3 middle(0.0f, kFighterScale * 0.8f, depth * 0.5f - 1.0f);
    // Steps back from the point to look at along the view direction, so that point lands in the
    // centre of the view. At 60 degrees, 33 units mean about 28.6 up and 16.5 towards the front.
    // Position and rotation must use the same pitch.
    cameraObject.transform().SetPosition(middle - pitch * engine::kForward * 33.0f);
    cameraObject.transform().SetRotation(pitch);
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.fieldOfView = 38.0f;
    // The viewport counts from the bottom-left corner, so starting at 0.6 with a height of 0.4
    // places it at the top.
    camera.rect = {0.0f, 1.0f - kWorldShare, 1.0f, kWorldShare};

    engine::GameObject& sun = scene.CreateObject("Directional Light");
    sun.transform().SetRotation(engine::Euler(52.0f, -35.0f, 0.0f));
    sun.AddComponent<engine::Light>().intensity = 1.05f;

    // One unit thick and centred at -0.5, which puts the walking surface at y = 0. The extra 20
    // and 30 units leave a margin around the rows.
    Prop(scene, "Floor", engine::PrimitiveType::Cube, 0xC3B1E1, {0.0f, -0.5f, depth * 0.5f},
         {kCharactersPerRow * kSpacing + 20.0f, 1.0f, depth + 30.0f});

    for (size_t i = 0; i < count; ++i) {
        const CharacterModel& character = Characters()[i];
        const glm::vec3 spot = Spot(i);
        // The fighter's place: the model hangs under it as a match hangs it, and a ring on the floor marks
        // the collider's footprint.
        engine::GameObject& fighter = scene.CreateObject("Fighter" + std::to_string(i));
        fighter.transform().SetPosition(spot);
        // Even and odd fighters turn 25 degrees to opposite sides, so neighbours show different
        // sides of their models.
        fighter.transform().SetRotation(engine::Euler(0.0f, 180.0f + (i % 2 == 0 ? -25.0f : 25.0f), 0.0f));
        fighter.transform().SetLocalScale(glm::vec3(kFighterScale));
        engine::GameObject& model = scene.Instantiate(*character.model, &fighter.transform());
        // In the parent's space, which is scaled by 3, so the model hangs 1.5 world units below
        // the fighter's position.
        model.transform().SetLocalPosition({0.0f, -0.5f, 0.0f});
        model.transform().SetLocalScale(glm::vec3(1.0f));
        // A model without an animator is left standing still.
        if (auto* animator = model.GetComponent<engine::Animator>()) {
            animator->Play("RunRun");
            // Speeds from 0.9 to 1.08, so that neighbours do not run in step.
            animator->speed = 0.9f + 0.03f * static_cast<float>(i % 7);
        }
        // Lifted slightly off the floor's surface at 0, so the two do not flicker through each
        // other.
        Prop(scene, "Footprint" + std::to_string(i), engine::PrimitiveType::Torus, 0x6B4E9B,
             {spot.x, 0.02f, spot.z}, glm::vec3(kFighterScale, 1.0f, kFighterScale));
    }
}

// Places a grid element by its centre rather than by its anchor's edge.
void Centred(engine::Graphic& graphic) {
    graphic.rectTransform()->pivot = glm::vec2(0.5f);
}

// A titled grid of pictures, filled left to right and top to bottom from `top` (canvas units from the
// panel's top). Returns the height used.
float Grid(engine::GameObject& panel, const std::string& title, const std::vector<engine::Sprite>& sprites,
           const std::vector<std::string>& captions, float top, int columns, const glm::vec2& cell,
           const glm::vec2& picture) {
    ui::Label(panel, title + "Title", title, 40.0f, {0.5f, 1.0f}, {1000.0f, 48.0f}, {0.0f, -top - 24.0f},
              ui::colour::kPaper);
    const float start = top + 64.0f;
    // Centre of the first column, chosen so that the columns lie evenly about the panel's middle:
    // eight columns of 132 run from -462 to 462.
    const float left = -cell.x * static_cast<float>(columns - 1) * 0.5f;
    for (size_t i = 0; i < sprites.size(); ++i) {
        const auto column = static_cast<float>(i % static_cast<size_t>(columns));
        const auto row = static_cast<float>(i / static_cast<size_t>(columns));
        // The picture's centre; y is negative because positions go up from the panel's top edge.
        // With top = 12 and a picture 116 high, the first row sits at -76 - 58 = -134.
        const glm::vec2 at(left + column * cell.x, -start - row * cell.y - picture.y * 0.5f);
        Centred(ui::Picture(panel, title + std::to_string(i), sprites[i], {0.5f, 1.0f}, picture, at));
        // Captions pair with sprites by index and may be fewer, or none at all as for the flags.
        if (i < captions.size()) {
            Centred(ui::Label(panel, title + "Caption" + std::to_string(i), captions[i], 22.0f, {0.5f, 1.0f},
                              {cell.x, 26.0f}, at - glm::vec2(0.0f, picture.y * 0.5f + 14.0f),
                              ui::colour::kPaper));
        }
    }
    // Rounds up so that a part-filled last row counts: 22 sprites in 8 columns give 29 / 8 = 3
    // rows.
    const auto rows = static_cast<float>((sprites.size() + static_cast<size_t>(columns) - 1) /
                                         static_cast<size_t>(columns));
    return 64.0f + rows * cell.y;
}

void BuildUi(engine::Scene& scene) {
    engine::GameObject& canvas = ui::MakeCanvas(scene, "GalleryCanvas", 0);
    engine::GameObject& panel =
        ui::Node(canvas, "GalleryPanel", {0.5f, 0.0f}, {1080.0f, 1920.0f * (1.0f - kWorldShare)});
    panel.AddComponent<engine::Image>().color = Rgb(0x27305A);

    std::vector<engine::Sprite> portraits;
    std::vector<std::string> names;
    for (const CharacterModel& character : Characters()) {
        portraits.push_back(character.portrait);
        names.push_back(character.displayName);
    }
    float top = 12.0f;
    // Each grid starts where the one before ended. With 22 characters the first takes 64 + 3 * 150
    // = 514, the flags take 352, and one row of medals ends at 1112, within the panel's height of
    // 1152.
    top += Grid(panel, "Characters", portraits, names, top, 8, {132.0f, 150.0f}, {116.0f, 116.0f});
    top += Grid(panel, "Flags", FlagSprites(), {}, top, 8, {132.0f, 96.0f}, {126.0f, 84.0f});
    Grid(panel, "Medals", MedalSprites(),
         {"Bronze", "Silver", "Gold", "Platin", "Sapphire", "Diamond", "Challenge"}, top, 7, {150.0f, 170.0f},
         {140.0f, 140.0f});
}

} // namespace

bool BuildGalleryScene(engine::Scene& scene) {
    BuildWorld(scene);
    BuildUi(scene);
    return true;
}

} // namespace content

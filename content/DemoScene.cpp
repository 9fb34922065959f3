// content/DemoScene.cpp: building the demo scene, and the two small behaviours only it uses.
#include "content/DemoScene.h"

#include "engine/animation.h"
#include "engine/math.h"
#include "engine/render.h"
#include "engine/tween.h"
#include "engine/ui.h"

#include <cmath>
#include <numbers>
#include <string>

namespace content {

namespace {

using engine::Color;
using engine::Rgb;

// Layer bit shared by the canvas and the two cameras: the main camera's mask leaves out 1u << 5
// and the UI camera's mask holds nothing else, so the world and the UI are split by this one
// number.
constexpr int kUiLayer = 5;
// In radians, about 137.5 degrees, so that neighbouring drops in the list leave on well separated
// sides of the stream.
constexpr float kGoldenAngle = 2.39996323f;

// Sprays the fighter's water: every drop flies a ballistic arc from the nozzle and starts again when it
// lands, the stream turning with the fighter. A drop's place is a function of time alone, so the picture
// at a given frame is always the same.
class DemoFountain final : public engine::Component {
public:
    // A drop's index fixes both its delay and its direction, so reordering the list changes the
    // picture. An empty list is fine: the loop that divides by its size never runs.
    std::vector<engine::Ref<engine::GameObject>> drops;
    // While this reference is empty the update returns at once and the drops stay where they were.
    engine::Ref<engine::GameObject> nozzle;
    // Must be above zero, since it is the divisor both in the age's fmod and in the shrinking.
    float lifetimeSeconds = 1.4f;
    float speed = 9.0f;
    float gravity = 9.81f;

protected:
    // Nothing is carried over from frame to frame: each arc is worked out afresh from the nozzle's
    // present pose. Drops already in the air therefore swing round with the fighter instead of
    // keeping the heading they left with.
    void LateUpdate() override {
        if (!nozzle) {
            return;
        }
        const engine::Transform& from = nozzle->transform();
        const glm::vec3 origin = from.position();
        const glm::vec3 forward = from.forward();
        const glm::vec3 right = from.right();
        const float now = runtime().time.time();
        const auto count = static_cast<float>(drops.size());
        for (size_t i = 0; i < drops.size(); ++i) {
            engine::GameObject* drop = drops[i].Get();
            // A missing drop is skipped without closing the gap, so the others keep their index
            // and with it their place in the stream.
            if (!drop) {
                continue;
            }
            // Spaces the drops evenly over one lifetime. With 1000 drops, number 500 has phase 0.5
            // and runs 0.7 s ahead of number 0; at time 1.0 its age is fmod(1.7, 1.4) = 0.3 s. The
            // wrap of the age alone restarts a drop; nothing here tests its height against the
            // floor.
            const float phase = static_cast<float>(i) / count;
            const float age = std::fmod(now + phase * lifetimeSeconds, lifetimeSeconds);
            // Spread the stream in a cone around the nozzle's forward, a little upward.
            const float around = static_cast<float>(i) * kGoldenAngle;
            // The fractional part lies in [0, 1), so the spread stays below 0.24. The square root
            // moves values outward, which keeps drops from crowding the middle. Drop 1 gets 0.24 *
            // sqrt(0.618), about 0.19.
            const float spread = 0.24f * std::sqrt(std::fmod(static_cast<float>(i) * 0.618034f, 1.0f));
            // Normalized only after the offsets are added, so that every drop leaves at the same
            // speed however far it strays from the axis. With a level nozzle the 0.45 alone lifts
            // the stream by atan(0.45), about 24 degrees.
            const glm::vec3 direction =
                engine::Normalized(forward + engine::kUp * 0.45f + right * (std::cos(around) * spread) +
                                   engine::kUp * (std::sin(around) * spread));
            glm::vec3 position = origin + direction * (speed * age);
            position.y -= 0.5f * gravity * age * age;
            // Turned along its flight, which its billboard is drawn out along.
            const glm::vec3 velocity = direction * speed - engine::kUp * (gravity * age);
            // The arc is computed from the nozzle's position but written as a local position. The
            // two agree because BuildWorld leaves the drops' parent, "Water", where it was
            // created; moving, turning or scaling that parent would shift the whole stream.
            drop->transform().SetLocalPosition(position);
            drop->transform().SetLocalRotation(engine::LookRotation(velocity));
            // Falls from 1 at the nozzle to 0.5 at the end of the lifetime, so a drop's scale goes
            // from 0.24 to 0.12.
            const float shrink = 1.0f - 0.5f * age / lifetimeSeconds;
            drop->transform().SetLocalScale(glm::vec3(0.24f * shrink));
        }
    }
};

// Runs an image's fill from empty to full, again and again; writes the percentage into a label.
class DemoFillCycle final : public engine::Component {
public:
    // The image and the label are each optional and tested on their own; the progress bar uses
    // this component without a label.
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> label;
    // Length of one run from empty to full. It is a divisor, so it must not be zero.
    float periodSeconds = 4.0f;
    // A head start as a fraction of the period, not in seconds: 0.5 starts half full whatever the
    // period is.
    float offset = 0.0f;

protected:
    void Update() override {
        // Taken from the clock, not summed up frame by frame, so it cannot drift. With the default
        // period and offset, 5 s gives 5 / 4 = 1.25, which wraps to 0.25 and reads "25%".
        const float fill = std::fmod(runtime().time.time() / periodSeconds + offset, 1.0f);
        if (image) {
            image->fillAmount = fill;
        }
        if (label) {
            // The cast cuts off the fraction, and the fill stays below 1, so the label climbs to
            // 99% and then starts again at 0%.
            const std::string percent = std::to_string(static_cast<int>(fill * 100.0f)) + "%";
            // The number changes far less often than frames are drawn, about 25 times a second
            // with a 4 s period, so between changes the label's text is left untouched.
            if (label->text != percent) {
                label->text = percent;
            }
        }
    }
};

// Turns the fighter toward the stick, as the game's own movement will.
class DemoSteer final : public engine::Component {
protected:
    void Update() override {
        const glm::vec2 stick = runtime().input.stick();
        // The small dead zone ignores a stick that is barely off centre, and it also keeps a zero
        // vector, which has no direction, away from LookRotation.
        if (glm::length(stick) > 0.05f) {
            // The stick's x and y become the world's x and z. The main camera stands at negative z
            // without any yaw, so pushing the stick up turns the fighter away from the viewer.
            const glm::quat target = engine::LookRotation(glm::vec3(stick.x, 0.0f, stick.y));
            // Covers a share of the remaining turn each frame, which starts fast and eases out: at
            // 60 frames a second the share is 10 / 60, a sixth.
            transform().SetRotation(
                engine::Lerp(transform().rotation(), target, 10.0f * runtime().time.deltaTime()));
        } else {
            // Without input the fighter keeps turning slowly on the spot, scaled by the frame time
            // so that the pace does not depend on the frame rate.
            transform().Rotate(engine::kUp, 40.0f * runtime().time.deltaTime());
        }
    }
};

// Makes a new material on each call, so a caller may change the one it got without recolouring
// other objects.
std::shared_ptr<engine::Material> Lit(uint32_t rgb, float smoothness = 0.35f, float emission = 0.0f) {
    auto material = engine::Material::Create(Rgb(rgb));
    material->smoothness = smoothness;
    material->emission = emission;
    return material;
}

// Creates an object with a primitive mesh and a material of its own, and returns it so that the
// caller can still turn it, tag it or adjust the material.
engine::GameObject& Prop(engine::Scene& scene, std::string name, engine::PrimitiveType type, uint32_t rgb,
                         const glm::vec3& position, const glm::vec3& scale) {
    engine::GameObject& object = scene.CreateObject(std::move(name));
    object.transform().SetPosition(position);
    object.transform().SetLocalScale(scale);
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    renderer.mesh = engine::Primitive(type);
    renderer.material = Lit(rgb, 0.45f);
    return object;
}

// The low-poly fighter: one mesh from parts, each with its colour, on a spinning ring.
std::shared_ptr<const engine::Mesh> FighterMesh() {
    using engine::Place;
    engine::MeshBuilder builder;
    // Holds for the parts added from here on, until it is switched off before the ring, which is
    // meant to look smooth.
    builder.SetFlatShading(true);
    // glm's quaternion constructor takes w first, so this is the identity rotation.
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    builder.AddCapsule(Place({0.0f, 1.0f, 0.0f}, none, glm::vec3(1.0f, 0.7f, 0.9f)), Rgb(0xFF7A3D), 0.5f,
                       2.0f, 10, 3);
    builder.AddIcosphere(Place({0.0f, 2.15f, 0.0f}, none, glm::vec3(0.85f)), Rgb(0xFFD2A8), 1);
    // The eyes sit at positive z, as do the blue box and, later, the nozzle: the model faces along
    // +z, which is the direction the nozzle's forward must share.
    builder.AddIcosphere(Place({0.18f, 2.25f, 0.34f}, none, glm::vec3(0.14f)), Rgb(0x1E1E28), 0);
    builder.AddIcosphere(Place({-0.18f, 2.25f, 0.34f}, none, glm::vec3(0.14f)), Rgb(0x1E1E28), 0);
    builder.AddCone(Place({0.0f, 2.5f, 0.0f}, none, glm::vec3(0.9f, 0.35f, 0.9f)), Rgb(0x2B6CFF), 0.5f, 1.0f,
                    8);
    builder.AddBox(Place({0.0f, 1.2f, 0.55f}, none, glm::vec3(0.28f, 0.28f, 0.9f)), Rgb(0x2BD9FF));
    // The arms are a mirrored pair: the x position and the roll change sign together.
    builder.AddBox(Place({0.45f, 0.9f, 0.2f}, engine::Euler(0, 0, 20), glm::vec3(0.2f, 0.6f, 0.2f)),
                   Rgb(0xFF7A3D));
    builder.AddBox(Place({-0.45f, 0.9f, 0.2f}, engine::Euler(0, 0, -20), glm::vec3(0.2f, 0.6f, 0.2f)),
                   Rgb(0xFF7A3D));
    builder.SetFlatShading(false);
    builder.AddTorus(Place({0.0f, 0.12f, 0.0f}, none, glm::vec3(1.5f)), Rgb(0xFFFFFF), 0.5f, 0.07f, 40, 10);
    return builder.Build("Fighter");
}

// Returns the fighter's model animator, which the UI's button drives.
engine::Animator& BuildWorld(engine::Scene& scene) {
    engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform().SetPosition({0.0f, 13.0f, -13.0f});
    // From 13 up and 13 back, a 42 degree pitch meets the ground 13 / tan(42), about 14.4, ahead,
    // so the view centres a little beyond the middle of the arena.
    cameraObject.transform().SetRotation(engine::Euler(42.0f, 0.0f, 0.0f));
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.fieldOfView = 62.0f;
    camera.cullingMask = ~(1u << kUiLayer);
    // The camera trembles slightly, as the game's shaking camera does.
    auto& tweens = scene.runtime().Get<engine::Tweens>();
    // The two shakes have different lengths, 0.2 and 0.25, and the second starts later, so the
    // axes do not tremble in step.
    tweens.RotateAround(cameraObject, engine::kUp, 0.4f, 0.2f).SetEase(engine::Ease::Shake).SetLoops(-1);
    tweens.RotateAround(cameraObject, engine::kRight, 0.4f, 0.25f)
        .SetEase(engine::Ease::Shake)
        .SetLoops(-1)
        .SetDelay(0.05f);

    engine::GameObject& uiCamera = scene.CreateObject("UICamera");
    uiCamera.SetLayer(kUiLayer);
    auto& overlay = uiCamera.AddComponent<engine::Camera>();
    // Clearing depth alone keeps the world's picture and lets the UI cover it; clearing colour
    // here would wipe out what the main camera drew. This relies on the UI camera drawing second,
    // which is what its depth of 1 is for.
    overlay.clearFlags = engine::CameraClearFlags::Depth;
    overlay.cullingMask = 1u << kUiLayer;
    overlay.depth = 1.0f;

    engine::GameObject& sun = scene.CreateObject("Directional Light");
    sun.transform().SetRotation(engine::Euler(52.0f, -35.0f, 0.0f));
    sun.AddComponent<engine::Light>().intensity = 1.05f;

    // The floating arena: a disc with a rim, on a rocky cone.
    engine::GameObject& floor = Prop(scene, "Floor", engine::PrimitiveType::Cylinder, 0x7FD8BE,
                                     {0.0f, -0.5f, 0.0f}, {22.0f, 0.5f, 22.0f});
    // This dulls the floor alone, because Prop gave it its own material.
    floor.GetComponent<engine::MeshRenderer>()->material->smoothness = 0.15f;
    // As thick as the floor but set 0.04 higher, so its top lies just above the floor's and the
    // two surfaces do not flicker through each other.
    Prop(scene, "FloorTiles", engine::PrimitiveType::Cylinder, 0x9BE7D0, {0.0f, -0.46f, 0.0f},
         {15.0f, 0.5f, 15.0f});
    Prop(scene, "Rim", engine::PrimitiveType::Torus, 0xF4F1E8, {0.0f, 0.0f, 0.0f}, {22.0f, 5.0f, 22.0f});
    engine::GameObject& rock =
        Prop(scene, "Rock", engine::PrimitiveType::Cone, 0x8A6E5A, {0.0f, -1.0f, 0.0f}, {21.0f, 9.0f, 21.0f});
    // Half a turn about x points the cone's tip downward, so the rock tapers away beneath the
    // arena.
    rock.transform().SetRotation(engine::Euler(180.0f, 0.0f, 0.0f));

    struct Shape {
        const char* name;
        engine::PrimitiveType type;
        uint32_t rgb;
        glm::vec3 position;
        glm::vec3 scale;
        // Turning rate handed to the Spin motion; a negative value, as the torus has, reverses the
        // direction.
        float spin;
    };
    const Shape shapes[] = {
        {"SpinningCube", engine::PrimitiveType::Cube, 0xFFB238, {-6.0f, 1.4f, 3.0f}, glm::vec3(1.6f), 70.0f},
        {"SpinningTorus",
         engine::PrimitiveType::Torus,
         0xE84393,
         {6.0f, 1.6f, 3.0f},
         glm::vec3(3.0f),
         -90.0f},
        {"SpinningCapsule",
         engine::PrimitiveType::Capsule,
         0x55D16E,
         {-5.0f, 1.4f, -3.5f},
         glm::vec3(1.1f, 0.9f, 1.1f),
         110.0f},
        {"SpinningCone",
         engine::PrimitiveType::Cone,
         0xFFE156,
         {5.0f, 0.4f, -3.5f},
         glm::vec3(1.8f, 2.2f, 1.8f),
         60.0f},
        {"SpinningSphere",
         engine::PrimitiveType::Sphere,
         0xFF5A5F,
         {0.0f, 1.5f, 7.0f},
         glm::vec3(2.0f),
         50.0f},
        {"SpinningCylinder",
         engine::PrimitiveType::Cylinder,
         0x8E7CFF,
         {-8.5f, 1.2f, 9.0f},
         glm::vec3(1.4f, 1.2f, 1.4f),
         80.0f},
    };
    for (const Shape& shape : shapes) {
        engine::GameObject& object =
            Prop(scene, shape.name, shape.type, shape.rgb, shape.position, shape.scale);
        // A torus lies flat by default, as the rim does, so it is tipped by 70 degrees to show its
        // hole; the other shapes only lean a little.
        object.transform().SetRotation(
            engine::Euler(shape.type == engine::PrimitiveType::Torus ? 70.0f : 12.0f, 0.0f, 0.0f));
        auto& animator = object.AddComponent<engine::Animator>();
        animator.AddState("Spin", engine::motions::Combine({engine::motions::Spin(engine::kUp, shape.spin),
                                                            engine::motions::Bob(0.35f, 2.2f)}));
        // Takes just x and z from the shape, so every pedestal stands at the same height however
        // high its shape floats.
        Prop(scene, std::string(shape.name) + "Pedestal", engine::PrimitiveType::Cylinder, 0xE9E4D8,
             {shape.position.x, 0.1f, shape.position.z}, {2.2f, 0.1f, 2.2f});
    }

    // The fighter, turning with the joystick, its model bobbing in its run cycle.
    engine::GameObject& fighter = scene.CreateObject("Fighter");
    // Only the starting pose: a yaw of 235 degrees faces towards negative x and z, the camera's
    // side. DemoSteer turns it from there.
    fighter.transform().SetRotation(engine::Euler(0.0f, 235.0f, 0.0f));
    // Steering acts on this outer object while the animator sits on the child model. The bobbing
    // and jumping thus do not interfere with the turning, and the nozzle, a child of the outer
    // object, stays steady.
    fighter.AddComponent<DemoSteer>();
    engine::GameObject& model =
        engine::AddMeshPart(fighter, "FighterModel", FighterMesh(), Lit(0xFFFFFF, 0.3f), glm::vec3(0.0f),
                            glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(1.2f));
    auto& run = model.AddComponent<engine::Animator>();
    run.AddState("RunRun", engine::motions::Combine(
                               {engine::motions::Bob(0.18f, 0.45f), engine::motions::Sway(5.0f, 0.9f)}));
    run.AddState("Level_Up", engine::motions::Jump(2.5f, 1.0f, 1.0f), 1.0f, false, "RunRun");
    // The trigger's name has to match the one that the PLAY button's listener sets in BuildUi.
    run.AddTransition("", "levelUp", "Level_Up");
    engine::GameObject& nozzle = scene.CreateObject("Nozzle", &fighter.transform());
    // Lines up with the blue box on the model: the box's height of 1.2 times the model's scale of
    // 1.2 is 1.44. The nozzle does not follow that scale, so changing it means moving the nozzle
    // too.
    nozzle.transform().SetLocalPosition({0.0f, 1.45f, 1.3f});

    // A thousand drops sharing one mesh and one material: one instanced draw.
    auto& fountain = scene.CreateObject("Water").AddComponent<DemoFountain>();
    fountain.nozzle = &nozzle;
    const auto dropMesh = engine::Primitive(engine::PrimitiveType::Billboard);
    auto water = engine::Material::Create(Rgb(0x3FC8FF));
    water->emission = 0.25f;
    water->smoothness = 0.8f;
    water->rim = 0.6f;
    for (int i = 0; i < kDemoDropCount; ++i) {
        engine::GameObject& drop = scene.CreateObject("WaterDrop", &fountain.transform());
        auto& renderer = drop.AddComponent<engine::MeshRenderer>();
        renderer.mesh = dropMesh;
        renderer.stretch = 2.2f; // as a match's drops
        renderer.material = water;
        // Drops get no position here; DemoFountain places them, using the order in which they are
        // added.
        fountain.drops.emplace_back(&drop);
    }

    // Mist where the water lands, and sparkles over the fighter.
    engine::GameObject& mist = scene.CreateObject("Splash");
    mist.transform().SetPosition({0.0f, 0.2f, 0.0f});
    auto& splash = mist.AddComponent<engine::ParticleSystem>();
    // At 90 a second and at most 1.2 s of life, about 108 particles are alive at once, well under
    // the limit of 200.
    splash.rateOverTime = 90.0f;
    splash.shape = engine::ParticleShape::Hemisphere;
    splash.shapeRadius = 2.5f;
    splash.startSpeed = {0.5f, 2.0f};
    splash.startSize = {0.15f, 0.35f};
    splash.startLifetime = {0.6f, 1.2f};
    splash.gravityModifier = 0.3f;
    splash.startColor = Color(0.85f, 0.97f, 1.0f, 0.8f);
    // Ends at zero alpha, so particles fade away instead of vanishing abruptly.
    splash.endColor = Color(0.6f, 0.9f, 1.0f, 0.0f);
    splash.maxParticles = 200;
    engine::GameObject& sparkle = scene.CreateObject("Sparkles", &fighter.transform());
    sparkle.transform().SetLocalPosition({0.0f, 3.6f, 0.0f});
    auto& stars = sparkle.AddComponent<engine::ParticleSystem>();
    stars.rateOverTime = 12.0f;
    stars.bursts = {{0.0f, 24}};
    stars.duration = 2.0f;
    stars.shape = engine::ParticleShape::Sphere;
    stars.startSpeed = {0.6f, 1.6f};
    stars.startSize = {0.12f, 0.22f};
    stars.endSize = 0.2f;
    stars.startColor = Rgb(0xFFE766);
    stars.endColor = Color(1.0f, 0.6f, 0.2f, 0.0f);
    stars.emission = 0.9f;

    // Far out of view, for the off-screen indicator.
    Prop(scene, "FarTarget", engine::PrimitiveType::Capsule, 0xFF4D4D, {30.0f, 1.0f, 4.0f}, glm::vec3(1.0f))
        .tag = "target";
    // The second target stands behind the main camera, at z -40 against -13, while the first is
    // off to the right, so the indicator meets both cases. It finds them by tag, not by their
    // shared name.
    Prop(scene, "FarTarget", engine::PrimitiveType::Capsule, 0xFF4D4D, {-22.0f, 1.0f, -40.0f},
         glm::vec3(1.0f))
        .tag = "target";
    return run;
}

// Places an element's centre at `offset` from an anchor point of its parent.
void Center(engine::GameObject& object, const glm::vec2& anchor, const glm::vec2& size,
            const glm::vec2& offset) {
    // The object must already have a RectTransform, since the result is used without a test;
    // callers pass objects fresh from CreateUiObject.
    auto& rect = *object.GetComponent<engine::RectTransform>();
    // With both anchors on one point, sizeDelta is the element's actual size. The star, 120 wide
    // at offset 95 from the panel's left edge, therefore spans 35 to 155.
    rect.anchorMin = rect.anchorMax = anchor;
    rect.pivot = glm::vec2(0.5f);
    rect.sizeDelta = size;
    rect.SetAnchoredPosition(offset);
}

engine::Text& AddText(engine::GameObject& parent, std::string name, std::string text, float size,
                      const glm::vec2& anchor, const glm::vec2& box, const glm::vec2& offset,
                      engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter, bool shadow = true) {
    engine::GameObject& object = engine::CreateUiObject(parent, std::move(name));
    Center(object, anchor, box, offset);
    auto& label = object.AddComponent<engine::Text>();
    label.text = std::move(text);
    label.fontSize = size;
    label.alignment = alignment;
    if (shadow) {
        object.AddComponent<engine::Shadow>().effectDistance = {0.0f, -4.0f};
    }
    return label;
}

// A snapshot of a lit golden ring, shown in the medal; a grey star where the device makes no pictures.
engine::Sprite RingPicture() {
    auto ring = std::make_shared<engine::Snapshot>();
    ring->mesh = engine::Primitive(engine::PrimitiveType::Torus);
    ring->look.color = Rgb(0xFFA21F);
    ring->look.smoothness = 0.6f;
    // Stood up to face the viewer, tipped back a little so that its depth shows.
    ring->model = engine::Place(glm::vec3(0.0f), engine::Euler(-70.0f, 0.0f, 0.0f), glm::vec3(1.6f));
    ring->eye = {0.0f, 0.0f, 3.6f};
    ring->size = {128, 128};
    // The medal's own grey at zero alpha, so that the ring's soft edges blend towards the disc
    // behind it and not towards a foreign colour.
    ring->background = Color(glm::vec3(Rgb(0xD9DEE8)), 0.0f);
    // The lambda shares ownership of the snapshot and holds the star by value, so both outlive
    // this function. The snapshot is set up once and reused at each drawing.
    return engine::Sprite(
        "demo.ringPicture", [ring, star = engine::sprites::Star(5, 0.5f)](
                                engine::Painter& painter, const engine::Rect& rect, const Color& tint) {
            // Half the width as corner radius makes the picture round. A false result means that
            // nothing was drawn, and the star takes its place at 73% of the size.
            if (!painter.DrawSnapshot(ring, rect, rect.width() * 0.5f, tint)) {
                star.Draw(painter, engine::Rect::FromCenter(rect.center(), rect.size() * 0.73f),
                          tint * Rgb(0x8D96A8));
            }
        });
}

engine::Image& AddImage(engine::GameObject& parent, std::string name, const engine::Sprite& sprite,
                        const Color& color, const glm::vec2& anchor, const glm::vec2& box,
                        const glm::vec2& offset) {
    engine::GameObject& object = engine::CreateUiObject(parent, std::move(name));
    Center(object, anchor, box, offset);
    auto& image = object.AddComponent<engine::Image>();
    image.sprite = sprite;
    image.color = color;
    return image;
}

engine::Button& AddButton(engine::GameObject& parent, std::string name, std::string label, uint32_t rgb,
                          const glm::vec2& anchor, const glm::vec2& box, const glm::vec2& offset) {
    engine::Image& face =
        AddImage(parent, std::move(name), engine::sprites::RoundedRect(36.0f), Rgb(rgb), anchor, box, offset);
    auto& shadow = face.gameObject().AddComponent<engine::Shadow>();
    shadow.effectDistance = {0.0f, -10.0f};
    shadow.effectColor = Color(0.0f, 0.0f, 0.0f, 0.35f);
    auto& button = face.gameObject().AddComponent<engine::Button>();
    // The label is a child of the face and reuses its box, so it stays centred on the button,
    // raised by 4 units.
    engine::Text& text = AddText(face.gameObject(), face.gameObject().name + "Label", std::move(label), 56.0f,
                                 {0.5f, 0.5f}, box, {0.0f, 4.0f});
    text.gameObject().AddComponent<engine::Outline>().effectColor = Color(0.0f, 0.0f, 0.0f, 0.35f);
    return button;
}

void BuildUi(engine::Scene& scene, engine::Animator& fighterAnimator) {
    engine::GameObject& canvasObject = scene.CreateObject("Canvas");
    canvasObject.tag = "canvas";
    canvasObject.SetLayer(kUiLayer);
    canvasObject.AddComponent<engine::RectTransform>();
    canvasObject.AddComponent<engine::Canvas>();

    // The joystick's area: the lower part of the screen, under every button.
    engine::GameObject& stickArea = engine::CreateUiObject(canvasObject, "Joystick");
    // The last value is the inset from the top: on a canvas 1920 units high it is 1075.2, which
    // leaves the lower 44% to the joystick.
    stickArea.GetComponent<engine::RectTransform>()->Stretch(0.0f, 0.0f, 0.0f, 1920.0f * 0.56f);
    stickArea.AddComponent<engine::Joystick>().restPosition = {0.5f, 0.3f};

    // The panel: title, feed line with coloured names, a timer ring, a progress bar and two buttons.
    engine::Image& panelImage =
        AddImage(canvasObject, "DemoPanel", engine::sprites::RoundedRect(48.0f),
                 Color(0.07f, 0.11f, 0.22f, 0.80f), {0.5f, 1.0f}, {1000.0f, 700.0f}, {0.0f, -380.0f});
    engine::GameObject& panel = panelImage.gameObject();
    panel.AddComponent<engine::Panel>();
    auto& panelShadow = panel.AddComponent<engine::Shadow>();
    panelShadow.effectDistance = {0.0f, -12.0f};
    panelShadow.effectColor = Color(0.0f, 0.0f, 0.0f, 0.3f);

    engine::Image& star = AddImage(panel, "RankStar", engine::sprites::Star(), Rgb(0xFFD23F), {0.0f, 1.0f},
                                   {120.0f, 120.0f}, {95.0f, -95.0f});
    star.gameObject().AddComponent<engine::Outline>().effectDistance = {4.0f, 4.0f};
    star.gameObject().AddComponent<engine::Animator>().AddState("PowerButtonAnim",
                                                                engine::motions::Pulse(0.12f, 0.9f));
    engine::Image& medal = AddImage(panel, "Medal", engine::sprites::Circle(), Rgb(0xD9DEE8), {1.0f, 1.0f},
                                    {112.0f, 112.0f}, {-95.0f, -95.0f});
    auto& medalEdge = medal.gameObject().AddComponent<engine::Outline>();
    medalEdge.effectDistance = {7.0f, 7.0f};
    medalEdge.effectColor = Rgb(0x8D96A8);
    AddImage(medal.gameObject(), "MedalPicture", RingPicture(), Color(1.0f), {0.5f, 0.5f}, {104.0f, 104.0f},
             {0.0f, 0.0f});

    engine::Text& title = AddText(panel, "TitleText", "Spritzel<color=#4DD2FF>.io</color>", 104.0f,
                                  {0.5f, 1.0f}, {700.0f, 130.0f}, {0.0f, -95.0f});
    title.gameObject().AddComponent<engine::Outline>().effectDistance = {4.0f, 4.0f};
    AddText(panel, "nameText", "9/10 <color=yellow>Sir Splashalot</color>  joined!", 46.0f, {0.5f, 1.0f},
            {900.0f, 60.0f}, {0.0f, -200.0f});
    AddText(panel, "LobbyText", "<color=red>Lobby Full!</color>  <color=#7CFC8A>Go!</color>", 54.0f,
            {0.5f, 1.0f}, {900.0f, 70.0f}, {0.0f, -268.0f});

    engine::Image& ringBack =
        AddImage(panel, "TimerRingBack", engine::sprites::Ring(0.24f), Color(1.0f, 1.0f, 1.0f, 0.16f),
                 {0.0f, 0.0f}, {240.0f, 240.0f}, {175.0f, 185.0f});
    // Same size and ring thickness as its backing, so the yellow part covers the faint track
    // exactly as it fills.
    engine::Image& ring =
        AddImage(ringBack.gameObject(), "secondChanceTimerImage", engine::sprites::Ring(0.24f), Rgb(0xFFD23F),
                 {0.5f, 0.5f}, {240.0f, 240.0f}, {0.0f, 0.0f});
    ring.type = engine::ImageType::Filled;
    ring.fillMethod = engine::FillMethod::Radial360;
    engine::Text& percent =
        AddText(ringBack.gameObject(), "TimerText", "0%", 54.0f, {0.5f, 0.5f}, {200.0f, 80.0f}, {0.0f, 0.0f});
    // The panel carries two of these components, one for the ring and one for the bar, each with
    // its own period and offset.
    auto& ringCycle = panel.AddComponent<DemoFillCycle>();
    ringCycle.image = &ring;
    ringCycle.label = &percent;
    ringCycle.offset = 0.62f;

    engine::Image& barBack =
        AddImage(panel, "TimeBarBack", engine::sprites::RoundedRect(18.0f), Color(1.0f, 1.0f, 1.0f, 0.15f),
                 {0.0f, 0.0f}, {580.0f, 36.0f}, {660.0f, 292.0f});
    engine::Image& bar = AddImage(barBack.gameObject(), "timeBarImage", engine::sprites::RoundedRect(18.0f),
                                  Rgb(0x55D16E), {0.5f, 0.5f}, {580.0f, 36.0f}, {0.0f, 0.0f});
    bar.type = engine::ImageType::Filled;
    bar.fillMethod = engine::FillMethod::Horizontal;
    bar.fillOrigin = static_cast<uint8_t>(engine::FillOrigin::Left);
    auto& barCycle = panel.AddComponent<DemoFillCycle>();
    barCycle.image = &bar;
    barCycle.periodSeconds = 6.0f;
    barCycle.offset = 0.7f;

    engine::Button& play =
        AddButton(panel, "PlayButton", "PLAY", 0x2FBF71, {0.0f, 0.0f}, {280.0f, 124.0f}, {515.0f, 175.0f});
    engine::Button& locked = AddButton(panel, "LockedButton", "LOCKED", 0x8E7CFF, {0.0f, 0.0f},
                                       {280.0f, 124.0f}, {815.0f, 175.0f});
    // Stays visible but does not respond, and it gets no listener.
    locked.interactable = false;
    engine::Text& clicks =
        AddText(panel, "ClickCountText", "Tap PLAY", 40.0f, {0.0f, 0.0f}, {580.0f, 50.0f}, {660.0f, 62.0f});

    int count = 0;
    engine::Text* clicksText = &clicks;
    engine::Ref<engine::Animator> fighter = &fighterAnimator;
    // The count is captured by value and the lambda is mutable, so the running total lives inside
    // the listener after BuildUi returns. It is raised before printing, so the first tap shows 1.
    // The label is held by plain pointer and must live as long as the listener; the animator is
    // held by a reference that is tested at each click.
    play.onClick.AddListener([count, clicksText, fighter]() mutable {
        clicksText->text = "Clicks: <color=yellow>" + std::to_string(++count) + "</color>";
        if (fighter) {
            fighter->SetTrigger("levelUp");
        }
    });

    // A name field under the panel.
    engine::Image& fieldBack =
        AddImage(canvasObject, "NameInput", engine::sprites::RoundedRect(30.0f),
                 Color(1.0f, 1.0f, 1.0f, 0.92f), {0.5f, 1.0f}, {620.0f, 100.0f}, {0.0f, -800.0f});
    auto& fieldShadow = fieldBack.gameObject().AddComponent<engine::Shadow>();
    fieldShadow.effectDistance = {0.0f, -8.0f};
    fieldShadow.effectColor = Color(0.0f, 0.0f, 0.0f, 0.25f);
    auto& field = fieldBack.gameObject().AddComponent<engine::InputField>();
    field.characterLimit = 16;
    field.caretColor = Rgb(0x1E2A44);
    // The typed text and the hint share one box, size and alignment, so they start at the same
    // spot. Both go without the default shadow.
    engine::Text& typed = AddText(fieldBack.gameObject(), "playerNameText", "", 50.0f, {0.5f, 0.5f},
                                  {560.0f, 90.0f}, {0.0f, 0.0f}, engine::TextAnchor::MiddleLeft, false);
    typed.color = Rgb(0x1E2A44);
    engine::Text& hint = AddText(fieldBack.gameObject(), "NamePlaceholder", "Your name…", 50.0f, {0.5f, 0.5f},
                                 {560.0f, 90.0f}, {0.0f, 0.0f}, engine::TextAnchor::MiddleLeft, false);
    hint.color = Color(0.12f, 0.16f, 0.27f, 0.45f);
    field.textComponent = &typed;
    field.placeholder = &hint;
    // Set on the field, not on the text element, which was created empty; its 9 characters fit the
    // limit of 16.
    field.text = "guest2417";

    engine::GameObject& indicators = engine::CreateUiObject(canvasObject, "IndicatorPanel");
    indicators.tag = "indicatorpanel";
    indicators.GetComponent<engine::RectTransform>()->Stretch();
    indicators.AddComponent<engine::Panel>();
    // Must equal the tag given to the far targets in BuildWorld.
    indicators.AddComponent<engine::OffScreenIndicator>().targetTag = "target";

    engine::Text& hintText = AddText(canvasObject, "HintText", "Drag anywhere below to steer", 42.0f,
                                     {0.5f, 0.0f}, {900.0f, 60.0f}, {0.0f, 60.0f});
    hintText.gameObject().AddComponent<engine::Outline>().effectColor = Color(0.05f, 0.1f, 0.2f, 0.7f);
}

} // namespace

bool BuildDemoScene(engine::Scene& scene) {
    // The world comes first, because the PLAY button needs the fighter's animator.
    engine::Animator& fighter = BuildWorld(scene);
    BuildUi(scene, fighter);
    return true;
}

} // namespace content

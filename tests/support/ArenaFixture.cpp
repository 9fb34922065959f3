// tests/support/ArenaFixture.cpp: the code-built arena, with a recording vibration bridge.
#include "support/ArenaFixture.h"

#include "engine/math.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/services.h"
#include "engine/ui.h"

#include "combat/BoosterFloat.h"
#include "combat/BoosterText.h"
#include "combat/BotBullet.h"
#include "combat/Bullet.h"
#include "content/Layers.h"

#include <cmath>
#include <string>

namespace {

// Builds a playable arena without content files and records its vibrations. The constructor works
// in a fixed order: it empties the pulse list, installs services with the recording bridge, makes
// the templates, and only then opens the scene, whose callback runs Build. Build hands raw
// template pointers to the guns and the booster generator, so the templates have to exist before
// it and outlive the scene. The pulse list is a single static one, shared by every fixture in the
// process, because the bridge itself is owned by the services.
std::vector<int>& Pulses() {
    static std::vector<int> pulses;
    return pulses;
}

// The device's vibration bridge, for test programs: every pulse's strength is kept and nothing shakes.
class RecordingBridge final : public engine::VibrationBridge {
public:
    void Vibrate(int strength, int lengthMilliseconds) override {
        (void)lengthMilliseconds;
        Pulses().push_back(strength);
    }
};

// Each side spans 360 / 32 = 11.25 degrees, so the collider is a 32-sided prism and not a true
// circle.
constexpr int kFloorSides = 32;
constexpr float kFloorThickness = 2.0f;
// Also used as the standing height of fighters in Build, because the capsule's half height of 1 is
// multiplied by it.
constexpr float kFighterScale = 3.0f;
constexpr float kFighterMass = 2.0f;
constexpr float kDropRadius = 0.3f;
constexpr float kDropMass = 1.0f;
constexpr float kPickupRadius = 1.0f;

// A flat-topped slab, its top at height 0, as the arena files describe a round platform.
void FloorSlab(float radius, std::vector<glm::vec3>& vertices, std::vector<uint32_t>& indices) {
    // Vertex 0 is the centre of the top and vertex 1 the centre of the underside. Rim pairs follow
    // from 2 on, top at 2 + 2i and bottom at 3 + 2i, which makes 66 vertices in all. The index
    // formulas below depend on this order.
    vertices.emplace_back(0.0f, 0.0f, 0.0f);
    vertices.emplace_back(0.0f, -kFloorThickness, 0.0f);
    for (int i = 0; i < kFloorSides; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / kFloorSides;
        const float x = radius * std::cos(angle);
        const float z = radius * std::sin(angle);
        vertices.emplace_back(x, 0.0f, z);
        vertices.emplace_back(x, -kFloorThickness, z);
    }
    for (uint32_t i = 0; i < kFloorSides; ++i) {
        const uint32_t top = 2 + 2 * i;
        // The modulo closes the ring: for the last side, i = 31, top is 64 and next wraps to 2,
        // where 66 would lie past the last vertex, 65.
        const uint32_t next = 2 + 2 * ((i + 1) % kFloorSides);
        // The order of the corners sets the way a face looks. With top at (1, 0, 0) and next at
        // (0, 0, 1), going from next to top turns counter-clockwise seen from above, so this face
        // points up. The underside uses the opposite order and the side faces point outwards.
        indices.insert(indices.end(), {0, next, top});                                // top face
        indices.insert(indices.end(), {1, top + 1, next + 1});                        // bottom face
        indices.insert(indices.end(), {top, next, next + 1, top, next + 1, top + 1}); // side
    }
}

// Adds only a mesh and a material, never a collider, so the collision shapes are the same with and
// without visuals.
void AddLook(engine::GameObject& object, engine::PrimitiveType shape, uint32_t rgb) {
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    renderer.mesh = engine::Primitive(shape);
    renderer.material = engine::Material::Create(engine::Rgb(rgb));
}

// A drop as the water path wants it: a non-kinematic body whose only collider is a trigger sphere, on the
// water layer (which ignores itself).
void BuildDrop(engine::GameObject& root, bool visuals) {
    root.SetLayer(content::layers::kWater);
    auto& sphere = root.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(kDropRadius);
    sphere.SetIsTrigger(true);
    auto& body = root.AddComponent<engine::Rigidbody>();
    body.SetMass(kDropMass);
    // Without gravity a drop does not sink on its own; its flight is left to the velocity it is
    // given.
    body.SetUseGravity(false);
    if (visuals) {
        AddLook(root, engine::PrimitiveType::LowPolySphere, 0x3FC8FF);
    }
}

} // namespace

namespace test {

ArenaFixture::ArenaFixture(const ArenaOptions& options)
    : mTest(options.seed) {
    // The list outlives each fixture, so it is emptied here to make hapticPulses() start with this
    // one. Two fixtures alive at once would share it.
    Pulses().clear();
    engine::ServiceProviders providers;
    providers.vibration = std::make_unique<RecordingBridge>();
    // Installed before the scene opens, so that components can already reach the services when
    // Build adds them.
    mTest.runtime.Install(std::make_unique<engine::Services>(mTest.runtime, std::move(providers)));
    // Comes before Open because Build copies the template pointers into the guns and the
    // generator.
    MakeTemplates(options);
    // The options are captured by copy, so the callback does not depend on the caller's argument,
    // which may be a temporary.
    mTest.Open(1, [this, options](engine::Scene& scene) {
        Build(scene, options);
        return true;
    });
}

ArenaFixture::~ArenaFixture() = default;

// The reference points at the heap object and not at the vector's slot, so it stays valid when
// mTemplates grows and moves its pointers.
const engine::Template& ArenaFixture::AddTemplate(std::unique_ptr<engine::Template> made) {
    mTemplates.push_back(std::move(made));
    return *mTemplates.back();
}

void ArenaFixture::MakeTemplates(const ArenaOptions& options) {
    // Copied into locals for the builders to capture by value: they run whenever a template is
    // instantiated, long after options may be gone.
    const float speed = options.dropSpeed;
    const bool visuals = options.visuals;
    for (int i = 0; i < kVolleyTemplates; ++i) {
        // Gives the names Bullet, Bullet1 and so on up to Bullet6.
        const std::string name = i == 0 ? "Bullet" : "Bullet" + std::to_string(i);
        mPlayerDrops.push_back(
            &AddTemplate(std::make_unique<engine::Template>(name, [speed, visuals](engine::GameObject& root) {
                BuildDrop(root, visuals);
                root.AddComponent<Bullet>().speed = speed;
            })));
    }
    for (int slot = 0; slot < options.bots; ++slot) {
        // One template for each bot, so drops are pooled and counted per slot, and bulletID
        // carries the slot of the bot that fired.
        mBotDrops.push_back(&AddTemplate(std::make_unique<engine::Template>(
            "BotBullet" + std::to_string(slot), [speed, visuals, slot](engine::GameObject& root) {
                BuildDrop(root, visuals);
                auto& drop = root.AddComponent<BotBullet>();
                drop.speed = speed;
                drop.bulletID = slot;
            })));
    }
    // A caption of its own, as the game's labels have, so that a label's parts come into play with it.
    const auto label = [](const char* caption) {
        // Only the pointer to the caption is kept, so the text has to live as long as the
        // template; the string literals passed below do.
        return [caption](engine::GameObject& root) {
            root.AddComponent<DestroyBooster>();
            engine::CreateUiObject(root, "Caption").AddComponent<engine::Text>().text = caption;
        };
    };
    // The labels are made before the pickups, whose builders capture pointers to them.
    mWaterLabel = &AddTemplate(std::make_unique<engine::Template>("WaterRangeLabel", label("+ RANGE")));
    mSpeedLabel = &AddTemplate(std::make_unique<engine::Template>("SpeedLabel", label("+ SPEED")));
    // Both pickup builders capture this lambda by copy, since they are still called after this
    // method has returned.
    const auto pickupBody = [visuals](engine::GameObject& root, uint32_t rgb) {
        root.SetLayer(content::layers::kPickups);
        auto& sphere = root.AddComponent<engine::SphereCollider>();
        sphere.SetRadius(kPickupRadius);
        sphere.SetIsTrigger(true);
        root.AddComponent<BoosterFloat>().floorMask = content::Mask(content::layers::kFloor);
        if (visuals) {
            AddLook(root, engine::PrimitiveType::Cube, rgb);
        }
    };
    // A local copy lets the builder capture just the template pointer and not the fixture.
    const engine::Template* waterLabel = mWaterLabel;
    mWaterPickup = &AddTemplate(std::make_unique<engine::Template>(
        "WaterRangeBooster",
        [pickupBody, waterLabel](engine::GameObject& root) {
            pickupBody(root, 0x3FC8FF);
            root.AddComponent<WaterRangeText>().waterRangeBoosterTextPrefab = waterLabel;
        },
        "waterRangeBooster"));
    const engine::Template* speedLabel = mSpeedLabel;
    mSpeedPickup = &AddTemplate(std::make_unique<engine::Template>(
        "SpeedUpBooster",
        [pickupBody, speedLabel](engine::GameObject& root) {
            pickupBody(root, 0xFFD23F);
            root.AddComponent<SpeedText>().speedBoosterTextPrefab = speedLabel;
        },
        "speedUpBooster"));
}

// Makes the parts that the player and the bots have in common; Build adds the guns and the
// movement afterwards.
engine::GameObject& ArenaFixture::MakeFighter(engine::Scene& scene, const char* name, const char* tag,
                                              const glm::vec3& position, float yawDegrees, bool visuals) {
    engine::GameObject& fighter = scene.CreateObject(name);
    fighter.tag = tag;
    fighter.SetLayer(content::layers::kFighters);
    fighter.transform().SetPositionAndRotation(position, engine::Euler(0.0f, yawDegrees, 0.0f));
    fighter.transform().SetLocalScale(glm::vec3(kFighterScale));
    fighter.AddComponent<engine::CapsuleCollider>();
    auto& body = fighter.AddComponent<engine::Rigidbody>();
    body.SetMass(kFighterMass);
    // With X and Z frozen a fighter cannot tip over but can still turn about the vertical.
    body.SetConstraints(engine::RigidbodyConstraints::FreezeRotationX |
                        engine::RigidbodyConstraints::FreezeRotationZ);
    if (visuals) {
        AddLook(fighter, engine::PrimitiveType::Capsule, 0xFF7A3D);
    }
    return fighter;
}

void ArenaFixture::Build(engine::Scene& scene, const ArenaOptions& options) {
    // Sets which layers collide before the first collider enters the world.
    content::ConfigureLayers(scene.runtime().Get<engine::PhysicsWorld>());

    engine::GameObject& floor = scene.CreateObject("floor");
    floor.SetLayer(content::layers::kFloor);
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
    FloorSlab(options.floorRadius, vertices, indices);
    floor.AddComponent<engine::MeshCollider>().SetMesh(vertices, indices);
    if (options.visuals) {
        AddLook(floor, engine::PrimitiveType::Cylinder, 0x7BD389);
    }

    engine::GameObject& controller = scene.CreateObject("GameManager");
    controller.tag = "manager";
    mMatch = &controller.AddComponent<TestMatchState>();

    mLabels = &scene.CreateObject("emptyBoosterItem");
    mLabels->tag = "emptyBoosterItem";

    // Fighters stand on the floor: a capsule of height 2 at scale 3 reaches 3 below its centre.
    const float standing = kFighterScale;
    mPlayer = &MakeFighter(scene, "player", "player", glm::vec3(0.0f, standing, 0.0f), 0.0f, options.visuals);
    mPlayerMovement = &mPlayer->AddComponent<MoveSpinner>();
    mPlayerGun = &mPlayer->AddComponent<Shoot>();
    // The player's gun gets all seven volley templates, while each bot's gun gets the list with
    // one template per bot.
    mPlayerGun->stuffPrefabs = mPlayerDrops;

    for (int slot = 0; slot < options.bots; ++slot) {
        // Spreads the bots evenly on the ring, starting at +z. With four bots and a radius of 12,
        // slot 0 stands at z = 12 and slot 1 at x = 12, where the yaw below comes to -90 degrees,
        // towards the centre. With no bots the loop does not run, so the division by zero is never
        // reached.
        const float angle = 6.2831853f * static_cast<float>(slot) / static_cast<float>(options.bots);
        const glm::vec3 spot(options.ringRadius * std::sin(angle), standing,
                             options.ringRadius * std::cos(angle));
        const std::string name = "bot" + std::to_string(slot);
        // Facing the centre: the yaw of the direction from the spot to the middle.
        const float yaw = glm::degrees(std::atan2(-spot.x, -spot.z));
        // All bots share the tag "bot0"; the name and BotID tell them apart.
        engine::GameObject& bot = MakeFighter(scene, name.c_str(), "bot0", spot, yaw, options.visuals);
        auto& gun = bot.AddComponent<BulletSpawner>();
        gun.BotID = slot;
        gun.botName = name;
        gun.stuffPrefabs = mBotDrops;
        mBots.push_back(&bot);
        mBotGuns.push_back(&gun);
        // bots and botTargetScale run in parallel, both indexed by slot, so an entry has to be
        // added to each.
        mMatch->bots.emplace_back(&bot);
        mMatch->botTargetScale.emplace_back(0.0f);
    }
    mMatch->remainingBot = options.bots;

    engine::GameObject& spawner = scene.CreateObject("boosterGenerator");
    spawner.tag = "boosterGenerator";
    mBoosterGenerator = &spawner.AddComponent<BoosterGenerator>();
    mBoosterGenerator->waterRangeBoosterPrefab = mWaterPickup;
    mBoosterGenerator->speedBoosterPrefab = mSpeedPickup;
    // With the default radius of 20 this is 15, so the points furthest out, such as (-15, 0,
    // -7.5), lie about 16.8 from the centre and still above the floor.
    const float far = 0.75f * options.floorRadius;
    mBoosterGenerator->BoosterSpawnPoints = {{-far, 0.0f, -far * 0.5f}, {far, 0.0f, -far * 0.5f}};
    mBoosterGenerator->SpeedBoosterSpawnPoints = {{-far * 0.5f, 0.0f, far}, {far * 0.5f, 0.0f, far}};
}

void ArenaFixture::Place(engine::GameObject& object, const glm::vec3& position, float yawDegrees) {
    object.transform().SetPositionAndRotation(position, engine::Euler(0.0f, yawDegrees, 0.0f));
    if (auto* body = object.GetComponent<engine::Rigidbody>()) {
        // Without this the body would carry its old speed and spin on from the new place.
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
}

engine::GameObject& ArenaFixture::DropPickup(const engine::Template& pickup, const glm::vec3& position,
                                             int id) {
    engine::GameObject& dropped = scene().Instantiate(pickup);
    dropped.transform().SetPosition(position);
    // Only pickups with a BoosterText take the id; for other templates it is ignored.
    if (auto* text = dropped.GetComponent<BoosterText>()) {
        text->id = id;
    }
    return dropped;
}

ObjectPool* ArenaFixture::PoolOf(const engine::Template& prefab) {
    return runtime().Get<PoolRegistry>().Find(prefab);
}

int ArenaFixture::LiveDrops(const engine::Template& prefab) {
    const ObjectPool* pool = PoolOf(prefab);
    return pool ? pool->activeCount() : 0;
}

// Adds up the pools of the player's seven templates and of one template per bot. No template is in
// both lists, so no drop is counted twice.
int ArenaFixture::LiveDrops() {
    int live = 0;
    for (const engine::Template* prefab : mPlayerDrops) {
        live += LiveDrops(*prefab);
    }
    for (const engine::Template* prefab : mBotDrops) {
        live += LiveDrops(*prefab);
    }
    return live;
}

const std::vector<int>& ArenaFixture::hapticPulses() const {
    // The caller gets the live list and not a copy: it grows with later pulses, and the next
    // fixture empties it.
    return Pulses();
}

} // namespace test

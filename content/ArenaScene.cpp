// content/ArenaScene.cpp: one arena level, built from its data.
//
// Build order matters only for Start: the cameras come first, so the camera follow has measured its
// offset before the match controller reads it; every Awake runs before any Start.
#include "content/ArenaScene.h"

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/render.h"

#include "bots/BotFieldOfView.h"
#include "bots/FieldOfView.h"
#include "bots/Gender.h"
#include "bots/Name_Gender_Flag.h"
#include "bots/PlayerCharSettings.h"
#include "bots/PowerUp.h"
#include "bots/RandomMovement.h"
#include "bots/WanderingDestinationSetter.h"
#include "combat/BoosterFloat.h"
#include "combat/BoosterGenerator.h"
#include "combat/BoosterText.h"
#include "combat/BotBullet.h"
#include "combat/Bullet.h"
#include "combat/BulletSpawner.h"
#include "combat/DestroyPlatform.h"
#include "combat/MoveSpinner.h"
#include "combat/ObjectPool.h"
#include "combat/Shoot.h"
#include "content/ArenaDressing.h"
#include "content/Assets.h"
#include "content/CharacterArt.h"
#include "content/Layers.h"
#include "content/MatchScreens.h"
#include "content/PlatformArena.h"
#include "content/ProcessObjects.h"
#include "content/UiKit.h"
#include "game/ChangePlayerRegion.h"
#include "match/CameraController.h"
#include "match/GameManager.h"
#include "match/GameManager2.h"
#include "screens/UIManager.h"
#include "services/BackgroundMusic.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Rgb;
using engine::Template;

// The final types of each family's per-arena components.
template <class Family>
struct Kinds;
template <>
struct Kinds<Family0> {
    using Manager = GameManager;
    using Movement = MoveSpinner;
    using Gun = Shoot;
    using Water = Bullet;
    using BotWater = BotBullet;
    using BotGun = BulletSpawner;
    using BotMovement = RandomMovement;
    using BotSight = BotFieldOfView;
    using Growth = PowerUp;
    using Look = PlayerCharSettings;
    using Sight = FieldOfView;
    using Boosters = BoosterGenerator;
};
template <>
struct Kinds<Family1> {
    using Manager = GameManager1;
    using Movement = MoveSpinner1;
    using Gun = Shoot1;
    using Water = Bullet1;
    using BotWater = BotBullet1;
    using BotGun = BulletSpawner1;
    using BotMovement = RandomMovement1;
    using BotSight = BotFieldOfView1;
    using Growth = PowerUp1;
    using Look = PlayerCharSettings1;
    using Sight = FieldOfView1;
    using Boosters = BoosterGenerator1;
};
template <>
struct Kinds<Family2> {
    using Manager = GameManager2;
    using Movement = MoveSpinner2;
    using Gun = Shoot2;
    using Water = Bullet2;
    using BotWater = BotBullet2;
    using BotGun = BulletSpawner2;
    using BotMovement = RandomMovement2;
    using BotSight = BotFieldOfView2;
    using Growth = PowerUp2;
    using Look = PlayerCharSettings2;
    using Sight = FieldOfView2;
    using Boosters = BoosterGenerator2;
};

constexpr int kBotSlots = 9;
// Fast enough that a bot's drop (2 s) carries 60 units and the player's (3 s) 90, so the range and not the
// drop's life ends the stream: a fresh fighter with the range pickup reaches 42.3, and a bot only outgrows 60
// with the pickup after knock-outs worth five. Faster still, far bots snatch the credit for every push.
constexpr float kWaterSpeed = 30.0f;
constexpr float kWaterScale = 0.42f;  // a drop's diameter
constexpr float kWaterStretch = 2.2f; // a drop's drawn length along its flight over its diameter
constexpr float kWaterMass = 2.5f;    // heavy enough that the drift fans the stream a few degrees
// A push slides a fighter over the floor and the floor stops it within a step or two, so that a stream has
// to stay on a fighter to carry it off: the player's stream (800 a drop) carries a bot faster than it walks,
// while one fresh bot's (150 to 240, by level) is a shove the player can walk out of. A fall, or a slip over
// the rim, keeps its speed: the drag holds only while the fighter stands on something. A bot whose legs are a
// path-finding agent walks by the same grip: the floor holds it to its steps, and a push fades into them.
constexpr float kFighterFloorDrag = 150.0f;
// The body is 2 units tall in its own scale; its collider stands on the same feet but is three times as tall.
// Water leaves a fighter above its centre, the higher the bigger it has grown: the tall collider keeps the
// stream of a fighter grown to four times a fresh one's size on that fresh one instead of over its head.
constexpr float kFighterReach = 6.0f;
// The body's collider, in the fighter's own units: a little wider than the body drawn, so that a fighter
// grown to two and a half times another's size still has its muzzle inside that one when they touch (the
// water leaves about 1.7 of its size out). At the body's own width, 0.8, that held only below 1.7 times: a
// grown player pressed by a fresh bot could not wet it however it turned, and the two stayed locked.
constexpr float kFighterRadius = 1.0f;
constexpr float kRingRadius = 0.9f;       // booster rings sit just outside the body
constexpr float kBotRingScale = 2.4f;     // the bots' booster visuals keep this world size
constexpr float kTileVolumeHeight = 4.0f; // reaches over a hovering pickup

// Keeps an arena's templates alive exactly as long as its scene: they go with the scene's objects.
class ArenaAssets final : public engine::Component {
public:
    Template& Add(std::string name, Template::Build build, std::string tag = "Untagged") {
        mTemplates.push_back(std::make_unique<Template>(std::move(name), std::move(build), std::move(tag)));
        return *mTemplates.back();
    }

private:
    std::vector<std::unique_ptr<Template>> mTemplates;
};

std::shared_ptr<engine::Material> Lit(const Color& colour, float smoothness = 0.3f, float emission = 0.0f) {
    auto material = engine::Material::Create(colour);
    material->smoothness = smoothness;
    material->emission = emission;
    return material;
}

// The floor as faceted slabs: a top in the floor colour, with the theme's trim and pattern on it when
// `dressing` is given, sides in the rim colour.
std::shared_ptr<const engine::Mesh> SlabMesh(const FloorPiece& piece, const Color& top, const Color& side,
                                             const ArenaTheme* dressing = nullptr) {
    std::vector<engine::Vertex> vertices;
    std::vector<uint32_t> indices;
    const float high = piece.top;
    const float low = piece.top - piece.thickness;
    const size_t n = piece.outline.size();
    // Faces are wound so that cross(b - a, c - a) points into the solid, as the renderer expects.
    const auto triangle = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                              const glm::vec3& outward, const Color& colour) {
        const bool inward = glm::dot(glm::cross(b - a, c - a), outward) < 0.0f;
        const auto base = static_cast<uint32_t>(vertices.size());
        for (const glm::vec3& p : {a, inward ? b : c, inward ? c : b}) {
            vertices.push_back({p, outward, colour});
        }
        indices.insert(indices.end(), {base, base + 1, base + 2});
    };
    glm::vec2 centre(0.0f);
    for (const glm::vec2& p : piece.outline) {
        centre += p / static_cast<float>(n);
    }
    if (dressing) {
        AddSlabTop(piece, *dressing, glm::vec3(top),
                   [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const Color& colour) {
                       triangle(a, b, c, engine::kUp, colour);
                   });
    }
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = piece.outline[i];
        const glm::vec2 b = piece.outline[(i + 1) % n];
        if (!dressing) {
            triangle({centre.x, high, centre.y}, {a.x, high, a.y}, {b.x, high, b.y}, engine::kUp, top);
        }
        triangle({centre.x, low, centre.y}, {b.x, low, b.y}, {a.x, low, a.y}, -engine::kUp, side);
        const glm::vec2 edge = b - a;
        const glm::vec3 outward = engine::Normalized(glm::vec3(edge.y, 0.0f, -edge.x));
        const glm::vec3 oriented =
            glm::dot(outward, glm::vec3(a.x - centre.x, 0.0f, a.y - centre.y)) >= 0.0f ? outward : -outward;
        triangle({a.x, high, a.y}, {a.x, low, a.y}, {b.x, low, b.y}, oriented, side);
        triangle({a.x, high, a.y}, {b.x, low, b.y}, {b.x, high, b.y}, oriented, side);
    }
    return std::make_shared<engine::Mesh>("FloorSlab", std::move(vertices), std::move(indices));
}

// The slab's collider. `faceUp` winds its triangles the other way from the drawn mesh (which faces into the
// solid), so that the path mesh, which walks on the up-facing side, finds the tops.
void SlabCollider(GameObject& slab, const engine::Mesh& mesh, bool faceUp) {
    std::vector<glm::vec3> points;
    std::vector<uint32_t> triangles(mesh.indices().begin(), mesh.indices().end());
    for (const engine::Vertex& vertex : mesh.vertices()) {
        points.push_back(vertex.position);
    }
    if (faceUp) {
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            std::swap(triangles[i + 1], triangles[i + 2]);
        }
    }
    slab.AddComponent<engine::MeshCollider>().SetMesh(points, triangles);
}

// The floor never moves: its pieces are drawn as one mesh (one draw call, and one in the shadow map), each
// piece keeping its own collider.
void BuildFloor(engine::Scene& scene, const ArenaData& arena, bool faceUp) {
    GameObject& floor = scene.CreateObject("Floor");
    engine::MeshBuilder drawn;
    for (size_t i = 0; i < arena.floor.size(); ++i) {
        GameObject& piece = scene.CreateObject("FloorPiece" + std::to_string(i), &floor.transform());
        piece.SetLayer(layers::kFloor);
        // A region reads at a glance by its own colour, its edges a shade of it; the bridges between regions
        // are pale, so that no region's colour runs on along them.
        const int region = arena.floor[i].region;
        const bool regions = !arena.regions.empty();
        glm::vec3 topColour = arena.theme.floor;
        if (region >= 0 && region < static_cast<int>(arena.regions.size())) {
            topColour = arena.regions[static_cast<size_t>(region)].colour;
        } else if (regions) {
            topColour = glm::mix(arena.theme.floor, glm::vec3(0.93f), 0.75f);
        }
        const glm::vec3 sideColour = regions ? glm::mix(topColour, arena.theme.rim, 0.55f) : arena.theme.rim;
        drawn.AddMesh(
            *SlabMesh(arena.floor[i], Color(topColour, 1.0f), Color(sideColour, 1.0f), &arena.theme),
            glm::mat4(1.0f));
        // The body keeps the plain slab: the dressing is only paint.
        SlabCollider(piece, *SlabMesh(arena.floor[i], Color(1.0f), Color(1.0f)), faceUp);
    }
    if (!drawn.empty()) {
        auto& renderer = floor.AddComponent<engine::MeshRenderer>();
        renderer.mesh = drawn.Build("Floor");
        renderer.material = Lit(Color(1.0f), 0.15f);
    }
}

// The tiles of a shrinking arena: each a slab on the floor layer with its own material (the warning
// tints it), a DestroyPlatform and, on a child, the trigger volume that catches pickups landing on it.
// Until a tile warns, the holder's RestingTiles draws it with the others in one mesh.
std::vector<engine::Ref<DestroyPlatform>> BuildTiles(engine::Scene& scene, const ArenaData& arena) {
    std::vector<engine::Ref<DestroyPlatform>> tiles;
    if (arena.tiles.empty()) {
        return tiles;
    }
    GameObject& holder = scene.CreateObject("Tiles");
    holder.AddComponent<engine::MeshRenderer>().material = Lit(Color(1.0f), 0.15f);
    auto& resting = holder.AddComponent<RestingTiles>();
    const Color top(glm::mix(arena.theme.floor, glm::vec3(1.0f), 0.18f), 1.0f);
    const Color side(arena.theme.rim, 1.0f);
    for (const PlatformTile& data : arena.tiles) {
        GameObject& tile = scene.CreateObject("Tile" + std::to_string(data.index), &holder.transform());
        tile.SetLayer(layers::kFloor);
        const auto mesh = SlabMesh(data.piece, top, side, &arena.theme);
        auto& renderer = tile.AddComponent<engine::MeshRenderer>();
        renderer.mesh = mesh;
        renderer.material = Lit(Color(1.0f), 0.15f);
        SlabCollider(tile, *SlabMesh(data.piece, top, side), true);
        AddTileWarning(tile, renderer, resting);
        auto& platform = tile.AddComponent<DestroyPlatform>();
        platform.destroyIndex = data.index;
        platform.destroyTime = data.destroyTime;

        // The volume: the tile's footprint from its top to above a hovering pickup. Its kinematic body is
        // what lets it pair with the pickups' own static triggers.
        glm::vec2 low(std::numeric_limits<float>::max());
        glm::vec2 high(std::numeric_limits<float>::lowest());
        for (const glm::vec2& p : data.piece.outline) {
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        GameObject& volume = scene.CreateObject("Volume", &tile.transform());
        volume.SetLayer(layers::kTileVolumes);
        volume.transform().SetLocalPosition(
            {(low.x + high.x) * 0.5f, data.piece.top + kTileVolumeHeight * 0.5f, (low.y + high.y) * 0.5f});
        volume.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
        auto& box = volume.AddComponent<engine::BoxCollider>();
        box.SetSize({high.x - low.x, kTileVolumeHeight, high.y - low.y});
        box.SetIsTrigger(true);
        volume.AddComponent<PlatformVolume>();
        tiles.emplace_back(&platform);
    }
    return tiles;
}

// A wander point: a trigger volume the bots meet, its flag component added by the caller.
GameObject& PointVolume(engine::Scene& scene, GameObject& holder, std::string name,
                        const glm::vec3& position) {
    GameObject& point = scene.CreateObject(std::move(name), &holder.transform());
    point.transform().SetPosition(position);
    point.SetLayer(layers::kMarkers);
    auto& volume = point.AddComponent<engine::SphereCollider>();
    volume.SetRadius(2.0f);
    volume.SetIsTrigger(true);
    return point;
}

std::vector<engine::Ref<GameObject>> BuildPoints(engine::Scene& scene, const char* holderName,
                                                 const char* name, const std::vector<glm::vec3>& positions) {
    GameObject& holder = scene.CreateObject(holderName);
    std::vector<engine::Ref<GameObject>> points;
    for (size_t i = 0; i < positions.size(); ++i) {
        GameObject& point = PointVolume(scene, holder, std::string(name) + std::to_string(i), positions[i]);
        point.AddComponent<ChangeTarget>();
        points.emplace_back(&point);
    }
    return points;
}

std::vector<engine::Ref<GameObject>> BuildWanderPoints(engine::Scene& scene, const ArenaData& arena) {
    return BuildPoints(scene, "WanderPoints", "WanderPoint", arena.wanderPoints);
}

// Each region's wander points, its gates into the next region last, and its markers.
std::vector<EnemyPoints> BuildRegions(engine::Scene& scene, const ArenaData& arena) {
    std::vector<EnemyPoints> regions;
    for (size_t r = 0; r < arena.regions.size(); ++r) {
        const ArenaRegion& region = arena.regions[r];
        const std::string name = "Region" + std::to_string(r);
        EnemyPoints points;
        points.enemyPoints =
            BuildPoints(scene, (name + "Points").c_str(), "WanderPoint", region.wanderPoints);
        GameObject& gates = scene.CreateObject(name + "Gates");
        for (size_t i = 0; i < region.changeRegion.size(); ++i) {
            GameObject& gate =
                PointVolume(scene, gates, "Gate" + std::to_string(i), region.changeRegion[i].at);
            gate.AddComponent<ChangeRegion>().nextRegionID = region.changeRegion[i].nextRegionID;
            points.enemyPoints.emplace_back(&gate);
        }
        GameObject& markers = scene.CreateObject(name + "Markers");
        for (size_t i = 0; i < region.markers.size(); ++i) {
            GameObject& marker = scene.CreateObject("Marker" + std::to_string(i), &markers.transform());
            marker.tag = ChangePlayerRegion::kTag;
            marker.transform().SetPosition(region.markers[i].centre);
            marker.SetLayer(layers::kMarkers);
            auto& box = marker.AddComponent<engine::BoxCollider>();
            box.SetSize(region.markers[i].size);
            box.SetIsTrigger(true);
            marker.AddComponent<ChangePlayerRegion>().regionID = static_cast<int>(r);
        }
        regions.push_back(std::move(points));
    }
    return regions;
}

engine::ParticleSystem& Splash(GameObject& object, const Color& colour, int burst) {
    auto& particles = object.AddComponent<engine::ParticleSystem>();
    particles.loop = false;
    particles.playOnAwake = false;
    particles.duration = 0.8f;
    particles.rateOverTime = 0.0f;
    particles.bursts = {{0.0f, burst}};
    particles.shape = engine::ParticleShape::Hemisphere;
    particles.shapeRadius = 0.6f;
    particles.startSpeed = {4.0f, 9.0f};
    particles.startSize = {0.25f, 0.55f};
    particles.startLifetime = {0.5f, 1.0f};
    particles.gravityModifier = 1.0f;
    particles.startColor = colour;
    particles.endColor = Color(glm::vec3(colour), 0.0f);
    particles.maxParticles = burst * 2;
    particles.emission = 0.5f;
    // Most splashes hang on hidden objects until their moment comes in play.
    particles.ReserveParticles();
    return particles;
}

engine::ParticleSystem& Sparkles(GameObject& object, const Color& colour) {
    auto& particles = object.AddComponent<engine::ParticleSystem>();
    particles.playOnAwake = false;
    particles.loop = true;
    particles.duration = 1.0f;
    particles.rateOverTime = 18.0f;
    particles.shape = engine::ParticleShape::Cone;
    particles.shapeRadius = 0.7f;
    particles.coneAngle = 10.0f;
    particles.startSpeed = {0.6f, 1.6f};
    particles.startSize = {0.08f, 0.16f};
    particles.startLifetime = {0.5f, 0.9f};
    particles.startColor = colour;
    particles.endColor = Color(glm::vec3(colour), 0.0f);
    particles.worldSpace = false;
    particles.emission = 0.9f;
    // The booster rings hide until a booster is taken in play.
    particles.ReserveParticles();
    return particles;
}

// A booster ring around a fighter's feet, hidden until a booster runs.
GameObject& BoosterRing(GameObject& fighter, std::string name, const Color& colour, float localScale) {
    engine::MeshBuilder builder;
    builder.AddTorus(glm::mat4(1.0f), Color(1.0f), kRingRadius, 0.07f, 40, 8);
    GameObject& ring =
        engine::AddMeshPart(fighter, std::move(name), builder.Build("BoosterRing"), Lit(colour, 0.6f, 0.6f),
                            glm::vec3(0.0f, -0.9f, 0.0f), engine::kIdentity, glm::vec3(localScale));
    ring.AddComponent<engine::Animator>().AddState("Spin", engine::motions::Spin(engine::kUp, 120.0f));
    Sparkles(ring, colour);
    ring.SetActive(false);
    return ring;
}

void FighterBody(GameObject& fighter, int layer) {
    fighter.SetLayer(layer);
    auto& body = fighter.AddComponent<engine::Rigidbody>();
    body.SetMass(2.0f);
    body.SetFloorDrag(kFighterFloorDrag);
    // Fighters stay upright and turn only by their own steering.
    body.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    // Fighters pressed together stand so far apart that each one's muzzle is inside the other, and their
    // water pushes them apart (see kFighterRadius).
    auto& capsule = fighter.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(kFighterRadius);
    // The feet stay where the body's are, and the capsule reaches up over the head (see kFighterReach).
    capsule.SetHeight(kFighterReach);
    capsule.SetCenter(glm::vec3(0.0f, (kFighterReach - 2.0f) * 0.5f, 0.0f));
}

// A water drop: a tiny trigger sphere on a layer that meets only fighters, which the physics world runs
// on its light particle path. Drawn as a round billboard drawn out along its flight, so that a gun's drops
// run together into a stream.
void WaterDrop(GameObject& root, const std::shared_ptr<engine::Material>& material) {
    root.SetLayer(layers::kWater);
    root.transform().SetLocalScale(glm::vec3(kWaterScale));
    auto& renderer = root.AddComponent<engine::MeshRenderer>();
    renderer.mesh = engine::Primitive(engine::PrimitiveType::Billboard);
    renderer.stretch = kWaterStretch;
    renderer.material = material;
    auto& body = root.AddComponent<engine::Rigidbody>();
    body.SetMass(kWaterMass);
    body.SetUseGravity(false);
    auto& sphere = root.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(0.5f);
    sphere.SetIsTrigger(true);
}

struct Templates {
    const Template* namePanel = nullptr;
    const Template* playerWater = nullptr;
    std::vector<const Template*> botWater;
    const Template* bot = nullptr;
    // Arenas of regions: region r's bots are copies of entry r.
    std::vector<const Template*> regionBots;
    const Template* waterPickup = nullptr;
    const Template* speedPickup = nullptr;
};

// A pickup's model, made once per template: every spawn of it shares the mesh and the material.
std::shared_ptr<const engine::Mesh> PickupMesh(bool water) {
    engine::MeshBuilder builder;
    builder.SetFlatShading(true);
    if (water) {
        builder.AddIcosphere(engine::Place({0, 0, 0}, engine::kIdentity, glm::vec3(1.0f)), Color(1.0f), 1);
        builder.AddCone(engine::Place({0, 0.35f, 0}, engine::kIdentity, glm::vec3(0.72f, 0.8f, 0.72f)),
                        Color(1.0f), 0.5f, 1.0f, 8);
    } else {
        builder.AddBox(engine::Place({0.12f, 0.3f, 0}, engine::Euler(0, 0, -25), {0.3f, 0.8f, 0.3f}),
                       Color(1.0f));
        builder.AddBox(engine::Place({-0.12f, -0.3f, 0}, engine::Euler(0, 0, -25), {0.3f, 0.8f, 0.3f}),
                       Color(1.0f));
    }
    return builder.Build(water ? "WaterPickup" : "SpeedPickup");
}

// `floorMask`: what a pickup comes to rest on (a warned tile has left the floor layer but still stands).
const Template& PickupTemplate(ArenaAssets& assets, bool water, const Template& label, uint32_t floorMask) {
    const Color colour = water ? ui::colour::kWater : ui::colour::kSpeed;
    return assets.Add(
        water ? "WaterRangeBooster" : "SpeedBooster",
        [water, mesh = PickupMesh(water), material = Lit(colour, 0.7f, 0.35f), &label,
         floorMask](GameObject& root) {
            root.SetLayer(layers::kPickups);
            engine::AddMeshPart(root, "Model", mesh, material, glm::vec3(0.0f), engine::kIdentity,
                                glm::vec3(1.3f));
            auto& volume = root.AddComponent<engine::SphereCollider>();
            volume.SetRadius(1.4f);
            volume.SetIsTrigger(true);
            root.AddComponent<BoosterFloat>().floorMask = floorMask;
            if (water) {
                root.AddComponent<WaterRangeText>().waterRangeBoosterTextPrefab = &label;
            } else {
                root.AddComponent<SpeedText>().speedBoosterTextPrefab = &label;
            }
        },
        water ? "waterRangeBooster" : "speedUpBooster");
}

// The flash a bot of an arena of regions arrives in when it is carried to the player.
engine::ParticleSystem& TransportFlash(GameObject& object) {
    auto& flash = Splash(object, Rgb(0xFFFFFF), 90);
    flash.startSpeed = {4.0f, 9.0f};
    flash.startSize = {0.25f, 0.5f};
    flash.gravityModifier = -0.4f;
    flash.emission = 1.0f;
    return flash;
}

template <class Family>
const Template& BotTemplate(ArenaAssets& assets, std::string name, const ArenaTuning& tuning,
                            const ArenaAgent& agentSettings, const Templates& templates) {
    using K = Kinds<Family>;
    return assets.Add(
        std::move(name),
        [tuning, agentSettings, namePanel = templates.namePanel,
         botWater = templates.botWater](GameObject& root) {
            FighterBody(root, layers::kFighters);
            // The children before the model that the roster adds (the family's rules count them): rings, the
            // boost sparkle and, in the arenas of regions, the transport flash.
            GameObject& speedRing = BoosterRing(root, "SpeedRing", ui::colour::kSpeed, kBotRingScale / 3.0f);
            GameObject& waterRing = BoosterRing(root, "WaterRing", ui::colour::kWater, kBotRingScale / 3.0f);
            GameObject& boost = root.scene().CreateObject("BoostEffect", &root.transform());
            auto& boostEffect = Sparkles(boost, Rgb(0xFFF1A8));
            engine::ParticleSystem* transport = nullptr;
            if constexpr (kHasRegions<Family>) {
                transport = &TransportFlash(root.scene().CreateObject("Transport", &root.transform()));
            }
            auto& gun = root.AddComponent<typename K::BotGun>();
            gun.NamePanelPrefab = namePanel;
            gun.BulletForceBot0 = tuning.botWaterForce;
            gun.stuffPrefabs = botWater;
            gun.waterRangeObject = &waterRing;
            gun.waterRangeEffect = waterRing.GetComponent<engine::ParticleSystem>();
            if constexpr (kWalksPaths<Family>) {
                // The agent walks the bot; the patrol and the destination setter tell it where.
                auto& agent = root.AddComponent<engine::NavAgent>();
                agent.speed = agentSettings.speed;
                agent.acceleration = agentSettings.acceleration;
                agent.angularSpeedDegrees = agentSettings.angularSpeed;
                agent.stoppingDistance = agentSettings.stoppingDistance;
                root.AddComponent<engine::Patrol>().waitSeconds = agentSettings.patrolWait;
                root.AddComponent<WanderingDestinationSetter>();
            } else {
                (void)agentSettings; // only the families that walk paths have an agent to set
            }
            auto& movement = root.AddComponent<typename K::BotMovement>();
            movement.speed = tuning.botSpeed;
            movement.MAsk = Mask(layers::kFloor);
            movement.speedUpBoosterObject = &speedRing;
            movement.speedUpBoosterEffect = &boostEffect;
            if constexpr (kHasRegions<Family>) {
                movement.transportationSystem = transport;
            } else {
                (void)transport;
            }
            auto& sight = root.AddComponent<typename K::BotSight>();
            sight.viewRadius = tuning.botViewRadius;
            sight.viewAngle = tuning.botViewAngle;
            sight.targetMask = Mask(layers::kFighters);
            root.AddComponent<typename K::Growth>();
        },
        "bot0");
}

template <class Family>
Templates BuildTemplates(ArenaAssets& assets, const ArenaData& arena) {
    using K = Kinds<Family>;
    Templates templates;
    templates.namePanel = &assets.Add("NamePanel", BuildNamePanel);
    auto water = Lit(Rgb(0x36C5FF), 0.85f, 0.35f);
    water->rim = 0.7f;
    auto botWater = Lit(Rgb(0xBDEBFF), 0.85f, 0.3f);
    botWater->rim = 0.7f;
    templates.playerWater = &assets.Add("PlayerWater", [water](GameObject& root) {
        WaterDrop(root, water);
        root.AddComponent<typename K::Water>().speed = kWaterSpeed;
    });
    for (int slot = 0; slot < kBotSlots; ++slot) {
        templates.botWater.push_back(
            &assets.Add("BotWater" + std::to_string(slot), [botWater, slot](GameObject& root) {
                WaterDrop(root, botWater);
                auto& drop = root.AddComponent<typename K::BotWater>();
                drop.speed = kWaterSpeed;
                drop.bulletID = slot;
            }));
    }
    const Template& waterLabel = assets.Add("WaterRangeLabel", [](GameObject& root) {
        BuildPickupLabel(root, "+ RANGE", ui::colour::kWater);
        root.AddComponent<DestroyBooster>();
    });
    const Template& speedLabel = assets.Add("SpeedLabel", [](GameObject& root) {
        BuildPickupLabel(root, "+ SPEED", ui::colour::kSpeed);
        root.AddComponent<DestroyBooster>();
    });
    const uint32_t restOn =
        kWalksPaths<Family> ? Mask(layers::kFloor) | Mask(layers::kDefault) : Mask(layers::kFloor);
    templates.waterPickup = &PickupTemplate(assets, true, waterLabel, restOn);
    templates.speedPickup = &PickupTemplate(assets, false, speedLabel, restOn);
    if constexpr (kHasRegions<Family>) {
        for (size_t r = 0; r < arena.regions.size(); ++r) {
            ArenaTuning tuning = arena.tuning;
            tuning.botSpeed = arena.regions[r].botSpeed;
            tuning.botWaterForce = arena.regions[r].botWaterForce;
            templates.regionBots.push_back(
                &BotTemplate<Family>(assets, "Bot" + std::to_string(r), tuning, arena.agent, templates));
        }
    } else {
        templates.bot = &BotTemplate<Family>(assets, "Bot", arena.tuning, arena.agent, templates);
    }
    return templates;
}

void SetSky(engine::SceneRuntime& runtime, const ArenaTheme& theme) {
    engine::RenderSettings& settings = runtime.Get<engine::RenderSystem>().settings;
    const glm::vec3 sky = theme.sky;
    settings.skyHorizon = Color(glm::mix(sky, glm::vec3(1.0f), 0.35f), 1.0f);
    settings.skyTop = Color(sky * 0.75f, 1.0f);
    settings.skyBottom = Color(sky * 0.85f, 1.0f);
    settings.fogColor = settings.skyHorizon;
    settings.ambientSky = Color(glm::mix(sky, glm::vec3(1.0f), 0.5f), 1.0f);
}

struct Cameras {
    CameraController* follow = nullptr;
};

Cameras BuildCameras(engine::Scene& scene, const ArenaData& arena) {
    GameObject& main = scene.CreateObject("Main Camera");
    main.tag = "MainCamera";
    main.transform().SetPosition(arena.camera);
    main.transform().SetRotation(engine::Euler(60.0f, 0.0f, 0.0f));
    auto& camera = main.AddComponent<engine::Camera>();
    camera.fieldOfView = 60.0f;
    camera.farClipPlane = 600.0f;
    Cameras cameras;
    cameras.follow = &main.AddComponent<CameraController>();

    // The canvas draws in screen space; this camera only names whose screen the labels are placed on.
    GameObject& uiCamera = scene.CreateObject("UICamera");
    auto& overlay = uiCamera.AddComponent<engine::Camera>();
    overlay.clearFlags = engine::CameraClearFlags::Nothing;
    overlay.cullingMask = 0;
    overlay.depth = 1.0f;

    GameObject& sun = scene.CreateObject("Directional Light");
    sun.transform().SetRotation(engine::Euler(55.0f, -30.0f, 0.0f));
    sun.AddComponent<engine::Light>().intensity = 1.05f;
    return cameras;
}

template <class Family>
struct Player {
    GameObject* object = nullptr;
    MoveSpinnerT<Family>* movement = nullptr;
    ShootT<Family>* gun = nullptr;
    engine::ParticleSystem* particles = nullptr;
};

template <class Family>
Player<Family> BuildPlayer(engine::Scene& scene, const ArenaData& arena, const Templates& templates) {
    using K = Kinds<Family>;
    GameObject& player = scene.CreateObject("Player");
    player.tag = "player";
    player.transform().SetPosition(arena.playerStart);
    player.transform().SetLocalScale(glm::vec3(3.0f));
    FighterBody(player, layers::kFighters);
    // World size 2.4 at the player's start scale of 3; the kill freeze keeps them so as the player grows.
    GameObject& speedRing = BoosterRing(player, "SpeedRing", ui::colour::kSpeed, 0.8f);
    GameObject& waterRing = BoosterRing(player, "WaterRing", ui::colour::kWater, 0.8f);
    GameObject& ring = scene.CreateObject("Ring", &player.transform());
    auto& ringEffect = Sparkles(ring, Rgb(0xFFFFFF));
    ringEffect.loop = false;
    GameObject& rotateRing = scene.CreateObject("RotateRing", &player.transform());
    auto& rotateRingEffect = Sparkles(rotateRing, ui::colour::kGold);
    rotateRingEffect.loop = false;
    GameObject& madness = scene.CreateObject("PlayerParticles", &player.transform());
    auto& madnessEffect = Splash(madness, ui::colour::kGold, 60);
    madnessEffect.gravityModifier = -0.2f;

    // The last children, in this order: the level-up effect, the win camera point, then the model.
    GameObject& levelUp = scene.CreateObject("LevelUp", &player.transform());
    levelUp.transform().SetLocalPosition({0.0f, 0.3f, 0.0f});
    engine::MeshBuilder stars;
    for (int i = 0; i < 6; ++i) {
        const float angle = static_cast<float>(i) * 60.0f;
        stars.AddIcosphere(
            engine::Place(glm::vec3(engine::Euler(0.0f, angle, 0.0f) * glm::vec3(0.0f, 0.0f, 0.8f)),
                          engine::kIdentity, glm::vec3(0.16f)),
            Color(1.0f), 0);
    }
    engine::AddMeshPart(levelUp, "Stars", stars.Build("LevelUpStars"), Lit(ui::colour::kGold, 0.8f, 0.8f));
    auto& celebrate = levelUp.AddComponent<engine::Animator>();
    celebrate.AddState("Level_Up", engine::motions::Combine({engine::motions::Spin(engine::kUp, 180.0f),
                                                             engine::motions::Bob(0.15f, 0.8f)}));
    auto& confetti = Splash(levelUp, ui::colour::kGold, 80);
    confetti.playOnAwake = true;
    levelUp.SetActive(false);
    GameObject& shotPoint = scene.CreateObject("WinCameraPoint", &player.transform());
    shotPoint.transform().SetLocalPosition({0.0f, 0.9f, 3.0f});

    auto& movement = player.AddComponent<typename K::Movement>();
    movement.speed = arena.tuning.playerSpeed;
    movement.NamePanelPrefab = templates.namePanel;
    movement.speedUpBoosterObject = &speedRing;
    movement.speedUpBoosterEffect = speedRing.GetComponent<engine::ParticleSystem>();
    movement.ring = &ringEffect;
    movement.rotateRing = &rotateRingEffect;
    auto& gun = player.AddComponent<typename K::Gun>();
    gun.stuffPrefabs.assign(7, templates.playerWater);
    gun.waterRangeObject = &waterRing;
    gun.waterRangeEffect = waterRing.GetComponent<engine::ParticleSystem>();
    player.AddComponent<typename K::Look>();
    // Widens the camera when an opponent in the water's reach is off screen.
    auto& sight = player.AddComponent<typename K::Sight>();
    sight.viewAngle = 120.0f;
    sight.targetMask = Mask(layers::kFighters);
    return {&player, &movement, &gun, &madnessEffect};
}

// Every drop the lobby can have in the air, made at load: play then only reuses them.
template <class Family>
void PrefillWater(engine::Scene& scene, const ArenaData& arena, const Templates& templates) {
    ObjectPool::Prefill(scene, *templates.playerWater, ShootT<Family>::MostDropsInFlight());
    const size_t slots = std::min(templates.botWater.size(), static_cast<size_t>(arena.botCount()));
    for (size_t slot = 0; slot < slots; ++slot) {
        ObjectPool::Prefill(scene, *templates.botWater[slot], BulletSpawnerT<Family>::MostDropsInFlight());
    }
}

template <class Family>
bool BuildArena(engine::Scene& scene, const ArenaData& arena) {
    using K = Kinds<Family>;
    EnsureProcessObjects(scene);
    const std::string label = ArenaLabel(arena.level);
    const Name_Gender_Flag* identities = Identities();
    if (!identities) {
        engine::Log::Line(label, ": the identity table cannot be used");
        return false;
    }
    // A bot model whose gender the table lacks would leave its identity draw running for ever.
    for (const CharacterModel& character : Characters()) {
        if (!identities->HasGender(character.gender)) {
            engine::Log::Line(label, ": the identity table has no name for the gender of \"",
                              character.model ? character.model->name() : std::string("?"), "\"");
            return false;
        }
    }
    engine::SceneRuntime& runtime = scene.runtime();
    ConfigureLayers(runtime.Get<engine::PhysicsWorld>());
    SetSky(runtime, arena.theme);

    auto& assets = scene.CreateObject("ArenaAssets").AddComponent<ArenaAssets>();
    const Templates templates = BuildTemplates<Family>(assets, arena);

    const Cameras cameras = BuildCameras(scene, arena);
    BuildFloor(scene, arena, kWalksPaths<Family>);
    BuildSeaAndProps(scene, arena);
    std::vector<engine::Ref<DestroyPlatform>> tiles = BuildTiles(scene, arena);
    WanderPointsOf<Family> wanderPoints;
    if constexpr (kHasRegions<Family>) {
        wanderPoints = BuildRegions(scene, arena);
    } else {
        wanderPoints = BuildWanderPoints(scene, arena);
    }
    GameObject& effects = scene.CreateObject("Effects");
    GameObject& playerDeath = scene.CreateObject("PlayerDeath", &effects.transform());
    auto& playerSplash = Splash(playerDeath, ui::colour::kWater, 90);
    GameObject& enemyDeath = scene.CreateObject("EnemyDeath", &effects.transform());
    auto& enemySplash = Splash(enemyDeath, Rgb(0xFFFFFF), 70);

    const Player<Family> player = BuildPlayer<Family>(scene, arena, templates);
    cameras.follow->player = player.object;

    const MatchScreens screens = BuildMatchScreens<Family>(scene);
    player.movement->joystick = screens.joystick;

    GameObject& spawner = scene.CreateObject("BoosterGenerator");
    spawner.tag = "boosterGenerator";
    auto& boosters = spawner.AddComponent<typename K::Boosters>();
    boosters.waterRangeBoosterPrefab = templates.waterPickup;
    boosters.speedBoosterPrefab = templates.speedPickup;
    boosters.BoosterSpawnPoints = arena.waterBoosterPoints;
    boosters.SpeedBoosterSpawnPoints = arena.speedBoosterPoints;
    // Two minutes of drops (a survive match's length) made at load; a longer match builds the later ones.
    constexpr float kPickupsMadeAheadSeconds = 120.0f;
    boosters.MakePickupsAhead(K::Boosters::MostDropsPerKind(kPickupsMadeAheadSeconds));

    GameObject& controller = scene.CreateObject("GameManager");
    controller.tag = "manager";
    controller.AddComponent<BackgroundMusic>().track = Track::Match;
    auto& match = controller.AddComponent<typename K::Manager>();
    match.mainCamera = cameras.follow;
    match.LEVEL = arena.level;
    match.realPlayer = player.object;
    match.PLayerRigid = player.object->template GetComponent<engine::Rigidbody>();
    match.playerShoot = player.gun;
    match.playerMOve = player.movement;
    match.PlayerParticles = player.particles;
    match.SetIdentityData(identities, &FlagPictures());
    if constexpr (kHasRegions<Family>) {
        for (const ArenaRegion& region : arena.regions) {
            match.numberOfSpawners.push_back(static_cast<int>(region.spawnPoints.size()));
            match.spawnPoints.push_back({region.spawnPoints});
        }
        match.spawnerPrefab = templates.regionBots;
    } else {
        match.numberOfSpawners = arena.botCount();
        match.spawnerPrefab = templates.bot;
        match.spawnPoints = arena.spawnPoints;
    }
    // In slot order, which in an arena of regions is region by region.
    match.botsKillCounts = arena.startingKills;
    match.enemyPoints = std::move(wanderPoints);
    for (const CharacterModel& character : Characters()) {
        match.botModels.push_back(character.model);
    }
    match.PlayerDeath = &playerSplash;
    match.EnemyDeath = &enemySplash;
    match.firstSpeed = arena.tuning.firstSpeed;
    if constexpr (kWalksPaths<Family>) {
        match.enemyPoints2 = BuildPoints(scene, "PatrolPoints", "PatrolPoint", arena.enemyPoints2);
        // The arena builds the bots' walkable mesh and starts the tiles' timers when play begins.
        auto& platforms = controller.AddComponent<PlatformArena>();
        platforms.tiles = std::move(tiles);
        platforms.navigation = NavigationFor(arena);
    }
    PrefillWater<Family>(scene, arena, templates);
    return true;
}

} // namespace

bool BuildArenaScene(engine::Scene& scene, const ArenaData& arena) {
    switch (arena.family) {
    case ArenaFamily::Plain:
        return BuildArena<Family0>(scene, arena);
    case ArenaFamily::Regions:
        return BuildArena<Family1>(scene, arena);
    case ArenaFamily::Platforms:
        return BuildArena<Family2>(scene, arena);
    }
    engine::Log::Line(ArenaLabel(arena.level), ": an arena of an unknown family");
    return false;
}

} // namespace content

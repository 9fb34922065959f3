// content/PlatformArena.cpp: the platforms arena's mesh, its tiles' timers and their warning look.
#include "content/PlatformArena.h"

#include "engine/animation.h"
#include "engine/log.h"

#include "content/Layers.h"
#include "game/PlatformMatch.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {
const engine::Color kWarningColour = engine::Rgb(0xFF4B2B);
constexpr float kFlashesPerSecond = 2.5f;
} // namespace

engine::NavMeshSettings NavigationFor(const ArenaData& arena) {
    engine::NavMeshSettings settings;
    settings.walkableLayers = Mask(layers::kFloor);
    settings.cellSize = arena.navigation.cellSize;
    settings.cellHeight = arena.navigation.cellHeight;
    settings.agentRadius = arena.navigation.agentRadius;
    settings.agentHeight = arena.navigation.agentHeight;
    settings.agentMaxClimb = arena.navigation.agentMaxClimb;
    settings.tileCells = arena.navigation.tileCells;
    return settings;
}

void PlatformArena::Start() {
    const engine::NavBuildReport report = runtime().Get<engine::NavMesh>().Build(navigation);
    if (!report.ok()) {
        // The bots then stand and fight where they are; the rest of the match is unaffected.
        engine::Log::Line(gameObject().name, ": the bots' path mesh could not be built: ", report.error);
    }
}

void PlatformArena::Update() {
    if (mTimersStarted || !PlatformMatch::Instance || !PlatformMatch::Instance->IsPlaying()) {
        return;
    }
    mTimersStarted = true;
    for (const engine::Ref<DestroyPlatform>& tile : tiles) {
        if (tile) {
            tile->StartTime();
        }
    }
}

void PlatformArena::Fields(engine::FieldWriter& out) const {
    out.Field("timersStarted", mTimersStarted);
}

void TileWarning::Start() {
    mAnimator = GetComponent<engine::Animator>();
}

void RestingTiles::Add(engine::MeshRenderer& tile) {
    tile.SetEnabled(false);
    mResting.push_back(&tile);
    mChanged = true;
}

void RestingTiles::Lift(engine::MeshRenderer& tile) {
    const auto found =
        std::find_if(mResting.begin(), mResting.end(),
                     [&tile](const engine::Ref<engine::MeshRenderer>& r) { return r.Get() == &tile; });
    if (found == mResting.end()) {
        return;
    }
    mResting.erase(found);
    tile.SetEnabled(true);
    mChanged = true;
}

void RestingTiles::LateUpdate() {
    // A tile destroyed while at rest (it never warned) leaves the shared mesh too.
    if (std::erase_if(mResting, [](const engine::Ref<engine::MeshRenderer>& r) { return !r; }) > 0) {
        mChanged = true;
    }
    if (mChanged) {
        Rebuild();
    }
}

void RestingTiles::Rebuild() {
    mChanged = false;
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (!renderer) {
        return;
    }
    mBuilder.Clear();
    const glm::mat4 toHere = glm::inverse(transform().localToWorldMatrix());
    for (const engine::Ref<engine::MeshRenderer>& tile : mResting) {
        if (tile && tile->mesh) {
            mBuilder.AddMesh(*tile->mesh, toHere * tile->transform().localToWorldMatrix());
        }
    }
    if (mBuilder.empty()) {
        renderer->mesh = nullptr;
        return;
    }
    // The first build, at load, holds every tile and so gives the mesh all the room it will need: each
    // later one, at a tile's warning, refills it in place.
    if (!mMesh) {
        mMesh = std::make_shared<engine::Mesh>("RestingTiles", std::vector<engine::Vertex>{},
                                               std::vector<uint32_t>{});
    }
    mBuilder.BuildInto(*mMesh);
    renderer->mesh = mMesh;
}

void RestingTiles::Fields(engine::FieldWriter& out) const {
    out.Field("restingCount", restingCount());
}

void TileWarning::Update() {
    if (!material || !mAnimator || !mAnimator->IsInState("Warning")) {
        return;
    }
    if (!mLifted) {
        mLifted = true;
        if (auto* renderer = GetComponent<engine::MeshRenderer>(); renderer && resting) {
            resting->Lift(*renderer);
        }
    }
    mTime += runtime().time.deltaTime();
    const float flash = 0.5f + 0.5f * std::sin(mTime * kFlashesPerSecond * 6.2831853f);
    material->color =
        engine::Color(glm::mix(glm::vec3(1.0f), glm::vec3(kWarningColour), 0.55f + 0.45f * flash), 1.0f);
    material->emission = 0.25f * flash;
}

void AddTileWarning(engine::GameObject& tile, engine::MeshRenderer& renderer, RestingTiles& resting) {
    auto& animator = tile.AddComponent<engine::Animator>();
    // Still motions write nothing, so the tile's sinking keeps its own position.
    animator.AddState("Idle", engine::motions::Still());
    animator.AddState("Warning", engine::motions::Still());
    animator.AddTransition("", "changeColorTrigger", "Warning");
    auto& look = tile.AddComponent<TileWarning>();
    look.material = renderer.material;
    look.resting = &resting;
    resting.Add(renderer);
}

} // namespace content

// content/PlatformArena.h: what a platforms arena does that no single tile or bot does: it builds the
// walkable mesh the bots plan their paths on once the scene stands, and it starts every tile's timer the
// moment play first begins (after the pre-match menu and the countdown, so that neither swallows the first
// warnings). A revival's countdown does not start them again.
#pragma once

#include "engine/navigation.h"
#include "engine/render.h"
#include "engine/scene.h"

#include "combat/DestroyPlatform.h"
#include "content/ArenaData.h"

#include <memory>
#include <vector>

namespace content {

class PlatformArena final : public engine::Component {
public:
    std::vector<engine::Ref<DestroyPlatform>> tiles;
    engine::NavMeshSettings navigation;

    bool timersStarted() const { return mTimersStarted; }

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
    void Update() override;

private:
    bool mTimersStarted = false;
};

// The mesh settings of an arena's navigation block, walking on the floor layer.
engine::NavMeshSettings NavigationFor(const ArenaData& arena);

// The tiles that still lie where they were built, drawn as one mesh by the MeshRenderer on this object: a
// renderer per tile cost a draw call per tile, and another in the shadow map. A tile that warns (its colour
// flashes, then it sinks) leaves the shared mesh and is drawn by its own renderer from then on; the shared
// mesh is refilled without it, after the frame's updates.
class RestingTiles final : public engine::Component {
public:
    // `tile`'s renderer is switched off while the shared mesh draws it.
    void Add(engine::MeshRenderer& tile);
    void Lift(engine::MeshRenderer& tile);
    int restingCount() const { return static_cast<int>(mResting.size()); }

    void Fields(engine::FieldWriter& out) const override;

protected:
    void LateUpdate() override;

private:
    void Rebuild();

    std::vector<engine::Ref<engine::MeshRenderer>> mResting;
    engine::MeshBuilder mBuilder;
    std::shared_ptr<engine::Mesh> mMesh;
    bool mChanged = false;
};

// A tile's warning look: its animator's "changeColorTrigger" turns it to the warning state, in which this
// flashes the tile's material toward a hot colour, the tile drawn on its own.
class TileWarning final : public engine::Component {
public:
    std::shared_ptr<engine::Material> material;
    engine::Ref<RestingTiles> resting;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Animator> mAnimator;
    float mTime = 0.0f;
    bool mLifted = false;
};

// Gives `tile` the animator with the warning state and the look that shows it; the tile rests in
// `resting` until it warns.
void AddTileWarning(engine::GameObject& tile, engine::MeshRenderer& renderer, RestingTiles& resting);

} // namespace content

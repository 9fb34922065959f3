// tests/content/RestingTilesTest.cpp: the tiles at rest drawn as one mesh, a warned or removed tile leaving
// it, and a shipped platforms arena's frame kept to a few draw calls.
#include "engine/animation.h"
#include "engine/render.h"

#include "content/ArenaData.h"
#include "content/PlatformArena.h"
#include "support/MatchFixture.h"
#include "support/ShippedArenas.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace {

// Tiles under one holder, as the arena builds them: each a cube with its own material and warning look.
struct TileRow {
    explicit TileRow(int count) {
        runtime.Open(1, [this, count](engine::Scene& scene) {
            engine::GameObject& holder = scene.CreateObject("Tiles");
            holder.AddComponent<engine::MeshRenderer>().material =
                engine::Material::Create(engine::Color(1.0f));
            resting = &holder.AddComponent<content::RestingTiles>();
            for (int i = 0; i < count; ++i) {
                engine::GameObject& tile =
                    scene.CreateObject("Tile" + std::to_string(i), &holder.transform());
                tile.transform().SetPosition({2.0f * static_cast<float>(i), 0.0f, 0.0f});
                auto& renderer = tile.AddComponent<engine::MeshRenderer>();
                renderer.mesh = engine::Primitive(engine::PrimitiveType::Cube);
                renderer.material = engine::Material::Create(engine::Color(1.0f));
                content::AddTileWarning(tile, renderer, *resting);
                tiles.emplace_back(&tile);
            }
            shared = holder.GetComponent<engine::MeshRenderer>();
            return true;
        });
        runtime.Frames(1);
    }
    int SharedTriangles() const { return shared->mesh ? shared->mesh->triangleCount() : 0; }
    // Where the shared mesh reaches along x: which tiles it still holds.
    float SharedRightEdge() const { return shared->mesh ? shared->mesh->bounds().max.x : 0.0f; }
    engine::MeshRenderer& Own(int i) {
        return *tiles[static_cast<size_t>(i)]->GetComponent<engine::MeshRenderer>();
    }
    void Warn(int i) {
        tiles[static_cast<size_t>(i)]->GetComponent<engine::Animator>()->SetTrigger("changeColorTrigger");
    }

    test::TestRuntime runtime;
    content::RestingTiles* resting = nullptr;
    engine::MeshRenderer* shared = nullptr;
    std::vector<engine::Ref<engine::GameObject>> tiles;
};

TEST(RestingTiles, DrawsRestingTilesAsOneMeshAndHandsAWarnedOneItsOwnRenderer) {
    TileRow row(3);
    const int cube = engine::Primitive(engine::PrimitiveType::Cube)->triangleCount();
    EXPECT_EQ(row.SharedTriangles(), 3 * cube);
    EXPECT_NEAR(row.SharedRightEdge(), 4.5f, 1e-4f) << "each tile where it stands";
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(row.Own(i).enabled());
    }
    const engine::Mesh* built = row.shared->mesh.get();
    const uint64_t revision = built->revision();
    row.Warn(2);
    row.runtime.Frames(2);
    EXPECT_EQ(row.shared->mesh.get(), built) << "refilled in place, not made again";
    EXPECT_GT(built->revision(), revision) << "so that the device uploads it again";
    EXPECT_EQ(row.resting->restingCount(), 2);
    EXPECT_EQ(row.SharedTriangles(), 2 * cube);
    EXPECT_NEAR(row.SharedRightEdge(), 2.5f, 1e-4f) << "the warned tile left the shared mesh";
    EXPECT_TRUE(row.Own(2).enabled());
    EXPECT_FALSE(row.Own(0).enabled());

    // A tile removed without a warning leaves it too; the last one gone leaves nothing to draw.
    row.runtime.scene().Destroy(*row.tiles[1]);
    row.runtime.Frames(2);
    EXPECT_EQ(row.SharedTriangles(), cube);
    row.runtime.scene().Destroy(*row.tiles[0]);
    row.runtime.Frames(2);
    EXPECT_EQ(row.shared->mesh, nullptr);
}

// The 3D draw calls of a frame's plan: each camera's batches and sky, and the shadow map's batches.
int PlannedDrawCalls(engine::SceneRuntime& runtime) {
    engine::RenderFrame frame;
    runtime.Get<engine::RenderSystem>().BuildFrame(frame);
    int draws = static_cast<int>(frame.lighting.shadowBatchCount);
    for (const engine::CameraPass& pass : frame.passes) {
        draws +=
            static_cast<int>(pass.batchCount) + (pass.clearFlags == engine::CameraClearFlags::Skybox ? 1 : 0);
    }
    return draws;
}

TEST(RestingTiles, AFullLobbyOnAShippedArenaOfThirtyTwoSlabsPlansFewDrawCalls) {
    const content::ArenaLoad load = content::LoadArena(test::ShippedArenaDir(), 61);
    ASSERT_TRUE(load.arena);
    ASSERT_EQ(load.arena->floor.size() + load.arena->tiles.size(), 32u);
    test::MatchFixture f(9, 61, 3);
    f.arena() = *load.arena;
    f.Open();
    f.Frames(2);
    f.Press("preMatchPlayButton");
    f.Seconds(4.0f);
    const int draws = PlannedDrawCalls(f.runtime());
    RecordProperty("drawCalls3D", draws);
    // Ten fighters and their shadows, the floor, the tiles, water, sea and props: well inside the 40 the
    // whole frame may take with the UI and the edge smoothing.
    EXPECT_LE(draws, 30);
}

} // namespace

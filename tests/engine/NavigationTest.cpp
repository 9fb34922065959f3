// tests/engine/NavigationTest.cpp: the mesh's paths, rescans and errors; the agent walking a body,
// replanning, finding its way back, switching off and on and its search callbacks; the patrol's round.
#include "engine/navigation.h"

#include "engine/log.h"
#include "engine/physics.h"

#include "support/NavFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::NavAgent;
using engine::NavTile;
using test::NavFixture;

constexpr float kFrame = test::TestRuntime::kFrame;

// A square around the origin seen from above: height is ignored and a point exactly on the border
// counts as outside.
bool Inside(const glm::vec3& p, float half) {
    return std::abs(p.x) < half && std::abs(p.z) < half;
}

// Height is left out because a body's position lies above the ground it stands on, while the
// expected points are given at y 0.
float FlatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Every point 5 cm apart along the corners.
std::vector<glm::vec3> Sampled(const std::vector<glm::vec3>& corners) {
    std::vector<glm::vec3> points;
    // Written as i + 1 < size because size - 1 would wrap round on an empty list. Fewer than two
    // corners give no points.
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        // The + 1 keeps steps above zero, so two equal corners cause no division by zero, and it
        // keeps the spacing within 5 cm: 0.12 m gives 2 + 1 = 3 steps of 4 cm. Inner corners
        // appear twice, which does no harm to checks made point by point.
        const int steps = static_cast<int>(glm::length(corners[i + 1] - corners[i]) / 0.05f) + 1;
        for (int k = 0; k <= steps; ++k) {
            points.push_back(
                glm::mix(corners[i], corners[i + 1], static_cast<float>(k) / static_cast<float>(steps)));
        }
    }
    return points;
}

// ------------------------------------------------------------------------------------------------ NavMesh

TEST(NavMesh, PathGoesAroundAHole) {
    NavFixture f;
    f.Grid(4.0f, /*holeInMiddle=*/true); // 12 m square with a 4 m hole in the middle
    ASSERT_TRUE(f.Build().ok());

    std::vector<glm::vec3> corners;
    // Start and goal face each other across the hole, which covers -2 to 2 on both axes, so the
    // direct line of 9 m is not possible.
    ASSERT_TRUE(f.mesh().FindPath(glm::vec3(-4.5f, 1.0f, 0.0f), glm::vec3(4.5f, 1.0f, 0.0f), corners));
    ASSERT_GE(corners.size(), 3u) << "a straight line would cross the hole";
    float length = 0.0f;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        length += glm::length(corners[i + 1] - corners[i]);
    }
    EXPECT_GT(length, 9.0f);
    // Corners alone could all lie on the ground while a leg between two of them crosses the hole,
    // so the legs are checked too.
    for (const glm::vec3& p : Sampled(corners)) {
        // The hole plus most of the agent's radius stays clear (contours simplify by about a cell).
        EXPECT_FALSE(Inside(p, 2.25f)) << p.x << ", " << p.z;
    }
    EXPECT_NEAR(corners.back().x, 4.5f, 0.3f);

    glm::vec3 onMesh;
    // The ground ends one agent radius of 0.5 m before the hole's edge, 2.5 m from the middle: out
    // of reach for 1 m, within reach for 3 m.
    EXPECT_FALSE(f.mesh().SamplePosition(glm::vec3(0.0f, 1.0f, 0.0f), 1.0f, onMesh))
        << "the hole has no ground";
    EXPECT_TRUE(f.mesh().SamplePosition(glm::vec3(0.0f, 1.0f, 0.0f), 3.0f, onMesh));
}

TEST(NavMesh, ObstacleLayersBlockWithoutBeingGround) {
    NavFixture f;
    f.Platform(0.0f, 0.0f, 12.0f, 12.0f);
    // A wall across the middle with a gap at z > 4.
    engine::GameObject& wall = f.scene().CreateObject("wall");
    wall.SetLayer(NavFixture::kDropped);
    wall.transform().SetPosition(glm::vec3(0.0f, 1.0f, -2.0f));
    // Centred at z -2 and 8 m long, the wall covers z from -6 to 2. It closes the platform's near
    // edge and leaves the way round at the far one.
    wall.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(0.5f, 2.0f, 8.0f));
    // The wall's layer has to be named here to take part in the build; it then blocks the way
    // without offering its top as ground.
    f.settings.obstacleLayers = engine::LayerBit(NavFixture::kDropped);
    ASSERT_TRUE(f.Build().ok());

    std::vector<glm::vec3> corners;
    ASSERT_TRUE(f.mesh().FindPath(glm::vec3(-3.0f, 1.0f, -2.0f), glm::vec3(3.0f, 1.0f, -2.0f), corners));
    // Start and goal both lie at z -2, so a larger z can come only from a bend in the path. The
    // list is not empty, as the assertion above has shown.
    const float highest =
        std::max_element(corners.begin(), corners.end(), [](auto& a, auto& b) { return a.z < b.z; })->z;
    EXPECT_GT(highest, 2.0f) << "the path goes through the gap, not the wall";
}

TEST(NavMesh, RescanRebuildsOnlyTheTilesUnderChangedColliders) {
    // None: the mesh is left as it was. Near: tiles at the changed platform and their neighbours.
    // All: the grid itself has to grow, so no tile can be kept.
    enum class Rebuilt : uint8_t { None, Near, All };
    struct Case {
        const char* change;
        bool groundStays; // ground remains where the changed platform was
        Rebuilt rebuilt;
    };
    const Case cases[] = {
        {"nothing", true, Rebuilt::None},
        {"dynamic body moved", true, Rebuilt::None},
        {"layer", false, Rebuilt::Near},
        {"disabled", false, Rebuilt::Near},
        {"deactivated", false, Rebuilt::Near},
        {"raised", true, Rebuilt::Near},
        {"moved out of the grid", false, Rebuilt::All},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        NavFixture f;
        // A 24 m row of 4 m platforms over 6 x 1 tiles (plus the margin); the one changed sits at the end.
        for (int i = 0; i < 6; ++i) {
            // The centres run from x -10 to 10, so platform5 covers x 8 to 12 and a change to it
            // is far from most tiles.
            f.Platform(-10.0f + 4.0f * static_cast<float>(i), 0.0f, 4.0f, 4.0f);
        }
        engine::GameObject& end = *f.scene().Find("platform5");
        NavAgent& walker = f.Walker(-10.0f, 0.0f);
        walker.gameObject().SetLayer(NavFixture::kGround); // a body on the ground layer is still not ground
        ASSERT_TRUE(f.Build().ok());
        const uint64_t version = f.mesh().version();
        // This rescan has nothing to do. It gives the tile count to compare with later and shows
        // that the version moves with real changes and not with each call.
        const int tilesBefore = f.mesh().Rescan().tilesWithPolygons;
        ASSERT_EQ(f.mesh().version(), version) << "a rescan with nothing changed rebuilds nothing";

        const std::string change = c.change;
        if (change == "layer") {
            end.SetLayer(NavFixture::kDropped);
        } else if (change == "disabled") {
            end.GetComponent<engine::BoxCollider>()->SetEnabled(false);
        } else if (change == "deactivated") {
            end.SetActive(false);
        } else if (change == "raised") {
            // 0.3 m up from the -0.5 the platforms are placed at, so its top goes from 0 to 0.3.
            end.transform().SetPosition(glm::vec3(10.0f, -0.2f, 0.0f));
        } else if (change == "moved out of the grid") {
            // Same x and height but z 30, far outside the grid that was built: the ground at x 10
            // is gone and the bounds have to stretch.
            end.transform().SetPosition(glm::vec3(10.0f, -0.5f, 30.0f));
        } else if (change == "dynamic body moved") {
            // Moves a body on a walkable layer, which must not count as a change because it is
            // dynamic.
            walker.transform().SetPosition(glm::vec3(6.0f, 1.0f, 0.0f));
        }
        const engine::NavBuildReport report = f.mesh().Rescan();
        ASSERT_TRUE(report.ok()) << report.error;
        const int allTiles = f.mesh().tileGrid().x * f.mesh().tileGrid().z;
        switch (c.rebuilt) {
        case Rebuilt::None:
            EXPECT_TRUE(report.tilesBuilt.empty());
            EXPECT_EQ(f.mesh().version(), version);
            EXPECT_EQ(report.tilesWithPolygons, tilesBefore);
            break;
        case Rebuilt::Near: {
            ASSERT_FALSE(report.tilesBuilt.empty());
            EXPECT_GT(f.mesh().version(), version);
            const NavTile at = f.mesh().TileAt(glm::vec3(10.0f, 0.0f, 0.0f));
            for (const NavTile& tile : report.tilesBuilt) {
                // One tile to either side is allowed, since the platform's edge can touch the
                // neighbouring tile. Only x is compared, as the row runs along x.
                EXPECT_LE(std::abs(tile.x - at.x), 1)
                    << "tile " << tile.x << ", " << tile.z << " is far from it";
            }
            EXPECT_LT(static_cast<int>(report.tilesBuilt.size()), allTiles / 2);
            break;
        }
        case Rebuilt::All:
            EXPECT_EQ(static_cast<int>(report.tilesBuilt.size()), allTiles) << "the grid grew: a whole build";
            // One row of tiles with a margin on each side makes at most 3, so a larger number
            // shows that the grid reached out to z 30.
            EXPECT_GT(f.mesh().tileGrid().z, 3);
            break;
        }
        glm::vec3 onMesh;
        // The next platform ends at x 8, 2 m away, so with a reach of 0.5 m it cannot answer for
        // the changed one.
        EXPECT_EQ(f.mesh().SamplePosition(glm::vec3(10.0f, 1.0f, 0.0f), 0.5f, onMesh), c.groundStays);
        EXPECT_TRUE(f.mesh().SamplePosition(glm::vec3(-10.0f, 1.0f, 0.0f), 0.5f, onMesh))
            << "the far end stays";
        if (change == "raised") {
            // onMesh still holds the answer for the far end at x -10, whose height must not have
            // changed; the next call overwrites it.
            EXPECT_NEAR(onMesh.y, 0.0f, 0.15f);
            ASSERT_TRUE(f.mesh().SamplePosition(glm::vec3(10.0f, 1.0f, 0.0f), 0.5f, onMesh));
            // The mesh sits up to a couple of voxel steps above the surface it was built from.
            EXPECT_NEAR(onMesh.y, 0.3f, 0.2f) << "the raised platform's new top";
        }
        if (change == "layer") {
            // The way back matters as well: a platform that gives no ground at the moment must
            // still be noticed when its layer becomes walkable again.
            end.SetLayer(NavFixture::kGround);
            ASSERT_FALSE(f.mesh().Rescan().tilesBuilt.empty());
            EXPECT_TRUE(f.mesh().SamplePosition(glm::vec3(10.0f, 1.0f, 0.0f), 0.5f, onMesh)) << "back again";
        }
    }
}

TEST(NavMesh, BadInputIsRefusedWithTheFieldNamedAndTheMeshKept) {
    struct Case {
        const char* expected;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*spoil)(engine::NavMeshSettings&);
    };
    // Each row spoils settings that have just built a good mesh. NaN needs its own row because a
    // test for "less than or equal to 0" is false for it. Layer 12 appears in the message as its
    // mask, 1 << 12 = 0x1000.
    const Case cases[] = {
        {"walkableLayers: names no layer", [](engine::NavMeshSettings& s) { s.walkableLayers = 0; }},
        {"cellSize: must be > 0, got -1", [](engine::NavMeshSettings& s) { s.cellSize = -1.0f; }},
        {"agentHeight: must be > 0, got nan",
         [](engine::NavMeshSettings& s) { s.agentHeight = std::nanf(""); }},
        {"agentMaxSlopeDegrees: must be between 0 and 90, got 95",
         [](engine::NavMeshSettings& s) { s.agentMaxSlopeDegrees = 95.0f; }},
        {"tileCells: must be 8 to 256, got 2", [](engine::NavMeshSettings& s) { s.tileCells = 2; }},
        {"obstacleLayers: shares layers with walkableLayers",
         [](engine::NavMeshSettings& s) { s.obstacleLayers = s.walkableLayers; }},
        {"boundsMax: must exceed boundsMin",
         [](engine::NavMeshSettings& s) { s.boundsMin = glm::vec3(5.0f), s.boundsMax = glm::vec3(1.0f); }},
        {"no enabled, solid, static or kinematic collider on the walkable layers (mask 0x1000)",
         [](engine::NavMeshSettings& s) { s.walkableLayers = engine::LayerBit(12); }},
        {"tiles exceed the 16384 a mesh can hold",
         [](engine::NavMeshSettings& s) {
             // 16384 tiles are 128 by 128, so a 2000 m square would need tiles of about 15.6 m.
             // With 8 cells to a tile that takes cells of nearly 2 m; smaller ones exceed the
             // limit.
             s.boundsMin = glm::vec3(-1000.0f, -1.0f, -1000.0f);
             s.boundsMax = glm::vec3(1000.0f, 1.0f, 1000.0f);
             s.tileCells = 8;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        NavFixture f;
        f.Platform(0.0f, 0.0f, 8.0f, 8.0f);
        ASSERT_TRUE(f.Build().ok());
        const uint64_t version = f.mesh().version();
        std::vector<std::string> log;
        const int listener = engine::Log::AddListener([&](std::string_view line) { log.emplace_back(line); });
        // The copy is spoiled, so the fixture's own settings stay as they were for the first
        // build.
        engine::NavMeshSettings bad = f.settings;
        c.spoil(bad);
        const engine::NavBuildReport report = f.mesh().Build(bad);
        // Removed straight after the build: the listener writes to a local list, and later lines
        // must not be counted.
        engine::Log::RemoveListener(listener);
        EXPECT_FALSE(report.ok());
        EXPECT_NE(report.error.find(c.expected), std::string::npos) << report.error;
        EXPECT_EQ(report.error.rfind("navigation: ", 0), 0u) << report.error;
        // The refusal is logged once, and the count has to be right before log[0] is read.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], report.error);
        EXPECT_EQ(f.mesh().version(), version);
        std::vector<glm::vec3> corners;
        // Together with the unchanged version this shows that the settings are checked before the
        // old mesh is given up.
        EXPECT_TRUE(f.mesh().FindPath(glm::vec3(-3.0f, 1.0f, 0.0f), glm::vec3(3.0f, 1.0f, 0.0f), corners))
            << "the earlier mesh still answers";
    }
}

TEST(NavMesh, RescanBeforeBuildIsAnError) {
    NavFixture f;
    f.Platform(0.0f, 0.0f, 8.0f, 8.0f);
    // Build is the call that brings the settings, so a rescan without one has nothing to build
    // from. It reports an error and leaves the mesh unbuilt.
    const engine::NavBuildReport report = f.mesh().Rescan();
    EXPECT_NE(report.error.find("Rescan before the first Build"), std::string::npos) << report.error;
    EXPECT_FALSE(f.mesh().built());
}

// ----------------------------------------------------------------------------------------------- NavAgent

TEST(NavAgent, WalksItsBodyAroundTheHoleFacingWhereItGoes) {
    NavFixture f;
    f.Grid(4.0f, true);
    ASSERT_TRUE(f.Build().ok());
    NavAgent& agent = f.Walker(-4.5f, 0.0f);
    agent.speed = 3.0f;
    agent.SetDestination(glm::vec3(4.5f, 1.0f, 0.0f));
    auto& body = *agent.GetComponent<engine::Rigidbody>();

    float fastest = 0.0f;
    int aligned = 0;
    int moving = 0;
    // The 480 frames are a limit for an agent that never arrives; the loop normally ends at the
    // goal.
    for (int frame = 0; frame < 8 * 60 && !agent.reachedEnd(); ++frame) {
        f.t.Frames(1);
        const glm::vec3 p = agent.transform().position();
        // The hole begins at 2.0, so the body's centre may cut a corner by up to 10 cm, which the
        // planned path may not.
        ASSERT_FALSE(Inside(p, 1.9f)) << "walked into the hole at " << p.x << ", " << p.z;
        const glm::vec3 v = body.velocity();
        const glm::vec2 flat(v.x, v.z);
        fastest = std::max(fastest, glm::length(flat));
        // Frames below half the agent's speed are left out: while it starts, turns or stops the
        // direction says little, and a zero velocity cannot be normalised.
        if (glm::length(flat) > 1.5f) {
            ++moving;
            const glm::vec3 forward = agent.transform().forward();
            // A dot product of 0.8 is an angle of about 37 degrees. The comparison adds 1 or 0 to
            // the count.
            aligned += glm::dot(glm::normalize(flat), glm::normalize(glm::vec2(forward.x, forward.z))) > 0.8f;
        }
    }
    EXPECT_EQ(agent.state(), NavAgent::State::Arrived);
    EXPECT_LT(FlatDistance(agent.transform().position(), glm::vec3(4.5f, 0.0f, 0.0f)), 0.5f);
    EXPECT_LE(fastest, agent.speed + 0.3f);
    // Without enough moving frames the share below would prove little.
    ASSERT_GT(moving, 30);
    EXPECT_GT(aligned, moving * 8 / 10) << "the body turns along its path";
}

// Clamps the horizontal speed after the agent has steered, as the game's movement caps a bot.
class SpeedCap : public engine::Component {
public:
    float cap = 1.0f;
    // The component is added after the agent on the same object, so in each step it sees the
    // velocity the agent has just set.
    void FixedUpdate() override {
        auto& body = *GetComponent<engine::Rigidbody>();
        glm::vec3 v = body.velocity();
        const float flat = glm::length(glm::vec2(v.x, v.z));
        // x and z shrink by the same factor, which keeps the direction: 3 m/s under a cap of 1 is
        // multiplied by 1/3. y is left alone so that falling is not slowed. Being above a cap that
        // is not negative also means flat is not zero in the division.
        if (flat > cap) {
            v.x *= cap / flat;
            v.z *= cap / flat;
            body.SetVelocity(v);
        }
    }
};

TEST(NavAgent, PushesAndVelocityCapsStillActOnTheBody) {
    NavFixture f;
    f.Platform(0.0f, 0.0f, 20.0f, 20.0f);
    ASSERT_TRUE(f.Build().ok());
    NavAgent& agent = f.Walker(-6.0f, 0.0f);
    agent.SetDestination(glm::vec3(6.0f, 1.0f, 0.0f));
    auto& body = *agent.GetComponent<engine::Rigidbody>();
    f.t.Frames(30);
    // A sideways shove, as water gives: the agent wears it down by its acceleration only.
    body.AddForce(glm::vec3(0.0f, 0.0f, 8.0f), engine::ForceMode::VelocityChange);
    f.t.Frames(2);
    // Two frames take less than 1 of the 8 m/s. An agent that simply overwrote the velocity would
    // have wiped out the shove at once.
    EXPECT_GT(body.velocity().z, 7.0f);

    NavAgent& capped = f.Walker(-6.0f, 5.0f, "capped");
    capped.speed = 3.0f;
    capped.gameObject().AddComponent<SpeedCap>();
    capped.SetDestination(glm::vec3(6.0f, 1.0f, 5.0f));
    float fastest = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        f.t.Frames(1);
        const glm::vec3 v = capped.GetComponent<engine::Rigidbody>()->velocity();
        fastest = std::max(fastest, glm::length(glm::vec2(v.x, v.z)));
    }
    // The limit leaves room for one 0.02 s step of the agent's acceleration on top of the cap, and
    // 0.01 for rounding.
    EXPECT_LE(fastest, 1.0f + capped.acceleration * 0.02f + 0.01f);
    EXPECT_GT(capped.transform().position().x, -4.5f) << "it still walks, at the capped speed";
}

TEST(NavAgent, ABodyWithFloorDragWalksByItsGripAndAShoveFadesIntoTheWalk) {
    NavFixture f;
    f.Platform(0.0f, 0.0f, 20.0f, 20.0f);
    ASSERT_TRUE(f.Build().ok());
    NavAgent& agent = f.Walker(-6.0f, 0.0f);
    agent.speed = 3.0f;
    auto& body = *agent.GetComponent<engine::Rigidbody>();
    // With floor drag the agent steers by the floor velocity, towards which the drag pulls the
    // body. That is why the shove below is gone within 10 frames, while without drag it hardly
    // fades in two.
    body.SetFloorDrag(50.0f);
    agent.SetDestination(glm::vec3(6.0f, 1.0f, 0.0f));
    f.t.Frames(30);
    EXPECT_NEAR(body.floorVelocity().x, agent.speed, 0.01f) << "the walk is the floor velocity";
    EXPECT_NEAR(body.velocity().x, agent.speed, 0.15f); // less a little friction
    body.AddForce(glm::vec3(0.0f, 0.0f, 8.0f), engine::ForceMode::VelocityChange);
    f.t.Frames(10);
    EXPECT_LT(std::abs(body.velocity().z), 0.1f) << "the floor takes the shove, not the agent's acceleration";
    EXPECT_NEAR(body.velocity().x, agent.speed, 0.15f) << "and the walk goes on";

    // The floor velocity has to be cleared on switching off, or the drag would go on carrying the
    // body along at walking speed.
    agent.SetEnabled(false);
    EXPECT_EQ(body.floorVelocity(), glm::vec3(0.0f)) << "switched off, it takes its steps back";
    f.t.Frames(10);
    EXPECT_LT(glm::length(body.velocity()), 0.1f) << "and the body comes to rest";
}

TEST(NavAgent, ReplansAroundAPlatformThatDropsOutUnderAStandingFighter) {
    NavFixture f;
    f.Grid(4.0f, false);
    ASSERT_TRUE(f.Build().ok());
    NavAgent& agent = f.Walker(-4.5f, 0.0f);
    agent.SetDestination(glm::vec3(4.5f, 1.0f, 0.0f));
    // A fighter standing on the middle platform, which does not keep it walkable.
    NavAgent& bystander = f.Walker(0.0f, 0.0f, "bystander");
    // Its agent is off, so nothing steers the bystander and only its body stays on the middle
    // platform.
    bystander.SetEnabled(false);
    f.t.Frames(5);
    const int searches = agent.pathSearches();
    // The agent must not be on the middle platform yet, or the check in the loop would fail for a
    // step taken before the drop.
    ASSERT_FALSE(Inside(agent.transform().position(), 2.0f));

    // platform4 is the middle one of the nine, counted from 0. Changing its layer takes it out of
    // the mesh and leaves its collider in place, so the bystander keeps its footing.
    f.scene().Find("platform4")->SetLayer(NavFixture::kDropped);
    ASSERT_FALSE(f.mesh().Rescan().tilesBuilt.empty());
    // No new destination is set: the agent has to notice by itself that the mesh changed under its
    // old path.
    for (int frame = 0; frame < 10 * 60 && !agent.reachedEnd(); ++frame) {
        f.t.Frames(1);
        const glm::vec3 p = agent.transform().position();
        ASSERT_FALSE(Inside(p, 1.9f)) << "walked onto the dropped platform at " << p.x << ", " << p.z;
    }
    EXPECT_GT(agent.pathSearches(), searches);
    EXPECT_TRUE(agent.reachedEnd());
    EXPECT_LT(FlatDistance(agent.transform().position(), glm::vec3(4.5f, 0.0f, 0.0f)), 0.5f);
    EXPECT_LT(FlatDistance(bystander.transform().position(), glm::vec3(0.0f)), 0.1f)
        << "still standing there";
}

TEST(NavAgent, OffTheMeshHeadsBackWithinReachElseIdles) {
    struct Case {
        float pastEdge; // metres beyond the mesh's edge
        NavAgent::State expected;
    };
    // The mesh ends at x 3.5, so the walkers start at 5 and 11.5, both on the solid platform that
    // is not walkable. With a return distance of 4 m the first is in reach of the mesh and the
    // second is not.
    for (const Case c : {Case{1.5f, NavAgent::State::Returning}, Case{8.0f, NavAgent::State::Stranded}}) {
        SCOPED_TRACE(c.pastEdge);
        NavFixture f;
        f.Platform(0.0f, 0.0f, 8.0f, 8.0f);                         // ground up to x = 4
        f.Platform(10.0f, 0.0f, 12.0f, 8.0f, NavFixture::kDropped); // solid, not walkable
        ASSERT_TRUE(f.Build().ok());
        const float x = 3.5f + c.pastEdge; // the mesh ends one agent radius in from the edge
        NavAgent& agent = f.Walker(x, 0.0f);
        agent.returnDistance = 4.0f;
        agent.SetDestination(glm::vec3(-2.0f, 1.0f, 0.0f));
        // Enough frames to choose a state, too few to be back on the mesh, where Returning would
        // already have ended.
        f.t.Frames(3);
        EXPECT_EQ(agent.state(), c.expected);
        f.t.RunFor(5.0f);
        const glm::vec3 p = agent.transform().position();
        if (c.expected == NavAgent::State::Returning) {
            EXPECT_TRUE(agent.reachedEnd()) << static_cast<int>(agent.state());
            EXPECT_LT(FlatDistance(p, glm::vec3(-2.0f, 0.0f, 0.0f)), 0.5f);
        } else {
            EXPECT_EQ(agent.state(), NavAgent::State::Stranded);
            EXPECT_NEAR(p.x, x, 0.05f) << "a stranded agent leaves the body alone";
            // A stranded agent does not search at all, so it does not spend a failed search on
            // each frame.
            EXPECT_EQ(agent.pathSearches(), 0);
        }
    }
}

TEST(NavAgent, SwitchedOffItLeavesTheBodyAloneAndPlansAgainWhenOn) {
    NavFixture f;
    f.Platform(0.0f, 0.0f, 20.0f, 20.0f);
    ASSERT_TRUE(f.Build().ok());
    NavAgent& agent = f.Walker(-6.0f, 0.0f);
    // At 0 the timer adds no searches of its own, which the exact counts below rely on.
    agent.repathSeconds = 0.0f;
    agent.SetDestination(glm::vec3(6.0f, 1.0f, 0.0f));
    auto& body = *agent.GetComponent<engine::Rigidbody>();
    f.t.Frames(20);
    ASSERT_EQ(agent.state(), NavAgent::State::Walking);
    const int searches = agent.pathSearches();

    agent.SetEnabled(false);
    // Switching off does not stop the body, so the test does it; otherwise it would coast on and
    // hide whether the agent still steers.
    body.SetVelocity(glm::vec3(0.0f));
    f.t.Frames(2);
    const glm::vec3 stopped = agent.transform().position();
    f.t.RunFor(1.0f);
    EXPECT_LT(FlatDistance(agent.transform().position(), stopped), 0.02f);
    EXPECT_EQ(agent.state(), NavAgent::State::Idle);
    EXPECT_EQ(agent.pathSearches(), searches);

    agent.SetEnabled(true);
    f.t.Frames(2);
    // Exactly one new search, and with no destination set again: the agent keeps its goal while it
    // is off but not its path.
    EXPECT_EQ(agent.pathSearches(), searches + 1);
    f.t.RunFor(6.0f);
    EXPECT_TRUE(agent.reachedEnd());
    EXPECT_LT(FlatDistance(agent.transform().position(), glm::vec3(6.0f, 0.0f, 0.0f)), 0.5f);
}

TEST(NavAgent, BeforeSearchCallbacksRunInOrderAndSetTheDestinationTheSearchUses) {
    NavFixture f;
    f.Platform(0.0f, 0.0f, 20.0f, 20.0f);
    ASSERT_TRUE(f.Build().ok());
    NavAgent& agent = f.Walker(0.0f, 0.0f);
    agent.repathSeconds = 0.5f;
    agent.SetDestination(glm::vec3(-6.0f, 1.0f, 0.0f));
    std::vector<std::string> calls;
    std::vector<int> searchesSeen;
    // The returned number is kept because it is the handle for removing this callback later.
    const int first = agent.AddBeforeSearch([&] {
        calls.emplace_back("first");
        searchesSeen.push_back(agent.pathSearches());
        // Replaces the goal at x -6 from inside the callback, so the search that follows has to
        // read the destination after the callbacks and not before.
        agent.SetDestination(glm::vec3(6.0f, 1.0f, 6.0f));
    });
    agent.AddBeforeSearch([&] { calls.emplace_back("second"); });

    f.t.Frames(2);
    ASSERT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(searchesSeen, std::vector<int>{0}) << "the callback runs before the search";
    EXPECT_EQ(agent.pathSearches(), 1);
    // On the open platform the path is a straight line, so the agent steers for the goal itself:
    // near x 6 for the new one, -6 for the old.
    EXPECT_GT(agent.steeringTarget().x, 5.0f) << "the search used the callback's destination";

    // Each periodic search calls them again; a removed one no longer.
    agent.RemoveBeforeSearch(first);
    calls.clear();
    // At 0.5 s apart, two more searches fit into 1.05 s; the extra 0.05 keeps the second clear of
    // the limit. With the first search that makes 3.
    f.t.RunFor(1.05f);
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "second"}));
    EXPECT_EQ(agent.pathSearches(), 3);
}

TEST(NavAgent, IdlesWithoutABodyOrAMeshAndSaysWhy) {
    NavFixture f;
    f.Platform(0.0f, 0.0f, 20.0f, 20.0f);
    std::vector<std::string> log;
    const int listener = engine::Log::AddListener([&](std::string_view line) { log.emplace_back(line); });
    engine::GameObject& ghost = f.scene().CreateObject("ghost");
    ghost.transform().SetPosition(glm::vec3(0.0f, 1.0f, 0.0f));
    NavAgent& bodiless = ghost.AddComponent<NavAgent>();
    bodiless.SetDestination(glm::vec3(5.0f, 1.0f, 0.0f));
    NavAgent& early = f.Walker(-5.0f, 0.0f); // no mesh built yet
    early.SetDestination(glm::vec3(5.0f, 1.0f, 0.0f));
    // Many frames pass, yet one line is expected: the missing body is reported once and not in
    // each frame, and waiting for a mesh is not reported at all.
    f.t.RunFor(0.5f);
    engine::Log::RemoveListener(listener);

    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "NavAgent on 'ghost': no Rigidbody on the object to move; the agent idles");
    EXPECT_EQ(bodiless.state(), NavAgent::State::Idle);
    EXPECT_EQ(early.state(), NavAgent::State::Idle);
    EXPECT_NEAR(early.transform().position().x, -5.0f, 0.05f);

    ASSERT_TRUE(f.Build().ok());
    f.t.RunFor(0.5f);
    // The destination was set before there was a mesh and is not set again, so the agent must have
    // kept it.
    EXPECT_EQ(early.state(), NavAgent::State::Walking) << "it starts once the mesh exists";
}

// ------------------------------------------------------------------------------------------------- Patrol

TEST(Patrol, VisitsItsTargetsInTurnSkippingEmptyEntries) {
    NavFixture f;
    f.Platform(0.0f, 0.0f, 20.0f, 20.0f);
    ASSERT_TRUE(f.Build().ok());
    NavAgent& agent = f.Walker(0.0f, 0.0f);
    agent.speed = 6.0f;
    auto& patrol = agent.gameObject().AddComponent<engine::Patrol>();
    engine::GameObject& gone = f.Marker(0.0f, 6.0f);
    patrol.targets = {f.Marker(-6.0f, -6.0f), nullptr, f.Marker(6.0f, -6.0f), gone, f.Marker(6.0f, 6.0f)};
    // Destroyed after it was listed, so entry 3 turns empty inside the list, while entry 1 was
    // empty from the start. Both keep their places, which is why the expected indices are 0, 2 and
    // 4.
    f.scene().DestroyImmediate(gone);

    std::vector<int> visits;
    std::vector<glm::vec3> reachedAt;
    for (int frame = 0; frame < 20 * 60 && visits.size() < 5; ++frame) {
        f.t.Frames(1);
        // Records changes of target, not frames. The test for an empty list comes first because
        // back() may not be called on one.
        if (visits.empty() || patrol.currentIndex() != visits.back()) {
            visits.push_back(patrol.currentIndex());
            reachedAt.push_back(agent.transform().position());
        }
    }
    // After 4 the round starts again at 0; the fifth entry shows that the gap is skipped on the
    // second round too.
    EXPECT_EQ(visits, (std::vector<int>{0, 2, 4, 0, 2}));
    // It moves on only once there: the switch from 0 to 2 happens at the first target.
    ASSERT_GE(reachedAt.size(), 3u);
    // Each position is noted when a new target is taken, so reachedAt[1] belongs to the arrival at
    // target 0 and reachedAt[2] to the arrival at target 2.
    EXPECT_LT(FlatDistance(reachedAt[1], glm::vec3(-6.0f, 0.0f, -6.0f)), 0.6f);
    EXPECT_LT(FlatDistance(reachedAt[2], glm::vec3(6.0f, 0.0f, -6.0f)), 0.6f);
}

TEST(Patrol, WithEveryEntryEmptyTheAgentKeepsItsDestination) {
    NavFixture f;
    f.Platform(0.0f, 0.0f, 20.0f, 20.0f);
    ASSERT_TRUE(f.Build().ok());
    NavAgent& agent = f.Walker(0.0f, 0.0f);
    agent.SetDestination(glm::vec3(5.0f, 1.0f, 0.0f));
    auto& patrol = agent.gameObject().AddComponent<engine::Patrol>();
    patrol.targets = {nullptr, nullptr};
    f.t.RunFor(0.5f);
    // -1 stands for no current target. Looking for the next entry has to end after one round, or a
    // list of empty entries would keep it searching for ever.
    EXPECT_EQ(patrol.currentIndex(), -1);
    // The patrol must not write a destination when it has no target, so the one set by hand still
    // leads the agent.
    EXPECT_EQ(agent.destination(), glm::vec3(5.0f, 1.0f, 0.0f));
    EXPECT_EQ(agent.state(), NavAgent::State::Walking);
}

} // namespace

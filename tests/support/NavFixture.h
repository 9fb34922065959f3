// tests/support/NavFixture.h: small code-built grounds for the navigation tests and benchmarks: box platforms
// on a ground layer, walkers (capsule bodies with a NavAgent) and markers to walk to.
#pragma once

#include "engine/navigation.h"
#include "engine/physics.h"

#include "support/TestRuntime.h"

#include <glm/glm.hpp>

#include <string>

namespace test {

class NavFixture {
public:
    static constexpr int kGround = 10;  // walkable
    static constexpr int kDropped = 11; // a platform taken out of the walkable set
    static constexpr int kFighter = 8;
    static constexpr float kStandY = 1.0f; // a walker's center on ground whose top is y = 0

    NavFixture() {
        t.Open(0, [](engine::Scene&) { return true; });
        settings.walkableLayers = engine::LayerBit(kGround);
        settings.cellSize = 0.25f;
        settings.tileCells = 16; // 4 m tiles
    }

    engine::Scene& scene() { return t.scene(); }
    engine::NavMesh& mesh() { return t.runtime.Get<engine::NavMesh>(); }
    engine::NavBuildReport Build() { return mesh().Build(settings); }

    // A 1 m thick platform whose top is at y = 0, centred on (x, z).
    engine::GameObject& Platform(float x, float z, float sizeX, float sizeZ, int layer = kGround) {
        engine::GameObject& box = scene().CreateObject("platform" + std::to_string(mPlatforms++));
        box.SetLayer(layer);
        box.transform().SetPosition(glm::vec3(x, -0.5f, z));
        box.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(sizeX, 1.0f, sizeZ));
        return box;
    }
    // A square ground of side 3 × `cell`, made of nine platforms; `holeInMiddle` leaves the centre one out.
    void Grid(float cell, bool holeInMiddle) {
        for (int z = -1; z <= 1; ++z) {
            for (int x = -1; x <= 1; ++x) {
                if (!(holeInMiddle && x == 0 && z == 0)) {
                    Platform(cell * static_cast<float>(x), cell * static_cast<float>(z), cell, cell);
                }
            }
        }
    }
    engine::NavAgent& Walker(float x, float z, const std::string& name = "walker") {
        engine::GameObject& walker = scene().CreateObject(name);
        walker.SetLayer(kFighter);
        walker.transform().SetPosition(glm::vec3(x, kStandY, z));
        auto& body = walker.AddComponent<engine::Rigidbody>();
        body.SetMass(2.0f);
        body.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
        walker.AddComponent<engine::CapsuleCollider>();
        return walker.AddComponent<engine::NavAgent>();
    }
    engine::GameObject& Marker(float x, float z) {
        engine::GameObject& marker = scene().CreateObject("marker" + std::to_string(mMarkers++));
        marker.transform().SetPosition(glm::vec3(x, kStandY, z));
        return marker;
    }

    TestRuntime t;
    engine::NavMeshSettings settings;

private:
    int mPlatforms = 0;
    int mMarkers = 0;
};

} // namespace test

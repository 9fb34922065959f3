// tests/engine/RenderTest.cpp: procedural meshes, the frame plan's batching, and particle systems.
#include "engine/render.h"

#include "engine/math.h"

#include "content/DemoScene.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

namespace {

using engine::PrimitiveType;

TEST(Mesh, PrimitivesAreClosedUpTheirSizeAndWoundAsFrontFacesOutward) {
    struct Case {
        PrimitiveType type;
        const char* name;
        // Full extents, not half: a Capsule is 1 wide and 2 high. The Torus is 0.2 high, which is
        // its tube's diameter, and 1.2 wide, so its ring has a radius of 0.5 and the tube adds 0.1
        // on each side.
        glm::vec3 size;
    };
    const Case cases[] = {
        {PrimitiveType::Cube, "Cube", {1, 1, 1}},
        {PrimitiveType::Sphere, "Sphere", {1, 1, 1}},
        {PrimitiveType::LowPolySphere, "LowPolySphere", {1, 1, 1}},
        {PrimitiveType::Capsule, "Capsule", {1, 2, 1}},
        {PrimitiveType::Cylinder, "Cylinder", {1, 2, 1}},
        {PrimitiveType::Cone, "Cone", {1, 1, 1}},
        {PrimitiveType::Torus, "Torus", {1.2f, 0.2f, 1.2f}},
        {PrimitiveType::Plane, "Plane", {10, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh = engine::Primitive(c.type);
        ASSERT_TRUE(mesh);
        // This compares pointers. Many tests below find out which mesh a batch draws by asking
        // Primitive again and comparing, which works only while each call returns the same object.
        EXPECT_EQ(mesh, engine::Primitive(c.type)) << "primitives are shared";
        EXPECT_EQ(mesh->name(), c.name);
        const glm::vec3 size = mesh->bounds().size();
        EXPECT_NEAR(size.x, c.size.x, 0.02f);
        EXPECT_NEAR(size.y, c.size.y, 0.02f);
        EXPECT_NEAR(size.z, c.size.z, 0.02f);
        const auto vertices = mesh->vertices();
        const auto indices = mesh->indices();
        ASSERT_EQ(indices.size() % 3, 0u);
        // Wrongly wound triangles are counted and checked once after the loop, so a primitive
        // wound the wrong way gives one failure with a number instead of hundreds of lines.
        int wrong = 0;
        for (size_t i = 0; i < indices.size(); i += 3) {
            // The largest of the three indices is checked before any vertex is read, because a bad
            // index would read past the end of the vertices.
            ASSERT_LT(std::max({indices[i], indices[i + 1], indices[i + 2]}), vertices.size());
            const auto& a = vertices[indices[i]];
            const auto& b = vertices[indices[i + 1]];
            const auto& v = vertices[indices[i + 2]];
            const glm::vec3 cross = glm::cross(b.position - a.position, v.position - a.position);
            // The cross product's length is twice the triangle's area. Near zero its direction is
            // only rounding noise, so it can't tell which way the triangle is wound.
            if (glm::length(cross) < 1e-9f) {
                continue; // a degenerate sliver at a pole
            }
            // Counter-clockwise seen from outside in a left-handed frame: the cross points inward.
            wrong += glm::dot(cross, a.normal + b.normal + v.normal) > 0.0f ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0);
        for (const auto& vertex : vertices) {
            ASSERT_NEAR(glm::length(vertex.normal), 1.0f, 1e-3f);
        }
    }
}

// Two shapes go into one builder under different shading and are then read back from one mesh. The
// checks rely on the order of adding: the box's 36 indices come first and the sphere's last.
TEST(Mesh, BuilderPlacesAndColoursPartsAndShadesFlatWhenAsked) {
    engine::MeshBuilder builder;
    builder.SetFlatShading(true);
    builder.AddBox(engine::Place({0.0f, 1.0f, 0.0f}, engine::kIdentity, glm::vec3(2.0f)),
                   engine::Rgb(0xFF0000));
    // The switch counts for shapes added after it. The box keeps its flat corners, while the
    // sphere's triangles share vertices, which is why the vertex count below is 24 plus 12.
    builder.SetFlatShading(false);
    builder.AddIcosphere(engine::Place({5.0f, 0.0f, 0.0f}), engine::Rgb(0x0000FF), 0);
    const auto mesh = builder.Build("Part");
    // The box is 2 wide around (0, 1, 0), so it spans x from -1 to 1 and y from 0 to 2. The sphere
    // has radius 0.5 around x = 5, so it sets the greatest x, and the box still sets the greatest
    // y.
    EXPECT_NEAR(mesh->bounds().min.x, -1.0f, 1e-5f);
    EXPECT_GT(mesh->bounds().max.x, 5.4f); // the icosphere's widest vertex lies just inside its radius
    EXPECT_LE(mesh->bounds().max.x, 5.5f);
    EXPECT_NEAR(mesh->bounds().max.y, 2.0f, 1e-5f);
    const auto vertices = mesh->vertices();
    const auto indices = mesh->indices();
    // Six quads of two triangles make the box's 12. An icosphere without subdivision is the plain
    // icosahedron, with 20 triangles and 12 vertices.
    ASSERT_EQ(mesh->triangleCount(), 12 + 20);
    // The flat box's faces are quads whose halves share their corners: four vertices a face, not six.
    EXPECT_EQ(mesh->vertices().size(), 6u * 4u + 12u);
    for (size_t i = 0; i < 12 * 3; i += 3) { // the box: every triangle's corners share its face normal
        EXPECT_EQ(vertices[indices[i]].normal, vertices[indices[i + 1]].normal);
        EXPECT_EQ(vertices[indices[i]].normal, vertices[indices[i + 2]].normal);
        EXPECT_EQ(vertices[indices[i]].color, engine::Rgb(0xFF0000));
    }
    EXPECT_EQ(vertices[indices.back()].color, engine::Rgb(0x0000FF));
}

TEST(Mesh, ABuilderClearedAndBuiltIntoAMeshLeavesNothingOfThePreviousShapes) {
    // Each round builds into the same mesh with one builder, after a fresh builder for the same shapes;
    // a round with fewer shapes than the last is where stale vertices, triangles or bounds would show.
    struct Round {
        const char* name;
        int boxes;
        bool flat;
    };
    // The builder and the mesh outlive the rounds on purpose, as carrying them over is what is
    // being tested. The builder it is compared with is made anew in each round.
    engine::MeshBuilder reused;
    engine::Mesh mesh("Reused", {}, {});
    // The box counts run 3, 1, 2, 0, so the second and the last round shrink. The shading changes
    // as well, which shows whether the flag set for one round affects the next.
    for (const Round r : {Round{"three boxes", 3, false}, Round{"one box", 1, true},
                          Round{"two boxes", 2, false}, Round{"none", 0, false}}) {
        SCOPED_TRACE(r.name);
        engine::MeshBuilder fresh;
        reused.Clear();
        for (engine::MeshBuilder* builder : {&fresh, &reused}) {
            builder->SetFlatShading(r.flat);
            for (int i = 0; i < r.boxes; ++i) {
                builder->AddBox(engine::Place({3.0f * static_cast<float>(i), 0.0f, 0.0f}),
                                engine::Rgb(0x00FF00));
            }
        }
        reused.BuildInto(mesh);
        const auto expected = fresh.Build("Fresh");
        // This is asked after BuildInto, so it also shows that building leaves the builder's
        // shapes in place: they go when Clear is called.
        EXPECT_EQ(reused.empty(), r.boxes == 0);
        // The sizes are asserted first because std::equal and the loop below walk both meshes by
        // the length of one.
        ASSERT_EQ(mesh.vertices().size(), expected->vertices().size());
        ASSERT_EQ(mesh.indices().size(), expected->indices().size());
        EXPECT_TRUE(std::equal(mesh.indices().begin(), mesh.indices().end(), expected->indices().begin()));
        for (size_t i = 0; i < mesh.vertices().size(); ++i) {
            EXPECT_EQ(mesh.vertices()[i].position, expected->vertices()[i].position);
            EXPECT_EQ(mesh.vertices()[i].normal, expected->vertices()[i].normal);
        }
        // In the last round there are no vertices, and the bounds must match those of a newly
        // built empty mesh and not those of the two boxes before.
        EXPECT_EQ(mesh.bounds().min, expected->bounds().min);
        EXPECT_EQ(mesh.bounds().max, expected->bounds().max);
    }
}

TEST(Mesh, BuilderLeavesOutTheSliversWhereRowsMeetAtAPole) {
    struct Case {
        const char* what;
        // The lambdas below hold place by reference, so it has to be declared before the cases and
        // outlive them.
        std::function<void(engine::MeshBuilder&)> add;
        int triangles;
    };
    // Offset, turned and scaled, so that the poles lie on no tidy coordinates and rounding takes
    // part in deciding what counts as a sliver.
    const glm::mat4 place =
        engine::Place({1.0f, 2.0f, 3.0f}, engine::Euler(30.0f, 40.0f, 0.0f), glm::vec3(0.7f));
    // The sphere has 10 segments and 7 rows: 140 triangles, less 10 at each pole, leaves 120. The
    // capsule has 8 segments and 5 rows: 80 triangles, less 8 at each pole, leaves 64.
    const Case cases[] = {
        // Rows of quads, less one sliver per segment at each pole.
        {"a sphere", [&](engine::MeshBuilder& b) { b.AddSphere(place, engine::Rgb(0xFFFFFF), 10, 7); },
         10 * 7 * 2 - 2 * 10},
        {"a capsule",
         [&](engine::MeshBuilder& b) { b.AddCapsule(place, engine::Rgb(0xFFFFFF), 0.5f, 2.0f, 8, 2); },
         8 * 5 * 2 - 2 * 8},
        {"a box has none", [&](engine::MeshBuilder& b) { b.AddBox(place, engine::Rgb(0xFFFFFF)); }, 12},
    };
    // Flat and smooth shading give a mesh different vertices, yet the number of triangles must be
    // the same in both.
    for (const bool flat : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (flat ? ", flat" : ", smooth"));
            engine::MeshBuilder builder;
            builder.SetFlatShading(flat);
            c.add(builder);
            const auto mesh = builder.Build("Shape");
            EXPECT_EQ(mesh->triangleCount(), c.triangles);
            const auto vertices = mesh->vertices();
            const auto indices = mesh->indices();
            for (size_t i = 0; i < indices.size(); i += 3) {
                const glm::vec3 a = vertices[indices[i]].position;
                // The length is twice the triangle's area. A sliver with two corners in one place
                // gives 0, so this catches one that was kept even if the total happened to be
                // right.
                EXPECT_GT(glm::length(glm::cross(vertices[indices[i + 1]].position - a,
                                                 vertices[indices[i + 2]].position - a)),
                          1e-4f);
            }
        }
    }
}

// The tests fill a scene and then read the RenderFrame that BuildFrame makes of it, with no device
// set by the fixture. A pass names a run of batches and each batch a run of instances, so the
// tests reach both by first index plus offset. Tests that need a new scene per case make their own
// TestRuntime and pass its scene to the helpers.
class FramePlan : public ::testing::Test {
protected:
    // The mesh may be null, which one test uses to check that such a renderer is skipped. The
    // renderer comes back by reference so that the caller can go on to set its transform, shadow
    // and far mesh settings.
    engine::MeshRenderer& AddRenderer(engine::Scene& scene, std::shared_ptr<const engine::Mesh> mesh,
                                      std::shared_ptr<engine::Material> material, int layer = 0) {
        engine::GameObject& object = scene.CreateObject("Thing");
        object.SetLayer(layer);
        auto& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.mesh = std::move(mesh);
        renderer.material = std::move(material);
        return renderer;
    }
    void AddCamera(engine::Scene& scene, uint32_t mask = 0xFFFFFFFFu, float depth = 0.0f) {
        engine::GameObject& object = scene.CreateObject("Camera");
        object.tag = "MainCamera";
        // From here, pitched down by 45 degrees, the camera looks straight at the origin about
        // 14.1 units away. The positions in the tests that use this helper are chosen for this
        // view, so moving it changes what counts as in view.
        object.transform().SetPosition({0.0f, 10.0f, -10.0f});
        object.transform().SetRotation(engine::Euler(45.0f, 0.0f, 0.0f));
        auto& camera = object.AddComponent<engine::Camera>();
        camera.cullingMask = mask;
        camera.depth = depth;
    }
    // Each call plans into a new frame, so a test can change the scene and plan again without
    // leftovers from the first plan.
    engine::RenderFrame Plan() {
        engine::RenderFrame frame;
        test.runtime.Get<engine::RenderSystem>().BuildFrame(frame);
        return frame;
    }

    test::TestRuntime test;
};

// The 1000 spheres use 101 materials: one shared, and a separate red one for every tenth sphere.
// They must still form a single batch, because a material's colour travels with the instance and
// does not split the batch.
TEST_F(FramePlan, OneBatchPerMeshWhateverTheMaterialsColours) {
    std::vector<engine::MeshRenderer*> drops;
    test.Open(1, [&](engine::Scene& scene) {
        AddCamera(scene);
        const auto sphere = engine::Primitive(PrimitiveType::LowPolySphere);
        const auto shared = engine::Material::Create(engine::Rgb(0x3FC8FF));
        for (int i = 0; i < 1000; ++i) {
            drops.push_back(&AddRenderer(
                scene, sphere, i % 10 == 0 ? engine::Material::Create(engine::Rgb(0xFF0000)) : shared));
            // A grid in view of the camera, so that none is left out as unseen.
            drops.back()->transform().SetPosition(
                {static_cast<float>(i % 40) * 0.15f - 3.0f, 0.0f, static_cast<float>(i / 40) * 0.15f - 2.0f});
        }
        AddRenderer(scene, engine::Primitive(PrimitiveType::Cube),
                    engine::Material::Create(engine::Rgb(0x00FF00)));
        return true;
    });
    const engine::RenderFrame frame = Plan();
    ASSERT_EQ(frame.passes.size(), 1u);
    ASSERT_EQ(frame.passes[0].batchCount, 2u);
    const engine::DrawBatch& spheres = frame.batches[0];
    EXPECT_EQ(spheres.mesh, engine::Primitive(PrimitiveType::LowPolySphere));
    EXPECT_EQ(spheres.instanceCount, 1000u);
    EXPECT_EQ(frame.batches[1].instanceCount, 1u);
    // The reds are counted rather than looked up by position, so the test doesn't depend on the
    // order of instances in the batch. Every tenth of 1000 makes 100.
    int red = 0;
    for (uint32_t i = 0; i < spheres.instanceCount; ++i) {
        const engine::InstanceData& instance = frame.instances[spheres.firstInstance + i];
        red += instance.color == engine::Rgb(0xFF0000) ? 1 : 0;
        // The matrix's last column is the position, and the whole grid lies at y = 0.
        EXPECT_EQ(instance.model[3].y, 0.0f);
    }
    EXPECT_EQ(red, 100);
    // The shadow pass draws the same opaque batches.
    EXPECT_TRUE(frame.lighting.shadows);
    EXPECT_EQ(frame.lighting.shadowBatchCount, 2u);
}

// Each case puts one drop at the origin, aims a camera at it and reads the planned matrix. The
// axes are checked first in world space, then the width is compared on screen with that of a
// sphere of the same diameter.
TEST_F(FramePlan, BillboardsFaceTheCameraKeepTheirSizeAndStretchAlongTheirFlightAsSeen) {
    struct Case {
        const char* what;
        glm::vec3 cameraEuler;
        glm::vec3 flightEuler; // the drop's rotation: it flies along its forward axis
        float stretch;
        // The expected values follow 1 + (stretch - 1) × sin(angle between flight and view). With
        // a stretch of 3, flying across at 90 degrees gives 3, straight away at 0 degrees gives 1,
        // and 30 degrees gives 1 + 2 × 0.5 = 2.
        float seenLength; // the quad's length over its width
    };
    const Case cases[] = {
        {"round, seen from above at an angle", {45, 0, 0}, {0, 90, 0}, 1.0f, 1.0f},
        {"round, seen from a turned, rolled camera", {20, 130, 15}, {0, 0, 0}, 1.0f, 1.0f},
        {"flying across the view: the whole stretch", {0, 0, 0}, {0, 90, 0}, 3.0f, 3.0f},
        {"flying straight away from the camera: round", {0, 0, 0}, {0, 0, 0}, 3.0f, 1.0f},
        {"flying half away: foreshortened", {0, 0, 0}, {0, 30, 0}, 3.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestRuntime runtime;
        engine::Camera* camera = nullptr;
        runtime.Open(1, [&](engine::Scene& scene) {
            engine::GameObject& eye = scene.CreateObject("Camera");
            eye.tag = "MainCamera";
            eye.transform().SetRotation(engine::Euler(c.cameraEuler.x, c.cameraEuler.y, c.cameraEuler.z));
            // Backing off 10 units along its own view keeps the drop in the middle of the picture
            // whatever the angles. The rotation has to be set first, since forward depends on it.
            eye.transform().SetPosition(-eye.transform().forward() * 10.0f);
            camera = &eye.AddComponent<engine::Camera>();
            engine::GameObject& drop = scene.CreateObject("Drop");
            drop.transform().SetRotation(engine::Euler(c.flightEuler.x, c.flightEuler.y, c.flightEuler.z));
            drop.transform().SetLocalScale(glm::vec3(0.42f));
            auto& renderer = drop.AddComponent<engine::MeshRenderer>();
            renderer.mesh = engine::Primitive(PrimitiveType::Billboard);
            renderer.material = engine::Material::Create(engine::Rgb(0x3FC8FF));
            renderer.stretch = c.stretch;
            return true;
        });
        engine::RenderFrame frame;
        runtime.runtime.Get<engine::RenderSystem>().BuildFrame(frame);
        ASSERT_EQ(frame.passes[0].batchCount, 1u);
        // Columns 0, 1 and 2 are the quad's width, length and normal axes, with the scale in their
        // lengths. Column 3 is its centre.
        const glm::mat4& model = frame.instances[frame.batches[0].firstInstance].model;
        const glm::vec3 forward = camera->transform().forward();
        // The quad lies in the view plane, its normal toward the camera, and is as wide as the drop.
        EXPECT_NEAR(glm::dot(glm::vec3(model[0]), forward), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(glm::vec3(model[1]), forward), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(engine::Normalized(glm::vec3(model[2])), -forward), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::length(glm::vec3(model[0])), 0.42f, 1e-5f);
        // For the drop flying half away this is 0.42 × 2 = 0.84.
        EXPECT_NEAR(glm::length(glm::vec3(model[1])), 0.42f * c.seenLength, 1e-4f);
        // On screen: the quad's corners span as many pixels as a sphere of that diameter there.
        const glm::vec3 center(model[3]);
        // The unit quad reaches half its width axis to either side of the centre, hence the 0.5.
        // The sphere's 0.21 below is likewise half of 0.42.
        const float across =
            glm::length(glm::vec2(camera->WorldToScreenPoint(center + glm::vec3(model[0]) * 0.5f)) -
                        glm::vec2(camera->WorldToScreenPoint(center - glm::vec3(model[0]) * 0.5f)));
        const float sphere =
            glm::length(glm::vec2(camera->WorldToScreenPoint(center + camera->transform().right() * 0.21f)) -
                        glm::vec2(camera->WorldToScreenPoint(center - camera->transform().right() * 0.21f)));
        EXPECT_NEAR(across, sphere, 0.01f * sphere);
    }
}

// The scene mixes an opaque cube, a see-through cube, 300 billboards in two colours and two bursts
// of particles. Three batches must come of it in that order, with the billboards and particles
// joined in the last.
TEST_F(FramePlan, BillboardsAndParticlesShareOneSeeThroughBatchDrawnLast) {
    engine::ParticleSystem* sparks = nullptr;
    test.Open(1, [&](engine::Scene& scene) {
        AddCamera(scene);
        const auto billboard = engine::Primitive(PrimitiveType::Billboard);
        const auto player = engine::Material::Create(engine::Rgb(0x36C5FF));
        const auto bot = engine::Material::Create(engine::Rgb(0xBDEBFF));
        for (int i = 0; i < 300; ++i) {
            AddRenderer(scene, billboard, i % 3 == 0 ? bot : player)
                .transform()
                .SetPosition(
                    {static_cast<float>(i % 30) * 0.2f - 3.0f, 0.0f, static_cast<float>(i / 30) * 0.2f});
        }
        AddRenderer(scene, engine::Primitive(PrimitiveType::Cube),
                    engine::Material::Create(engine::Color(1.0f, 1.0f, 1.0f, 0.5f)));
        AddRenderer(scene, engine::Primitive(PrimitiveType::Cube),
                    engine::Material::Create(engine::Rgb(0x00FF00)));
        for (const uint32_t rgb : {0xFFFFFFu, 0xE0F8FFu}) {
            engine::GameObject& burst = scene.CreateObject("Burst");
            auto& particles = burst.AddComponent<engine::ParticleSystem>();
            particles.startColor = particles.endColor = engine::Rgb(rgb);
            particles.playOnAwake = false;
            // Both bursts are emitted by hand with playOnAwake off, so the count is fixed: 300
            // billboards plus 2 × 20 particles make the 340 checked below.
            particles.Emit(20);
            sparks = &particles;
        }
        return true;
    });
    const engine::RenderFrame frame = Plan();
    ASSERT_EQ(frame.passes[0].batchCount, 3u);
    EXPECT_FALSE(frame.batches[0].transparent);
    EXPECT_TRUE(frame.batches[1].transparent);
    EXPECT_FALSE(frame.batches[1].billboard);
    const engine::DrawBatch& drops = frame.batches[2];
    EXPECT_TRUE(drops.billboard);
    // The drops' materials are opaque colours, so it is being a billboard that puts them among the
    // see-through batches.
    EXPECT_TRUE(drops.transparent);
    EXPECT_FALSE(drops.castsShadows);
    EXPECT_EQ(drops.mesh, engine::Primitive(PrimitiveType::Billboard));
    EXPECT_EQ(drops.instanceCount, 340u);
    int botColoured = 0;
    for (uint32_t i = 0; i < drops.instanceCount; ++i) {
        botColoured += frame.instances[drops.firstInstance + i].color == engine::Rgb(0xBDEBFF) ? 1 : 0;
    }
    // Every third of the 300 drops has this colour and neither burst does, so particles that took
    // on a neighbour's colour would change the count.
    EXPECT_EQ(botColoured, 100);
    // A particle's quad faces the camera too, as wide as the particle.
    const engine::InstanceData& last = frame.instances[drops.firstInstance + drops.instanceCount - 1];
    const glm::vec3 toward(0.0f, std::sqrt(0.5f), -std::sqrt(0.5f)); // back along the camera's view
    EXPECT_NEAR(glm::dot(engine::Normalized(glm::vec3(last.model[2])), toward), 1.0f, 1e-5f);
    // sparks was left pointing at the second burst. Its last particle is the last instance of the
    // batch, so the two sizes can be compared directly.
    EXPECT_NEAR(glm::length(glm::vec3(last.model[0])), sparks->particles().back().size, 1e-5f);
}

// Two cubes should be drawn, and four other renderers should be left out, each for its own reason:
// an inactive object, a disabled component, a layer the camera doesn't show, and a missing mesh.
TEST_F(FramePlan, SkipsWhatIsNotShownAndDrawsSeeThroughLast) {
    engine::MeshRenderer* hidden = nullptr;
    engine::MeshRenderer* disabled = nullptr;
    test.Open(1, [&](engine::Scene& scene) {
        // Every layer bit is set but the fifth, which is the layer the capsule is put on.
        AddCamera(scene, ~(1u << 5));
        const auto cube = engine::Primitive(PrimitiveType::Cube);
        auto glass = engine::Material::Create(engine::Color(1.0f, 1.0f, 1.0f, 0.5f));
        AddRenderer(scene, cube, glass);
        AddRenderer(scene, cube, engine::Material::Create(engine::Rgb(0xFFFFFF)));
        hidden = &AddRenderer(scene, engine::Primitive(PrimitiveType::Torus),
                              engine::Material::Create(engine::Rgb(0xFF0000)));
        disabled = &AddRenderer(scene, engine::Primitive(PrimitiveType::Cone),
                                engine::Material::Create(engine::Rgb(0xFF0000)));
        AddRenderer(scene, engine::Primitive(PrimitiveType::Capsule),
                    engine::Material::Create(engine::Rgb(0xFF0000)), 5);
        AddRenderer(scene, nullptr, engine::Material::Create(engine::Rgb(0xFF0000)));
        return true;
    });
    hidden->gameObject().SetActive(false);
    disabled->SetEnabled(false);
    const engine::RenderFrame frame = Plan();
    // The cubes share a mesh, yet one is opaque and the other see-through. They can't share a
    // batch, since the see-through one has to come after everything opaque.
    ASSERT_EQ(frame.passes[0].batchCount, 2u);
    EXPECT_FALSE(frame.batches[0].transparent);
    EXPECT_TRUE(frame.batches[1].transparent);
    EXPECT_EQ(frame.batches[0].mesh, frame.batches[1].mesh);
    // Only the opaque cube goes into the shadow pass.
    EXPECT_EQ(frame.lighting.shadowBatchCount, 1u);
    // Back on: it draws again.
    hidden->gameObject().SetActive(true);
    // The torus comes back as a third batch, while the cone stays out because its component is
    // still disabled.
    EXPECT_EQ(Plan().passes[0].batchCount, 3u);
}

TEST_F(FramePlan, OpaqueBatchesGoSmallestFirstWithinTheirGroupAndTheCastersStayInFront) {
    // Made biggest first, as an arena is (the sea, then the floor, then what stands on it).
    struct Case {
        const char* what;
        PrimitiveType mesh;
        float size;
        bool casts;
        bool transparent;
    };
    // Each thing has a mesh of its own, so each becomes its own batch and can be told by its mesh.
    // The torus has the smallest scale but must come last for being see-through, and the cone is
    // smaller than two of the casters but must follow all three.
    const Case cases[] = {
        {"the sea", PrimitiveType::Plane, 60.0f, false, false},
        {"the floor", PrimitiveType::Cube, 20.0f, true, false},
        {"a crate", PrimitiveType::Cylinder, 3.0f, true, false},
        {"a glass pane", PrimitiveType::Torus, 0.8f, false, true},
        {"a fighter", PrimitiveType::Capsule, 1.0f, true, false},
        {"a buoy", PrimitiveType::Cone, 1.5f, false, false},
    };
    test.Open(1, [&](engine::Scene& scene) {
        AddCamera(scene);
        for (const Case& c : cases) {
            auto& renderer = AddRenderer(
                scene, engine::Primitive(c.mesh),
                engine::Material::Create(engine::Color(1.0f, 1.0f, 1.0f, c.transparent ? 0.5f : 1.0f)));
            renderer.castShadows = c.casts;
            renderer.transform().SetLocalScale(glm::vec3(c.size));
        }
        return true;
    });
    const engine::RenderFrame frame = Plan();
    // Casters smallest first (the shadow pass takes them as one run from the start), then the other
    // opaque ones smallest first, then the see-through one.
    const PrimitiveType expected[] = {PrimitiveType::Capsule, PrimitiveType::Cylinder, PrimitiveType::Cube,
                                      PrimitiveType::Cone,    PrimitiveType::Plane,    PrimitiveType::Torus};
    ASSERT_EQ(frame.passes[0].batchCount, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const engine::DrawBatch& batch = frame.batches[frame.passes[0].firstBatch + i];
        EXPECT_EQ(batch.mesh, engine::Primitive(expected[i]));
        EXPECT_EQ(batch.instanceCount, 1u);
        // This holds because there is one pass and each batch has one instance: batch 3 owns
        // instance 3.
        EXPECT_EQ(batch.firstInstance, static_cast<uint32_t>(i)); // instances follow their batches
    }
    EXPECT_EQ(frame.lighting.shadowFirstBatch, frame.passes[0].firstBatch);
    EXPECT_EQ(frame.lighting.shadowBatchCount, 3u);
    // Each instance kept its own matrix through the reordering: the floor's is the one scaled by 20.
    const engine::DrawBatch& floor = frame.batches[frame.passes[0].firstBatch + 2];
    // The length of the first column is the scale along x, which sets the floor apart from the
    // other things.
    EXPECT_FLOAT_EQ(glm::length(glm::vec3(frame.instances[floor.firstInstance].model[0])), 20.0f);
}

TEST_F(FramePlan, WhatIsOutOfViewIsLeftOutUnlessItsShadowMayFallIntoIt) {
    struct Case {
        const char* what;
        glm::vec3 position;
        float scale;
        bool drawn;
        // Kept apart from drawn, because a thing outside the view can still throw its shadow into
        // it.
        bool inShadowMap;
    };
    // The camera stands at (0, 10, -10) looking down at the origin; the light travels toward +x and +z.
    const Case cases[] = {
        {"a fighter in view", {1.0f, 0.0f, 1.0f}, 1.0f, true, true},
        {"a fighter just out of view on the light's side", {-7.0f, 0.0f, 0.0f}, 1.0f, false, true},
        {"a fighter out of view on the far side from the light", {20.0f, 0.0f, 0.0f}, 1.0f, false, false},
        {"a fighter far behind the camera", {0.0f, 10.0f, -30.0f}, 1.0f, false, false},
        {"a drop just out of view", {-7.0f, 0.0f, 0.0f}, 0.42f, false, false},
        {"a big thing reaching into view from the side", {12.0f, 0.0f, 0.0f}, 12.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestRuntime runtime;
        runtime.Open(1, [&](engine::Scene& scene) {
            AddCamera(scene);
            auto& thing = AddRenderer(scene, engine::Primitive(PrimitiveType::Sphere),
                                      engine::Material::Create(engine::Rgb(0xFF0000)));
            thing.transform().SetPosition(c.position);
            thing.transform().SetLocalScale(glm::vec3(c.scale));
            return true;
        });
        engine::RenderFrame frame;
        runtime.runtime.Get<engine::RenderSystem>().BuildFrame(frame);
        ASSERT_EQ(frame.passes.size(), 1u);
        int drawn = 0;
        int cast = 0;
        for (uint32_t i = 0; i < frame.passes[0].batchCount; ++i) {
            const engine::DrawBatch& batch = frame.batches[frame.passes[0].firstBatch + i];
            // A caster outside the view still has its batch within the pass's run, marked
            // shadowOnly. It is counted as not drawn here and is picked up by the shadow count
            // below.
            drawn += batch.shadowOnly ? 0 : static_cast<int>(batch.instanceCount);
        }
        for (uint32_t i = 0; i < frame.lighting.shadowBatchCount; ++i) {
            cast += static_cast<int>(frame.batches[frame.lighting.shadowFirstBatch + i].instanceCount);
        }
        EXPECT_EQ(drawn, c.drawn ? 1 : 0);
        EXPECT_EQ(cast, c.inShadowMap ? 1 : 0);
    }
}

TEST_F(FramePlan, TheDemoSceneWithAThousandDropsStaysFarUnderFortyDrawCalls) {
    test.Open(content::kDemoScene, content::BuildDemoScene);
    test.Frames(3);
    const engine::RenderFrame frame = Plan();
    // Casters are drawn once into the shadow map and again in the view, so the shadow batches come
    // on top of the passes' own. A pass that clears to the skybox costs one more draw.
    int draws = static_cast<int>(frame.lighting.shadowBatchCount);
    int instances = 0;
    for (const engine::CameraPass& pass : frame.passes) {
        draws +=
            static_cast<int>(pass.batchCount) + (pass.clearFlags == engine::CameraClearFlags::Skybox ? 1 : 0);
        for (uint32_t i = 0; i < pass.batchCount; ++i) {
            instances += static_cast<int>(frame.batches[pass.firstBatch + i].instanceCount);
        }
    }
    // The drops out of view are left out of the plan, but they are there.
    int drops = 0;
    // The drops are counted in the scene itself and told by their billboard mesh. Without this
    // check, a scene that had lost its drops would pass the limit on draws with ease.
    test.scene().ForEachObject([&drops](const engine::GameObject& object) {
        const auto* renderer = object.GetComponent<engine::MeshRenderer>();
        drops += object.activeInHierarchy() && renderer &&
                         renderer->mesh == engine::Primitive(PrimitiveType::Billboard)
                     ? 1
                     : 0;
    });
    // At least, not exactly, since anything else active with a billboard mesh is counted too.
    EXPECT_GE(drops, content::kDemoDropCount);
    EXPECT_GT(instances, 0);
    EXPECT_LT(draws, 40);
    // This puts the number into GoogleTest's report, so that it can be followed while it is still
    // under the limit.
    RecordProperty("drawCalls3D", draws);
}

// Each case puts one thing next to a floor that casts in every case, plus a few particles. All of
// it must be drawn, and the count in the shadow pass then tells whether the thing joined the floor
// there.
TEST_F(FramePlan, SmallThingsParticlesAndRenderersToldNotToAreLeftOutOfTheShadowMap) {
    struct Case {
        const char* what;
        // The least size for casting lies between 0.42 and 0.6 for this sphere, as the second and
        // third cases bracket it.
        float scale;
        bool castShadows;
        bool casts;
        PrimitiveType mesh = PrimitiveType::LowPolySphere;
    };
    const Case cases[] = {
        {"a fighter-sized sphere", 1.0f, true, true},
        {"a water drop", 0.42f, true, false},
        {"just over the least size", 0.6f, true, true},
        {"large but told not to", 2.0f, false, false},
        {"a large billboard", 2.0f, true, false, PrimitiveType::Billboard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestRuntime runtime;
        runtime.Open(1, [&](engine::Scene& scene) {
            engine::GameObject& camera = scene.CreateObject("Camera");
            camera.tag = "MainCamera";
            camera.transform().SetPosition({0.0f, 10.0f, -10.0f});
            camera.transform().SetRotation(engine::Euler(45.0f, 0.0f, 0.0f));
            camera.AddComponent<engine::Camera>();
            engine::GameObject& floor = scene.CreateObject("Floor");
            floor.transform().SetLocalScale({20.0f, 1.0f, 20.0f});
            auto& floorRenderer = floor.AddComponent<engine::MeshRenderer>();
            floorRenderer.mesh = engine::Primitive(PrimitiveType::Cube);
            floorRenderer.material = engine::Material::Create(engine::Rgb(0xFFFFFF));
            engine::GameObject& thing = scene.CreateObject("Thing");
            thing.transform().SetLocalScale(glm::vec3(c.scale));
            auto& renderer = thing.AddComponent<engine::MeshRenderer>();
            renderer.mesh = engine::Primitive(c.mesh);
            renderer.material = engine::Material::Create(engine::Rgb(0x3FC8FF));
            renderer.castShadows = c.castShadows;
            engine::GameObject& sparks = scene.CreateObject("Sparks");
            auto& particles = sparks.AddComponent<engine::ParticleSystem>();
            particles.startColor = particles.endColor = engine::Rgb(0xFFFFFF);
            // At size 1 the particles are as large as the sphere that casts in the first case, so
            // if they stay out of the shadow map it is for being particles and not for being
            // small.
            particles.startSize = {1.0f, 1.0f};
            particles.Emit(5);
            return true;
        });
        engine::RenderFrame frame;
        runtime.runtime.Get<engine::RenderSystem>().BuildFrame(frame);
        ASSERT_EQ(frame.passes.size(), 1u);
        // Everything is drawn: the floor, the thing (its own batch, or with the floor's casters), sparks.
        uint32_t drawn = 0;
        for (uint32_t i = 0; i < frame.passes[0].batchCount; ++i) {
            drawn += frame.batches[frame.passes[0].firstBatch + i].instanceCount;
        }
        // One floor, one thing and five particles.
        EXPECT_EQ(drawn, 7u);
        uint32_t cast = 0;
        bool sphereCasts = false;
        for (uint32_t i = 0; i < frame.lighting.shadowBatchCount; ++i) {
            const engine::DrawBatch& batch = frame.batches[frame.lighting.shadowFirstBatch + i];
            EXPECT_TRUE(batch.castsShadows);
            cast += batch.instanceCount;
            // The floor is a Cube and no case uses that mesh, so a match here can only be the
            // thing itself.
            sphereCasts |= batch.mesh == engine::Primitive(c.mesh);
        }
        EXPECT_EQ(sphereCasts, c.casts);
        EXPECT_EQ(cast, c.casts ? 2u : 1u);
    }
}

TEST_F(FramePlan, AShadowStandInIsDrawnInTheShadowMapOnlyAndOnlyForCasters) {
    struct Case {
        const char* what;
        bool castShadows;
        float alpha;
        bool standInCasts;
    };
    const Case cases[] = {
        {"a caster", true, 1.0f, true},
        {"told not to cast", false, 1.0f, false},
        {"see-through", true, 0.5f, false},
    };
    const auto sphere = engine::Primitive(PrimitiveType::Sphere);
    const auto stand = engine::Primitive(PrimitiveType::LowPolySphere);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestRuntime runtime;
        runtime.Open(1, [&](engine::Scene& scene) {
            AddCamera(scene);
            // Two alike, one of them with a stand-in.
            for (const bool withStandIn : {true, false}) {
                engine::MeshRenderer& renderer =
                    AddRenderer(scene, sphere, engine::Material::Create(engine::Rgb(0xFF8800, c.alpha)));
                renderer.castShadows = c.castShadows;
                renderer.shadowMesh = withStandIn ? stand : nullptr;
            }
            return true;
        });
        engine::RenderFrame frame;
        runtime.runtime.Get<engine::RenderSystem>().BuildFrame(frame);
        ASSERT_EQ(frame.passes.size(), 1u);
        std::vector<const engine::DrawBatch*> spheres;
        for (uint32_t i = 0; i < frame.passes[0].batchCount; ++i) {
            const engine::DrawBatch& batch = frame.batches[frame.passes[0].firstBatch + i];
            EXPECT_EQ(batch.mesh, sphere) << "the view draws the mesh itself";
            spheres.push_back(&batch);
        }
        int standIns = 0;
        for (uint32_t i = 0; i < frame.lighting.shadowBatchCount; ++i) {
            const engine::DrawBatch& batch = frame.batches[frame.lighting.shadowFirstBatch + i];
            standIns += batch.shadowCaster() == stand ? static_cast<int>(batch.instanceCount) : 0;
            EXPECT_EQ(batch.shadowCaster(), batch.shadowMesh ? stand : sphere);
        }
        EXPECT_EQ(standIns, c.standInCasts ? 1 : 0);
        // A stand-in that is never drawn does not split the renderers into two batches.
        ASSERT_EQ(spheres.size(), c.standInCasts ? 2u : 1u);
        if (!c.standInCasts) {
            EXPECT_EQ(spheres[0]->instanceCount, 2u);
            EXPECT_EQ(spheres[0]->shadowMesh, nullptr);
        }
    }
}

TEST_F(FramePlan, AFarMeshIsDrawnWhereTheMeshShowsSmallerThanItsScreenHeight) {
    // The camera's vertical field is 60 degrees: a unit sphere's bounds (diagonal √3) take up 1.5 / d of
    // the view's height at distance d along the view.
    struct Case {
        const char* what;
        float distance;
        float scale;
        bool withFarMesh;
        bool far;
    };
    // With a limit of 0.1, the sphere takes up 1.5 / 10 = 0.15 of the height when near and keeps
    // its mesh, and 1.5 / 20 = 0.075 when far and changes. Grown three times at 20 it takes up
    // 0.225 and keeps it. At 40 it is down to 0.0375, but there is no far mesh to change to.
    const Case cases[] = {
        {"near", 10.0f, 1.0f, true, false},
        {"far", 20.0f, 1.0f, true, true},
        {"far but grown big", 20.0f, 3.0f, true, false},
        {"far without a far mesh", 40.0f, 1.0f, false, false},
    };
    const auto sphere = engine::Primitive(PrimitiveType::Sphere);
    const auto coarse = engine::Primitive(PrimitiveType::LowPolySphere);
    const auto stand = engine::Primitive(PrimitiveType::Cube);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestRuntime runtime;
        runtime.Open(1, [&](engine::Scene& scene) {
            AddCamera(scene);
            engine::MeshRenderer& renderer =
                AddRenderer(scene, sphere, engine::Material::Create(engine::Rgb(0xFF8800)));
            const glm::vec3 eye(0.0f, 10.0f, -10.0f);
            // The direction is the camera's own line of sight, so the distance along it is also
            // the depth that the height on screen depends on.
            renderer.transform().SetPosition(eye +
                                             engine::Normalized(glm::vec3(0.0f, -1.0f, 1.0f)) * c.distance);
            renderer.transform().SetLocalScale(glm::vec3(c.scale));
            renderer.shadowMesh = stand;
            renderer.farMesh = c.withFarMesh ? coarse : nullptr;
            renderer.farScreenHeight = 0.1f;
            return true;
        });
        engine::RenderFrame frame;
        runtime.runtime.Get<engine::RenderSystem>().BuildFrame(frame);
        ASSERT_EQ(frame.passes[0].batchCount, 1u);
        const engine::DrawBatch& batch = frame.batches[frame.passes[0].firstBatch];
        EXPECT_EQ(batch.mesh, c.far ? coarse : sphere);
        // Its shadow is the stand-in's, near or far.
        EXPECT_EQ(batch.shadowCaster(), stand);
    }
}

// The floor is the only caster, so the map should close in on it. Its corners are taken through
// the shadow matrix, where the map runs from -1 to 1, to see how much of the width they span.
TEST_F(FramePlan, TheShadowMapFitsWhatCastsWithinTheShadowDistance) {
    struct Case {
        const char* what;
        float floorSize;
        float coveredFraction; // of the map's width, about what the floor takes up
    };
    const Case cases[] = {
        {"a small floor fills most of the map", 8.0f, 0.6f},
        {"a floor wider than the shadow distance is cut to it", 200.0f, 0.99f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestRuntime runtime;
        runtime.Open(1, [&](engine::Scene& scene) {
            engine::GameObject& camera = scene.CreateObject("Camera");
            camera.tag = "MainCamera";
            camera.transform().SetPosition({0.0f, 10.0f, -10.0f});
            camera.transform().SetRotation(engine::Euler(45.0f, 0.0f, 0.0f));
            camera.AddComponent<engine::Camera>();
            engine::GameObject& floor = scene.CreateObject("Floor");
            floor.transform().SetLocalScale({c.floorSize, 0.5f, c.floorSize});
            auto& renderer = floor.AddComponent<engine::MeshRenderer>();
            renderer.mesh = engine::Primitive(PrimitiveType::Cube);
            renderer.material = engine::Material::Create(engine::Rgb(0xFFFFFF));
            return true;
        });
        engine::RenderFrame frame;
        runtime.runtime.Get<engine::RenderSystem>().BuildFrame(frame);
        ASSERT_TRUE(frame.lighting.shadows);
        // The checks read x, y and z without dividing by w, which is right only for an
        // orthographic matrix, where w stays 1.
        const glm::mat4& shadow = frame.lighting.shadowViewProjection;
        // The floor's middle is on the map, in front of the far plane and behind the near one.
        const glm::vec4 middle = shadow * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_LT(glm::abs(middle.x), 1.0f);
        EXPECT_LT(glm::abs(middle.y), 1.0f);
        EXPECT_GT(middle.z, -1.0f);
        EXPECT_LT(middle.z, 1.0f);
        // How much of the map's width the floor's edge-to-edge span takes up.
        const float half = c.floorSize * 0.5f;
        // Both start far outside the map on the wrong side, so the first corner replaces them.
        float low = 1e9f;
        float high = -1e9f;
        // The light may be turned against the floor's edges, so any of the four corners can be the
        // outermost one.
        for (const float x : {-half, half}) {
            for (const float z : {-half, half}) {
                const glm::vec4 corner = shadow * glm::vec4(x, 0.0f, z, 1.0f);
                low = std::min(low, corner.x);
                high = std::max(high, corner.x);
            }
        }
        // The span is cut to the map before it is divided by the map's width of 2. A floor
        // reaching from -0.8 to 0.8 covers 0.8, and one reaching far past both edges covers (1 +
        // 1) / 2 = 1.
        const float covered = (std::min(high, 1.0f) - std::max(low, -1.0f)) / 2.0f;
        EXPECT_GT(covered, c.coveredFraction);
        // The wide floor is left out here, since it is meant to run past the edges of the map.
        if (c.floorSize < 20.0f) {
            // The whole floor is on the map, with nothing like the shadow distance around it.
            EXPECT_GT(low, -1.0f);
            EXPECT_LT(high, 1.0f);
        }
    }
}

// A snapshot is planned without a scene or a camera object: the Snapshot's own fields give the
// view, the mesh and the background. The same frame is planned into twice, the second time with no
// mesh, so leftovers would show.
TEST(Snapshot, PlansOnePassAimedAtItsTargetOnItsOwnBackground) {
    engine::Snapshot shot;
    shot.mesh = engine::Primitive(PrimitiveType::Cube);
    shot.look.color = engine::Rgb(0xFF8800);
    shot.model = engine::Place({0.0f, 1.0f, 0.0f});
    shot.eye = {1.0f, 2.0f, -4.0f};
    shot.target = {0.0f, 1.0f, 0.0f};
    // Width and height differ, so swapping them would fail the checks on the frame and the
    // viewport.
    shot.size = {128, 64};
    shot.background = engine::Color(0.2f, 0.4f, 0.6f, 0.0f);
    engine::RenderFrame frame;
    frame.instances.resize(5); // what a reused frame may hold
    engine::PlanSnapshot(shot, frame);
    EXPECT_EQ(frame.width, 128);
    EXPECT_EQ(frame.height, 64);
    ASSERT_EQ(frame.passes.size(), 1u);
    const engine::CameraPass& pass = frame.passes[0];
    EXPECT_EQ(pass.viewport, glm::ivec4(0, 0, 128, 64));
    EXPECT_EQ(pass.clearFlags, engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(pass.background, shot.background);
    ASSERT_EQ(pass.batchCount, 1u);
    // The five instances put in beforehand must be gone, or the batch would point at stale data.
    ASSERT_EQ(frame.instances.size(), 1u);
    EXPECT_EQ(frame.batches[0].mesh, shot.mesh);
    EXPECT_EQ(frame.instances[0].model, shot.model);
    EXPECT_EQ(frame.instances[0].color, shot.look.color);
    EXPECT_FALSE(frame.lighting.shadows);
    EXPECT_FALSE(frame.lighting.settings.fog);
    // The target lands in the middle of the picture; the cube's far side is hidden behind its near one.
    const glm::vec4 middle = pass.projection * pass.view * glm::vec4(shot.target, 1.0f);
    // The projection is a perspective one, so the point has to be divided by w to get its place in
    // the picture, where 0 is the middle.
    EXPECT_NEAR(middle.x / middle.w, 0.0f, 1e-5f);
    EXPECT_NEAR(middle.y / middle.w, 0.0f, 1e-5f);
    EXPECT_GT(middle.w, 0.0f) << "in front of the eye";

    // Straight down, and with nothing to show: still a picture, of the background alone.
    shot.eye = {0.0f, 5.0f, 0.0f};
    shot.mesh = nullptr;
    // Now the eye is straight above the target and the view runs along the vertical axis. A camera
    // basis built by crossing the view with world up would have zero length there and turn into
    // NaN, which the isfinite check at the end would catch.
    engine::PlanSnapshot(shot, frame);
    ASSERT_EQ(frame.passes.size(), 1u);
    EXPECT_EQ(frame.passes[0].batchCount, 0u);
    // The cube's instance from the first plan must not survive in the reused frame.
    EXPECT_TRUE(frame.instances.empty());
    const glm::vec4 below = frame.passes[0].projection * frame.passes[0].view * glm::vec4(shot.target, 1.0f);
    EXPECT_NEAR(below.x / below.w, 0.0f, 1e-5f);
    EXPECT_TRUE(std::isfinite(below.y / below.w));
}

// The effect runs through one cycle that ends by itself, then through a looping one that has to be
// stopped. The counts follow from the times: a burst's particles live for 0.3 s, so each check
// falls where it is known which bursts are still alive.
TEST(ParticleSystem, BurstsLoopsAndStops) {
    test::TestRuntime test;
    engine::ParticleSystem* effect = nullptr;
    test.Open(1, [&](engine::Scene& scene) {
        effect = &scene.CreateObject("Effect").AddComponent<engine::ParticleSystem>();
        // With no steady rate, every particle comes from a burst and the counts are exact.
        effect->rateOverTime = 0.0f;
        effect->bursts = {{0.0f, 12}, {0.5f, 5}};
        effect->duration = 1.0f;
        // The lowest and highest lifetime are equal, so all the particles of a burst die together.
        effect->startLifetime = {0.3f, 0.3f};
        effect->loop = false;
        return true;
    });
    test.Frames(2);
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_EQ(effect->particleCount(), 12);
    // It is now a little past 0.5 s. The 12 from the start died at 0.3 s, and the 5 fired at 0.5 s
    // live until 0.8 s.
    test.RunFor(0.5f); // the first burst has died; the second has fired
    EXPECT_EQ(effect->particleCount(), 5);
    test.RunFor(1.0f); // one cycle only: it ends when its last particle does
    EXPECT_EQ(effect->particleCount(), 0);
    EXPECT_FALSE(effect->isPlaying());

    effect->loop = true;
    effect->Play();
    // Counted from Play, the third cycle starts at 2.0 s, and its first burst lives until 2.3 s.
    // At 2.2 s there are still particles to see.
    test.RunFor(2.2f);
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_GT(effect->particleCount(), 0);
    effect->Stop();
    // Stop ends the emitting at once, but what is already in the air lives out its time. After 0.5
    // s, more than the 0.3 s lifetime, nothing is left and the effect no longer counts as playing.
    EXPECT_FALSE(effect->isEmitting());
    test.RunFor(0.5f);
    EXPECT_EQ(effect->particleCount(), 0);
    EXPECT_FALSE(effect->isPlaying());
}

// Two runtimes with the same seed run for the same number of frames, one with a busy effect and
// one with an empty scene. If the effect took even one number from the runtime's random source,
// the next number drawn from each would no longer match.
TEST(ParticleSystem, KeepsItsRandomnessApartFromTheGames) {
    test::TestRuntime withEffect(42);
    test::TestRuntime without(42);
    withEffect.Open(1, [](engine::Scene& scene) {
        auto& effect = scene.CreateObject("Effect").AddComponent<engine::ParticleSystem>();
        // A steady 100 particles a second makes sure that some are emitted within the 30 frames,
        // so the comparison has something to catch.
        effect.rateOverTime = 100.0f;
        return true;
    });
    without.Open(1, [](engine::Scene&) { return true; });
    withEffect.Frames(30);
    without.Frames(30);
    EXPECT_EQ(withEffect.runtime.random.NextUInt(), without.runtime.random.NextUInt());
}

} // namespace

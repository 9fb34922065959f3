// engine/render.h: what the 3D view is made of: screen, meshes, materials, renderers, cameras, lights and
// particle effects, and the RenderSystem that turns them into one frame's draw batches.
//
// Sections: Colour · Screen · Mesh · MeshBuilder · Material · MeshRenderer · Camera · Light ·
//           ParticleSystem · Frame plan · Snapshot · RenderSystem.
//
// Units: world units (metres, say), degrees at the interface, colours as RGBA in 0..1 (sRGB, as a
// designer picks them). Screen points are pixels from the bottom-left corner, y up.
//
// The components register themselves with the RenderSystem facility when enabled; each frame, in the
// Draw phase, the facility groups every visible renderer by mesh into batches and hands the plan to its
// GraphicsDevice, which draws each batch as one instanced draw call (so a thousand projectiles that share
// a mesh cost one call, whatever their colours: colour travels per instance). Billboards (a mesh of kind
// MeshKind::Billboard, PrimitiveType::Billboard, and every particle) are quads the plan turns to face the
// camera, drawn after everything else as round, lit-looking blobs with soft edges: two triangles where a
// sphere takes twenty, for swarms of small round things (water drops, spray). Headless runs install no
// device: nothing is planned or drawn, but cameras still project and the screen has a fixed size
// (Screen::kHeadlessWidth × kHeadlessHeight, the portrait reference 1080 × 1920).
//
// Meshes are immutable and shared (std::shared_ptr<const Mesh>); the built-in primitives (Primitive())
// are made once per process. A device caches a mesh's GPU buffers for as long as the mesh lives.
#pragma once

#include "engine/random.h"
#include "engine/scene.h"
#include "engine/scene_runtime.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;

// ----------------------------------------------------------------------------------------------- Colour

using Color = glm::vec4;

// 0xRRGGBB as a colour.
Color Rgb(uint32_t rgb, float alpha = 1.0f);

// ----------------------------------------------------------------------------------------------- Screen

// The pixel size of what is drawn on. The window backend sets it from the drawable size on every resize;
// headless it stays at the portrait reference size.
class Screen final : public Facility {
public:
    static constexpr int kHeadlessWidth = 1080;
    static constexpr int kHeadlessHeight = 1920;

    explicit Screen(SceneRuntime& runtime) { (void)runtime; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    glm::vec2 size() const { return {static_cast<float>(mWidth), static_cast<float>(mHeight)}; }
    // Sizes below 1 pixel are taken as 1 (a minimised window reports 0).
    void SetSize(int width, int height);

private:
    int mWidth = kHeadlessWidth;
    int mHeight = kHeadlessHeight;
};

// ------------------------------------------------------------------------------------------------- Mesh

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    Color color{1.0f}; // multiplied with the material's colour; lets one mesh carry several parts' colours
};

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
};

// How a mesh is drawn. A billboard is a flat shape in its xy plane whose corners (x, y in -0.5..0.5) span a
// round blob: the plan turns each instance to face the camera and the device shades it as a sphere seen
// from the front, see-through at its rim, lit but casting and taking no shadow.
enum class MeshKind : uint8_t { Surface, Billboard };

// Indexed triangles. Each winds counter-clockwise as seen from outside (front faces, the ones drawn); in
// this left-handed frame that means cross(b - a, c - a) points inward. MeshBuilder orders them so.
class Mesh {
public:
    Mesh(std::string name, std::vector<Vertex> vertices, std::vector<uint32_t> indices,
         MeshKind kind = MeshKind::Surface);

    const std::string& name() const { return mName; }
    MeshKind kind() const { return mKind; }
    bool billboard() const { return mKind == MeshKind::Billboard; }
    std::span<const Vertex> vertices() const { return mVertices; }
    std::span<const uint32_t> indices() const { return mIndices; }
    int triangleCount() const { return static_cast<int>(mIndices.size() / 3); }
    const Bounds& bounds() const { return mBounds; }

    // Takes these vertices and triangles in place of the mesh's own, in the room it already has, and moves
    // the revision on: a device that uploaded the mesh before uploads it again when it next draws it.
    void Assign(std::span<const Vertex> vertices, std::span<const uint32_t> indices);
    uint64_t revision() const { return mRevision; }

private:
    void FitBounds();

    std::string mName;
    std::vector<Vertex> mVertices;
    std::vector<uint32_t> mIndices;
    Bounds mBounds;
    MeshKind mKind = MeshKind::Surface;
    uint64_t mRevision = 0;
};

// Unit-sized primitives, centred on the origin (Plane and Quad face up and toward -z respectively).
// Cube 1×1×1; Sphere diameter 1; LowPolySphere diameter 1 with 20 triangles, for swarms (projectiles,
// particles: a few pixels across, where more triangles only cost vertex work); Capsule diameter 1, height 2
// along y; Cylinder diameter 1, height 2; Cone base diameter 1, height 1 (base at y = 0); Torus ring radius
// 0.5, tube radius 0.1, lying in the xz plane; Plane 10×10; Billboard a 1×1 quad that always faces the
// camera and draws a round drop of diameter 1 (MeshKind::Billboard).
enum class PrimitiveType : uint8_t {
    Cube,
    Sphere,
    LowPolySphere,
    Capsule,
    Cylinder,
    Cone,
    Torus,
    Plane,
    Quad,
    Billboard
};
std::shared_ptr<const Mesh> Primitive(PrimitiveType type);

// ------------------------------------------------------------------------------------------ MeshBuilder

// Builds one mesh from shapes, each placed by a matrix and given a colour: how the low-poly characters
// are made, so that a whole character is a single mesh and a single instance per draw.
class MeshBuilder {
public:
    // Flat shading gives every triangle its own normal: the faceted low-poly look.
    MeshBuilder& SetFlatShading(bool flat) {
        mFlat = flat;
        return *this;
    }
    MeshBuilder& AddBox(const glm::mat4& place, const Color& color);
    MeshBuilder& AddSphere(const glm::mat4& place, const Color& color, int segments = 24, int rings = 16);
    // An icosphere subdivided `detail` times (0: 20 triangles, 1: 80, 2: 320).
    MeshBuilder& AddIcosphere(const glm::mat4& place, const Color& color, int detail = 1);
    // Radius and height in the shape's own units; height is the whole length including the caps.
    MeshBuilder& AddCapsule(const glm::mat4& place, const Color& color, float radius = 0.5f,
                            float height = 2.0f, int segments = 20, int rings = 8);
    MeshBuilder& AddCylinder(const glm::mat4& place, const Color& color, float radius = 0.5f,
                             float height = 2.0f, int segments = 24);
    MeshBuilder& AddCone(const glm::mat4& place, const Color& color, float radius = 0.5f, float height = 1.0f,
                         int segments = 24);
    MeshBuilder& AddTorus(const glm::mat4& place, const Color& color, float ringRadius = 0.5f,
                          float tubeRadius = 0.1f, int segments = 32, int sides = 12);
    MeshBuilder& AddPlane(const glm::mat4& place, const Color& color, float size = 10.0f);
    // Any mesh, its vertex colours multiplied by `color`.
    MeshBuilder& AddMesh(const Mesh& mesh, const glm::mat4& place, const Color& color = Color(1.0f));

    bool empty() const { return mIndices.empty(); }
    std::shared_ptr<const Mesh> Build(std::string name) const;
    // Into an existing mesh, in its room (see Mesh::Assign).
    void BuildInto(Mesh& mesh) const { mesh.Assign(mVertices, mIndices); }
    // Drops the shapes added so far and keeps the room, for a builder that makes its mesh again.
    void Clear();

private:
    // Appends vertices (in the shape's frame) and triangles, placing and colouring them.
    void Append(std::span<const Vertex> vertices, std::span<const uint32_t> indices, const glm::mat4& place,
                const Color& color);

    std::vector<Vertex> mVertices;
    std::vector<uint32_t> mIndices;
    std::vector<Vertex> mPlaced; // one shape's vertices, placed; kept so that adding shapes reuses it
    bool mFlat = false;
};

// Shorthand for a placement matrix.
glm::mat4 Place(const glm::vec3& position, const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                const glm::vec3& scale = glm::vec3(1.0f));

// --------------------------------------------------------------------------------------------- Material

// How a surface answers the light. Share one material between renderers that look alike; a colour
// change then shows on all of them (as with a shared material in any engine).
class Material {
public:
    explicit Material(const Color& color = Color(1.0f))
        : color(color) {}
    static std::shared_ptr<Material> Create(const Color& color) { return std::make_shared<Material>(color); }

    Color color{1.0f};       // alpha below 1 draws it see-through, after the opaque surfaces
    float emission = 0.0f;   // 0 lit by the scene, 1 shows its colour as it is (glowing, or UI-like)
    float smoothness = 0.3f; // 0 matte, 1 a tight bright highlight
    float rim = 0.35f;       // strength of the light-coloured edge that makes shapes read against the sky

    bool transparent() const { return color.a < 0.999f; }
};

// ----------------------------------------------------------------------------------------- MeshRenderer

// Draws its object's mesh with a material at the object's world pose. Without a mesh or a material it
// draws nothing.
class MeshRenderer : public Component {
public:
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Material> material;
    // Off: drawn, but left out of the shadow map (swarms of small things whose shadows nobody reads).
    bool castShadows = true;
    // Drawn into the shadow map in place of `mesh` where set: a coarse stand-in, in the mesh's own frame,
    // for a detailed mesh whose shadow shows none of its detail. Keep it within the mesh's surface, so that
    // the mesh does not fall in the stand-in's shadow where it faces the light.
    std::shared_ptr<const Mesh> shadowMesh;
    // Drawn in place of `mesh` where set and the mesh shows smaller than `farScreenHeight` of the view's
    // height (its bounds' diagonal, at its distance along the view): a cheaper cut, in the same frame, for
    // a detailed mesh whose detail is too small to see from afar. Make the two alike enough that the
    // switch does not show.
    std::shared_ptr<const Mesh> farMesh;
    float farScreenHeight = 0.0f;
    // Billboards only: how many times its width the blob is long along the object's forward axis as the
    // camera sees it (foreshortened: a drop flying at the camera stays round). Above 1 it draws a streak,
    // as of something flying fast.
    float stretch = 1.0f;

    void Fields(FieldWriter& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    size_t mSlot = 0;
};

// Adds a child object named `name` that draws `mesh` with `material`, placed in the parent's frame: the
// parts of a character or a prop, each its own object so that animators and tweens can move it.
GameObject& AddMeshPart(GameObject& parent, std::string name, std::shared_ptr<const Mesh> mesh,
                        std::shared_ptr<Material> material, const glm::vec3& localPosition = glm::vec3(0.0f),
                        const glm::quat& localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                        const glm::vec3& localScale = glm::vec3(1.0f));

// ----------------------------------------------------------------------------------------------- Camera

enum class CameraClearFlags : uint8_t {
    Skybox,     // the RenderSystem's sky gradient
    SolidColor, // backgroundColor
    Depth,      // keeps what earlier cameras drew, clears depth (an overlay camera)
    Nothing
};

struct CameraRay {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit length
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A perspective view from its object's pose, looking along the object's forward axis (+z). Cameras draw
// in order of `depth`, lowest first. The main camera is the enabled camera on the active object tagged
// "MainCamera" (Camera::main).
class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees; may change at run time
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor = Rgb(0x314D79);
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    uint32_t cullingMask = 0xFFFFFFFFu; // layers drawn: bit n for layer n
    float depth = 0.0f;
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f}; // viewport as fractions of the screen: x, y, width, height

    static Camera* main(const Scene& scene);

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // Left-handed: the view looks down +z in camera space.
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 projectionMatrix() const;

    // Pixels from the bottom-left of the screen; z is the depth along the view direction in world units
    // (negative behind the camera).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // Viewport fractions 0..1 (bottom-left origin); z as above.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    // The inverse: a screen point at depth z.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // The ray from the near plane through a screen point.
    CameraRay ScreenPointToRay(const glm::vec2& screen) const;

    void Fields(FieldWriter& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    glm::vec4 PixelRect() const;
    size_t mSlot = 0;
};

// ------------------------------------------------------------------------------------------------ Light

// A directional light shining along its object's forward axis. The first enabled one lights the scene;
// with none, a default sun from above-front-left does.
class Light : public Component {
public:
    Color color = Rgb(0xFFF4E0);
    float intensity = 1.0f;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    size_t mSlot = 0;
};

// Scene-wide lighting and sky. The sky gradient runs from skyBottom (below the horizon) through
// skyHorizon to skyTop; fog fades surfaces toward fogColor between fogStart and fogEnd (distance).
struct RenderSettings {
    Color ambientSky = Rgb(0xB8CCE8);
    Color ambientGround = Rgb(0x6B5A4E);
    float ambientIntensity = 0.55f;
    Color skyTop = Rgb(0x3D7DD8);
    Color skyHorizon = Rgb(0xBFE3FF);
    Color skyBottom = Rgb(0x8FB8DE);
    bool fog = true;
    Color fogColor = Rgb(0xBFE3FF);
    float fogStart = 60.0f;
    float fogEnd = 220.0f;
    bool shadows = true;          // a directional shadow map, where the device supports it
    float shadowDistance = 60.0f; // shadows are drawn this far around the main camera's view centre
    // Casters smaller than this across (world units) are left out of the shadow map, as are particles.
    float shadowCasterMinSize = 0.5f;
    // How far along the light a shadow may fall from what casts it (world units). Casters out of view
    // whose shadows cannot reach into it within this are left out of the shadow map.
    float shadowReach = 15.0f;
};

// --------------------------------------------------------------------------------------- ParticleSystem

struct ParticleBurst {
    float time = 0.0f; // seconds into the cycle
    int count = 10;
};

enum class ParticleShape : uint8_t {
    Sphere,     // outward in every direction
    Hemisphere, // outward and up (the object's +y)
    Cone        // along the object's +y within coneAngle
};

// Simple CPU particles, drawn as billboards (round lit blobs facing the camera, MeshKind::Billboard) that
// fade from startColor to endColor and scale by endSize over their life. A cycle lasts `duration`; while
// playing it emits rateOverTime per second and its bursts at their times, then repeats if `loop`. Stop() ends
// emission and lets living particles finish (Stop(true) clears them too). Randomness comes from the system's
// own stream, seeded from the runtime's seed and the object, so effects never shift the game's random
// sequence.
class ParticleSystem : public Component {
public:
    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 0.1f;
    };

    float duration = 1.0f;
    bool loop = true;
    bool playOnAwake = true;
    glm::vec2 startLifetime{0.6f, 1.0f}; // min, max seconds
    glm::vec2 startSpeed{1.0f, 3.0f};
    glm::vec2 startSize{0.1f, 0.2f}; // diameter
    float endSize = 0.3f;            // size multiplier at the end of life
    Color startColor{1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float gravityModifier = 0.0f; // 1 falls at 9.81 m/s²
    float drag = 0.0f;            // per second
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Sphere;
    float shapeRadius = 0.1f;
    float coneAngle = 25.0f;
    int maxParticles = 256;
    bool worldSpace = true; // false: particles move with the object
    float emission = 0.6f;  // as Material::emission

    void Play();
    void Stop(bool clear = false);
    void Clear() { mParticles.clear(); }
    // Room for maxParticles, made now. Awake makes it too, but a system built on a hidden object wakes
    // only when first shown, in play: its builder calls this once the limit is set.
    void ReserveParticles();
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    bool isPlaying() const { return mPlaying; }
    bool isEmitting() const { return mPlaying && !mStopping; }
    int particleCount() const { return static_cast<int>(mParticles.size()); }
    std::span<const Particle> particles() const { return mParticles; }
    float time() const { return mTime; }

    void Fields(FieldWriter& out) const override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend class RenderSystem;
    void Simulate(float dt);
    void EmitOne();

    std::vector<Particle> mParticles;
    Random mRandom;
    float mTime = 0.0f;
    float mEmitDebt = 0.0f;
    size_t mNextBurst = 0;
    bool mPlaying = false;
    bool mStopping = false;
    size_t mSlot = 0;
};

// ------------------------------------------------------------------------------------------- Frame plan

// One instance of a batch: its world matrix and its look.
struct InstanceData {
    glm::mat4 model{1.0f};
    Color color{1.0f};
    glm::vec4 surface{0.0f}; // emission, smoothness, rim, unused
};

// Instances [firstInstance, firstInstance + instanceCount) of the frame's instance list, one mesh.
struct DrawBatch {
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Mesh> shadowMesh; // the renderers' stand-in for the shadow map, or null
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
    bool transparent = false;
    bool billboard = false;    // the mesh is a billboard (see-through too): its instances face the camera
    bool castsShadows = false; // opaque, and drawn into the shadow map too
    // Outside the camera's view but casting: drawn into the shadow map only, so that a shadow cast from
    // off screen still falls on what is seen.
    bool shadowOnly = false;

    // What the shadow map draws for these instances.
    const std::shared_ptr<const Mesh>& shadowCaster() const { return shadowMesh ? shadowMesh : mesh; }
};

// One camera's view: its batches are [firstBatch, firstBatch + batchCount) of the frame's batch list:
// opaque ones that cast shadows (those in view, then the shadow-only ones), then the other opaque ones,
// then the see-through ones, billboards last; within each opaque group, the batch whose largest instance
// is smallest comes first (what stands on a surface hides it before it is shaded). What lies wholly outside
// the view and casts nothing is left out. A billboard's instance matrix is already turned to the camera:
// columns x and y span the quad in the view plane (each as long as the quad is wide or long), z points at the
// camera.
struct CameraPass {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    glm::ivec4 viewport{0}; // pixels: x, y, width, height
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color background{0.0f};
    uint32_t firstBatch = 0;
    uint32_t batchCount = 0;
};

struct LightingSetup {
    glm::vec3 direction{0.0f, -1.0f, 0.0f}; // the way the light travels, unit length
    Color color{1.0f};                      // times intensity
    RenderSettings settings;
    // The shadow map's view, when shadows are on: a box around what casts within the shadow distance of
    // the main camera's view centre.
    bool shadows = false;
    glm::mat4 shadowViewProjection{1.0f};
    uint32_t shadowFirstBatch = 0; // the main camera's casting batches, for the shadow pass
    uint32_t shadowBatchCount = 0;
};

struct RenderFrame {
    int width = 0;
    int height = 0;
    std::vector<CameraPass> passes;
    std::vector<DrawBatch> batches;
    std::vector<InstanceData> instances;
    LightingSetup lighting;
};

// What the device did for the last frame. drawCalls counts every draw the GPU was asked for, the UI's
// included.
struct RenderStats {
    int drawCalls = 0;
    int batches = 0;
    int instances = 0;
    int triangles = 0;
    int uiDrawCalls = 0;
};

// The drawing backend (engine/gl). Render draws the plan into the frame being built; the program shows
// it (swap) after the UI has drawn over it.
class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;
    virtual void Render(const RenderFrame& frame, RenderStats& stats) = 0;
};

// ------------------------------------------------------------------------------------------- Snapshot

// A still picture of one mesh on a clear background, seen from `eye` toward `target`: what a character's
// portrait is made from. The window's device draws it once into a texture that the UI shows
// (Painter::DrawSnapshot); headless there is no picture, and sprites draw what they draw without one.
// Snapshots are shared values, and a device keeps a snapshot's texture for as long as the snapshot lives.
struct Snapshot {
    std::shared_ptr<const Mesh> mesh;
    Material look;
    glm::mat4 model{1.0f};
    glm::vec3 eye{0.0f, 0.0f, -3.0f};
    glm::vec3 target{0.0f};
    float fieldOfView = 30.0f; // vertical, degrees
    glm::ivec2 size{256, 256}; // pixels
    // What is left around the mesh. Alpha 0 leaves it see-through; the colour then blends into the soft
    // edges, so give the colour the picture will be shown on.
    Color background{0.0f};
    // The way the light travels: by default from above and behind the viewer of a mesh that faces +z
    // (a character seen from the front). The sky's ambient, and no fog.
    glm::vec3 lightDirection{-0.4f, -0.6f, -0.7f};
    RenderSettings settings = [] {
        RenderSettings plain;
        plain.fog = false;
        plain.shadows = false;
        return plain;
    }();
};

// The plan a device draws a snapshot from: one pass of `size` pixels cleared to the background, one batch.
void PlanSnapshot(const Snapshot& snapshot, RenderFrame& out);

// What the UI backend asks for a snapshot's picture: the device's texture name (the UI's drawing library
// takes it as its texture id), or 0 when there is none (the device cannot draw off-screen).
class SnapshotSource {
public:
    virtual ~SnapshotSource() = default;
    virtual uint64_t SnapshotTexture(const std::shared_ptr<const Snapshot>& snapshot) = 0;
};

// --------------------------------------------------------------------------------------- RenderSystem

class RenderSystem final : public Facility, public FrameHooks {
public:
    static constexpr int kDrawOrder = 100; // before the UI (UiSystem::kDrawOrder)
    // The shadow-map size the plan snaps its shadow box to; devices use it too. The box fits what casts
    // (an arena is some 60 units across), so this keeps texels near 6 cm, finer than a 540-pixel-wide
    // view of the arena shows.
    static constexpr int kShadowMapNominalSize = 1024;

    explicit RenderSystem(SceneRuntime& runtime);
    ~RenderSystem() override;

    RenderSettings settings;

    // The backend; null (headless) draws nothing.
    void SetDevice(std::unique_ptr<GraphicsDevice> device);
    GraphicsDevice* device() const { return mDevice.get(); }

    // Plans a frame as Draw would: what a device receives. Reuses `out`'s storage.
    void BuildFrame(RenderFrame& out) const;
    const RenderStats& stats() const { return mStats; }
    // The UI's backend adds its own draw calls to the frame's figures.
    void AddUiDrawCalls(int calls);

    Camera* FindMainCamera() const;
    std::span<Camera* const> cameras() const { return mCameras; }

    // Component side.
    void Add(MeshRenderer& renderer);
    void Remove(MeshRenderer& renderer);
    void Add(Camera& camera);
    void Remove(Camera& camera);
    void Add(Light& light);
    void Remove(Light& light);
    void Add(ParticleSystem& particles);
    void Remove(ParticleSystem& particles);

private:
    template <class T>
    static void Enlist(std::vector<T*>& items, T& item);
    template <class T>
    static void Delist(std::vector<T*>& items, T& item);
    void Draw() override;
    void PlanCamera(const Camera& camera, bool main, RenderFrame& out) const;
    void PlanShadows(const Camera* mainCamera, size_t mainPass, RenderFrame& out) const;
    bool CastsShadow(const Mesh& mesh, const glm::mat4& model) const;

    SceneRuntime& mRuntime;
    std::unique_ptr<GraphicsDevice> mDevice;
    std::vector<MeshRenderer*> mRenderers;
    std::vector<Camera*> mCameras;
    std::vector<Light*> mLights;
    std::vector<ParticleSystem*> mParticleSystems;
    RenderFrame mFrame;
    RenderStats mStats;
    // Planning scratch, reused every frame.
    mutable std::vector<Camera*> mSortedCameras;
    mutable std::vector<std::pair<uint32_t, InstanceData>> mScratch;
    mutable std::vector<uint32_t> mBatchCounts;
    mutable std::vector<uint32_t> mBatchRemap;
    mutable std::vector<uint32_t> mBatchOrder;
    mutable std::vector<float>
        mBatchSpan; // per batch of the camera being planned: its largest instance's size
    mutable std::vector<DrawBatch> mBatchScratch;
};

} // namespace engine

// engine/gl/gl_device.cpp: GL objects, the frame's passes (shadow map, sky, lit batches), the resolve
// into the window and screenshots.
#include "engine/gl/gl_device.h"

#include "engine/gl/gl_api.h"
#include "engine/gl/gl_shaders.h"
#include "engine/log.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <stb_image_write.h>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::gl {

namespace {

// Draws a planned frame with OpenGL and keeps the GL objects that takes. Create builds the
// programs and the shadow map once. Each Render then fits its targets to the window, uploads the
// frame's instances in one go, fills the shadow map, draws the camera passes off screen and brings
// the result into the window's back buffer. Meshes and snapshots are uploaded or drawn on first
// use and cached by address, with a weak reference to tell a live source from a freed one. Passes
// share GL's global state, so each sets what it needs and puts back what the next relies on.
constexpr int kShadowMapSize = RenderSystem::kShadowMapNominalSize;
// How often the mesh cache is swept, in frames: at 60 frames a second, a freed mesh's buffers go
// within about two seconds.
constexpr int kPurgeEveryFrames = 120;

// A move-only owner of one GL object name.
class Object {
public:
    // Release picks the delete call by this, so a new kind needs a case there as well.
    enum class Kind : uint8_t { Buffer, VertexArray, Texture, Framebuffer, Renderbuffer, Program };

    Object() = default;
    Object(Kind kind, GLuint id)
        : mKind(kind)
        , mId(id) {}
    // The source is left with name 0, which Release skips, so one name is never deleted twice. The
    // mesh list relies on this when an insertion shifts its entries.
    Object(Object&& other) noexcept
        : mKind(other.mKind)
        , mId(std::exchange(other.mId, 0)) {}
    // What this object held is deleted before it takes the other's name. So assigning an empty
    // Object() is how the code below frees something early, and assigning a new one replaces and
    // frees the old in one step.
    Object& operator=(Object&& other) noexcept {
        if (this != &other) {
            Release();
            mKind = other.mKind;
            mId = std::exchange(other.mId, 0);
        }
        return *this;
    }
    // Deleting needs the GL context current, so whatever holds an Object must be destroyed before
    // the window's context is.
    ~Object() { Release(); }
    GLuint id() const { return mId; }

    static Object NewBuffer() {
        GLuint id = 0;
        glGenBuffers(1, &id);
        return {Kind::Buffer, id};
    }
    static Object NewVertexArray() {
        GLuint id = 0;
        glGenVertexArrays(1, &id);
        return {Kind::VertexArray, id};
    }
    static Object NewTexture() {
        GLuint id = 0;
        glGenTextures(1, &id);
        return {Kind::Texture, id};
    }
    static Object NewFramebuffer() {
        GLuint id = 0;
        glGenFramebuffers(1, &id);
        return {Kind::Framebuffer, id};
    }
    static Object NewRenderbuffer() {
        GLuint id = 0;
        glGenRenderbuffers(1, &id);
        return {Kind::Renderbuffer, id};
    }

private:
    // Does nothing for an empty or moved-from owner, and clears the name afterwards so a second
    // call is harmless.
    void Release() {
        if (!mId) {
            return;
        }
        switch (mKind) {
        case Kind::Buffer:
            glDeleteBuffers(1, &mId);
            break;
        case Kind::VertexArray:
            glDeleteVertexArrays(1, &mId);
            break;
        case Kind::Texture:
            glDeleteTextures(1, &mId);
            break;
        case Kind::Framebuffer:
            glDeleteFramebuffers(1, &mId);
            break;
        case Kind::Renderbuffer:
            glDeleteRenderbuffers(1, &mId);
            break;
        case Kind::Program:
            glDeleteProgram(mId);
            break;
        }
        mId = 0;
    }

    Kind mKind = Kind::Buffer;
    GLuint mId = 0;
};

// `shared`: source that goes between the header and the body (what several shaders have in common), or null.
GLuint CompileShader(GLenum stage, const std::string& header, const char* shared, const char* body,
                     std::string& error) {
    // Returns the shader's name, which the caller must delete, or 0 with the reason in `error`. On
    // success `error` is left as it was.
    const GLuint shader = glCreateShader(stage);
    // The three strings are compiled as one text. The header has to be first because GLSL allows
    // only comments and blanks before #version, and the shared part has to come before the body
    // that uses its declarations.
    const char* sources[] = {header.c_str(), shared ? shared : "", body};
    glShaderSource(shader, 3, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// `vertexShared` and `fragmentShared` go ahead of each shader's own source.
Object LinkProgram(const std::string& header, const char* vertex, const char* fragment, std::string& error,
                   const char* vertexShared = nullptr, const char* fragmentShared = nullptr) {
    // The fragment shader is not compiled when the vertex shader failed, so `error` keeps the
    // first message. An empty Object means failure here, and callers test id().
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, header, vertexShared, vertex, error);
    const GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, header, fragmentShared, fragment, error) : 0;
    if (!vs || !fs) {
        if (vs) {
            glDeleteShader(vs);
        }
        return {};
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader attached to a program is only marked for deletion. It goes when the program does,
    // so neither name has to be kept or freed later.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        error = std::string("program: ") + log;
        glDeleteProgram(program);
        return {};
    }
    return {Object::Kind::Program, program};
}

// Mesa's llvmpipe and softpipe, and SwiftShader: rasterisers that run on the CPU.
bool IsSoftwareRasteriser(std::string_view renderer) {
    // A search within the string, since drivers put other text around the name: "llvmpipe (LLVM,
    // 256 bits)" matches. The match is case-sensitive.
    for (const std::string_view name : {"llvmpipe", "softpipe", "SwiftShader", "swrast"}) {
        if (renderer.find(name) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

void SetVec3(GLint location, const glm::vec3& v) {
    glUniform3f(location, v.x, v.y, v.z);
}

// As the lit shader's ToLinear: colours the shader would otherwise convert for every fragment.
glm::vec3 ToLinear(const Color& srgb) {
    // Negative channels are raised to 0 first, because pow of a negative base is undefined. Alpha
    // is dropped. A channel of 0.5 becomes about 0.22, while 0 and 1 stay as they are.
    return glm::pow(glm::max(glm::vec3(srgb), glm::vec3(0.0f)), glm::vec3(2.2f));
}

// One mesh's copy on the GPU. The source is held weakly so that the cache does not keep a mesh
// alive, and a vertex array name of 0 marks an entry that has just been added and not filled.
struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    Object vao;
    Object vertices;
    Object indices;
    GLsizei indexCount = 0;
    int triangles = 0;
    uint64_t revision = 0; // the mesh's revision the buffers hold
};

// Locations of the lit program's uniforms; the billboard program has those it needs of them, the others
// are -1 (which a glUniform call ignores).
struct LitUniforms {
    GLint viewProjection = -1;
    GLint shadowViewProjection = -1;
    GLint cameraPosition = -1;
    GLint lightDirection = -1;
    GLint lightColor = -1;
    GLint ambientSky = -1;
    GLint ambientGround = -1;
    GLint ambientIntensity = -1;
    GLint fogColor = -1;
    GLint fog = -1;
    GLint shadowOn = -1;
    GLint shadowMap = -1;
};

// The initialiser is positional and every field is a GLint, so the names here must stay in the
// order the struct declares them. A swapped pair would compile and send values to the wrong
// uniform.
LitUniforms LocateLitUniforms(GLuint p) {
    return LitUniforms{
        glGetUniformLocation(p, "uViewProjection"), glGetUniformLocation(p, "uShadowViewProjection"),
        glGetUniformLocation(p, "uCameraPosition"), glGetUniformLocation(p, "uLightDirection"),
        glGetUniformLocation(p, "uLightColor"),     glGetUniformLocation(p, "uAmbientSky"),
        glGetUniformLocation(p, "uAmbientGround"),  glGetUniformLocation(p, "uAmbientIntensity"),
        glGetUniformLocation(p, "uFogColor"),       glGetUniformLocation(p, "uFog"),
        glGetUniformLocation(p, "uShadowOn"),       glGetUniformLocation(p, "uShadowMap")};
}

// Filled by position in Init, so the two orders must change together.
struct SkyUniforms {
    GLint inverseViewProjection = -1;
    GLint cameraPosition = -1;
    GLint top = -1;
    GLint horizon = -1;
    GLint bottom = -1;
    GLint lightDirection = -1;
    GLint lightColor = -1;
};

} // namespace

// Everything the device owns in GL. Its Objects free themselves when it is destroyed, so the
// context must still be current then.
struct GlDevice::Impl {
    std::string renderer;
    bool gles = false;
    Object lit;
    Object billboard;
    Object depth;
    Object sky;
    LitUniforms litUniforms;
    LitUniforms billboardUniforms;
    SkyUniforms skyUniforms;
    GLint depthViewProjection = -1;
    Object smoothEdges;
    GLint smoothFrame = -1;
    GLint smoothTexel = -1;
    // A vertex array with no attributes, for the full-screen draws that read no buffer: the core
    // profile refuses to draw with none bound.
    Object emptyVao;
    // Instance data goes into a ring of buffers that live as long as the device: each frame writes the one
    // the GPU read longest ago, so the write need not wait for draws still in flight, and no storage is
    // given back and taken again every frame (which on a software driver is a fresh mapping, and page
    // faults on every write). A buffer's storage is only made anew when the frame outgrows it.
    struct InstanceBuffer {
        Object buffer;
        size_t capacity = 0;
    };
    static constexpr size_t kInstanceBuffers = 3;
    std::array<InstanceBuffer, kInstanceBuffers> instanceRing;
    size_t instanceTurn = 0;
    // Only a name, not an owner. UploadInstances sets it and PointInstances reads it, so the
    // upload has to come before the draws that use it.
    GLuint instances = 0; // the ring's buffer this frame draws from
    // What was uploaded, by mesh, in the mesh's order in memory: a flat list with room made at the start, so
    // that a mesh drawn for the first time during play (a pickup shown, a tile that warns) is looked up and
    // added without an allocation.
    static constexpr size_t kMeshRoom = 1024;
    std::vector<std::pair<const Mesh*, GpuMesh>> meshes;
    // Counts rendered frames to time the purge; snapshots do not count.
    int frames = 0;

    // Targets: the scene (multisampled, or single-sampled into a texture that edge smoothing reads) and
    // the shadow map. The frame ends in the window's back buffer, where the UI draws over it. Edge
    // smoothing writes straight there: a software rasteriser pays for every full-screen copy, and for
    // every switch of target. A multisampled scene resolves into a single-sampled target of its own first
    // and is copied on from there: a resolving copy needs the same format on both sides, and a window's
    // buffer (a browser canvas's above all) need not have it.
    int width = 0;
    int height = 0;
    int samples = 0;
    // A software rasteriser pays for every sample of every pixel (four samples doubled a match's frame
    // time on llvmpipe), so there the scene is drawn once per pixel and its edges smoothed after.
    bool smoothInsteadOfSamples = false;
    // The scene's target in both modes. Its colour is either msaaColor or sceneColorTexture, never
    // both, and Render tells the modes apart by whether the texture exists.
    Object msaaFramebuffer;
    Object msaaColor;
    Object msaaDepth;
    Object sceneColorTexture;
    Object resolveFramebuffer; // multisampled scenes only
    Object resolveColor;
    Object shadowFramebuffer;
    Object shadowMap;
    // False where the depth-only framebuffer is incomplete; Render then skips the shadow pass and
    // tells the lit shader that shadows are off.
    bool shadowReady = false;

    // Snapshots: one texture each, drawn through a multisampled target of the largest size asked so far.
    struct Picture {
        std::weak_ptr<const Snapshot> source;
        Object texture;
    };
    std::unordered_map<const Snapshot*, Picture> pictures;
    // Kept between snapshots so that its vectors hold on to their storage.
    RenderFrame snapshotFrame;
    glm::ivec2 snapshotTargetSize{0};
    Object snapshotFramebuffer;
    Object snapshotColor;
    Object snapshotDepth;
    Object pictureFramebuffer;
    // Set once the off-screen target has failed, and not cleared again, so later requests give up
    // without trying to build it.
    bool picturesUnavailable = false;

    // Needs a current context. On failure it returns false with the first compile or link message
    // in `error`.
    bool Init(std::string& error) {
        meshes.reserve(kMeshRoom);
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        renderer = name ? name : "unknown";
        gles = version && std::string_view(version).starts_with("OpenGL ES");
        // GLSL ES gives fragment shaders no default precision for floats, nor any for shadow
        // samplers, so the ES header must declare them. Desktop GLSL needs only its version line.
        const std::string header = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                          "precision highp sampler2DShadow;\n"
                                        : "#version 330 core\n";
        lit = LinkProgram(header, shaders::kLitVertex, shaders::kLitFragment, error, shaders::kInstanceInputs,
                          shaders::kSurfaceLighting);
        // From here each program is linked only if the one before it was. A failure therefore
        // leaves all the later ones empty, `error` keeps the cause, and the single test of
        // smoothEdges below stands for the whole chain.
        billboard = lit.id() ? LinkProgram(header, shaders::kBillboardVertex, shaders::kBillboardFragment,
                                           error, shaders::kInstanceInputs, shaders::kSurfaceLighting)
                             : Object();
        depth = billboard.id() ? LinkProgram(header, shaders::kDepthVertex, shaders::kDepthFragment, error,
                                             shaders::kInstanceInputs)
                               : Object();
        sky = depth.id() ? LinkProgram(header, shaders::kSkyVertex, shaders::kSkyFragment, error) : Object();
        smoothEdges = sky.id()
                          ? LinkProgram(header, shaders::kScreenVertex, shaders::kSmoothEdgesFragment, error)
                          : Object();
        if (!smoothEdges.id()) {
            return false;
        }
        smoothFrame = glGetUniformLocation(smoothEdges.id(), "uFrame");
        smoothTexel = glGetUniformLocation(smoothEdges.id(), "uTexel");
        smoothInsteadOfSamples = IsSoftwareRasteriser(renderer);
        litUniforms = LocateLitUniforms(lit.id());
        billboardUniforms = LocateLitUniforms(billboard.id());
        const GLuint s = sky.id();
        skyUniforms = SkyUniforms{glGetUniformLocation(s, "uInverseViewProjection"),
                                  glGetUniformLocation(s, "uCameraPosition"),
                                  glGetUniformLocation(s, "uSkyTop"),
                                  glGetUniformLocation(s, "uSkyHorizon"),
                                  glGetUniformLocation(s, "uSkyBottom"),
                                  glGetUniformLocation(s, "uLightDirection"),
                                  glGetUniformLocation(s, "uLightColor")};
        depthViewProjection = glGetUniformLocation(depth.id(), "uViewProjection");
        emptyVao = Object::NewVertexArray();
        for (InstanceBuffer& ring : instanceRing) {
            ring.buffer = Object::NewBuffer();
        }
        CreateShadowMap();
        // A snapshot's plan is one pass of one batch of one instance: reserved here, a portrait first drawn
        // in the middle of a match takes nothing from the heap for it.
        snapshotFrame.passes.reserve(1);
        snapshotFrame.batches.reserve(1);
        snapshotFrame.instances.reserve(1);
        return true;
    }

    void CreateShadowMap() {
        shadowMap = Object::NewTexture();
        glBindTexture(GL_TEXTURE_2D, shadowMap.id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, sampling returns the result of the depth test rather than the depth:
        // 1 where the reference is at or nearer than what is stored, 0 where something nearer the
        // light covers it. The shader must then read it through a shadow sampler.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        shadowFramebuffer = Object::NewFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap.id(), 0);
        // The framebuffer has no colour attachment, so its draw and read buffers are set to none.
        // Desktop GL can otherwise report it as incomplete.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        shadowReady = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!shadowReady) {
            Log::Write("renderer: no shadow map on this device; drawing without shadows");
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Builds the scene's target at the current width and height, which must be set first, and
    // reports whether it is complete. It can be called again with fewer samples, as EnsureTargets
    // does, since each assignment frees what the last attempt made.
    bool MakeTargets(int samplesWanted) {
        samples = samplesWanted;
        // Both are emptied first, so that afterwards exactly one of them has a name. The
        // attachment below and Render's last step choose by that.
        msaaColor = Object();
        sceneColorTexture = Object();
        if (samples == 0 && smoothInsteadOfSamples) {
            sceneColorTexture = Object::NewTexture();
            glBindTexture(GL_TEXTURE_2D, sceneColorTexture.id());
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindTexture(GL_TEXTURE_2D, 0);
        } else {
            msaaColor = Object::NewRenderbuffer();
            glBindRenderbuffer(GL_RENDERBUFFER, msaaColor.id());
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        }
        msaaDepth = Object::NewRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth.id());
        // Colour and depth must have the same sample count or the framebuffer is incomplete. A
        // count of 0 gives ordinary single-sampled storage, so this one call serves both modes.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        msaaFramebuffer = Object::NewFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer.id());
        if (sceneColorTexture.id()) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   sceneColorTexture.id(), 0);
        } else {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor.id());
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  msaaDepth.id());
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    }

    void EnsureTargets(int w, int h) {
        // Nothing is rebuilt while the size stays the same. The framebuffer's name is tested too,
        // so that the first frame builds its targets.
        if (w == width && h == height && msaaFramebuffer.id()) {
            return;
        }
        // Stored before MakeTargets, which reads them for its storage. ReadPixels and the UI's
        // viewport use them as well.
        width = w;
        height = h;
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // At most four samples, or what the driver allows: a limit of 8 gives 4, a limit of 2
        // gives 2.
        const int wanted = smoothInsteadOfSamples ? 0 : std::min(4, static_cast<int>(maxSamples));
        // The second attempt runs only if the first is incomplete, and asks for a single sample
        // per pixel. If that fails too, the log line is written once for this size, because the
        // early return above then holds until the size changes.
        if (!MakeTargets(wanted) && !MakeTargets(0)) {
            Log::Write("renderer: the scene's framebuffer is incomplete");
        }
        resolveColor = Object();
        resolveFramebuffer = Object();
        if (!sceneColorTexture.id()) {
            resolveColor = Object::NewRenderbuffer();
            glBindRenderbuffer(GL_RENDERBUFFER, resolveColor.id());
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            resolveFramebuffer = Object::NewFramebuffer();
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer.id());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      resolveColor.id());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }

    GpuMesh& MeshFor(const std::shared_ptr<const Mesh>& mesh) {
        // A mesh's address alone does not identify it, since a new mesh can be allocated where a
        // freed one was. The weak reference settles it: lock() gives null for a freed mesh, which
        // never equals the one asked for, and the entry is built afresh.
        GpuMesh& gpu = Uploaded(mesh.get());
        if (gpu.vao.id() && gpu.source.lock() == mesh) {
            if (gpu.revision != mesh->revision()) {
                // Refilled in place: the same buffers take the new contents.
                glBindVertexArray(gpu.vao.id());
                Upload(gpu, *mesh);
                glBindVertexArray(0);
            }
            return gpu;
        }
        // New, or a new mesh where a freed one lived.
        gpu.source = mesh;
        gpu.vao = Object::NewVertexArray();
        gpu.vertices = Object::NewBuffer();
        gpu.indices = Object::NewBuffer();
        glBindVertexArray(gpu.vao.id());
        Upload(gpu, *mesh);
        // Upload left the mesh's vertex buffer bound to GL_ARRAY_BUFFER, and each pointer call
        // records that buffer in the vertex array. Binding another buffer before these calls would
        // make the mesh read its vertices from the wrong place.
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
        // Slots 3 to 8 are per instance: a divisor of 1 advances them once per instance instead of
        // once per vertex. Their pointers are not set here, because PointInstances sets them
        // before each draw.
        for (GLuint attribute = 3; attribute <= 8; ++attribute) {
            glEnableVertexAttribArray(attribute);
            glVertexAttribDivisor(attribute, 1);
        }
        glBindVertexArray(0);
        return gpu;
    }

    // Finds the mesh's entry or adds an empty one in its place. The reference is good only until
    // the next insertion or purge, since either can move the entries.
    GpuMesh& Uploaded(const Mesh* mesh) {
        const auto before = [](const std::pair<const Mesh*, GpuMesh>& entry, const Mesh* key) {
            // std::less orders any two pointers consistently, which a plain < does not promise for
            // separate allocations. The binary search depends on that order.
            return std::less<const Mesh*>()(entry.first, key);
        };
        auto at = std::lower_bound(meshes.begin(), meshes.end(), mesh, before);
        if (at == meshes.end() || at->first != mesh) {
            at = meshes.emplace(at, mesh, GpuMesh{});
        }
        return at->second;
    }

    // With the mesh's vertex array bound.
    static void Upload(GpuMesh& gpu, const Mesh& mesh) {
        // The revision is recorded with the contents, so MeshFor uploads again only after the mesh
        // has changed.
        gpu.revision = mesh.revision();
        gpu.indexCount = static_cast<GLsizei>(mesh.indices().size());
        gpu.triangles = mesh.triangleCount();
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.id());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size_bytes()),
                     mesh.vertices().data(), GL_STATIC_DRAW);
        // The element buffer binding belongs to the bound vertex array. With no array bound, or
        // another mesh's, the indices would be attached to the wrong one.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.id());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size_bytes()),
                     mesh.indices().data(), GL_STATIC_DRAW);
    }

    void PurgeFreedMeshes() {
        // Erasing an entry deletes its vertex array and buffers. Render calls this before it
        // draws, when no reference from MeshFor is in use.
        std::erase_if(meshes, [](const auto& entry) { return entry.second.source.expired(); });
    }

    void UploadInstances(const std::vector<InstanceData>& data) {
        // Takes the next buffer in turn, 0, 1, 2 and then 0 again, and makes it the one
        // PointInstances reads. A snapshot takes a turn as well.
        InstanceBuffer& ring = instanceRing[instanceTurn];
        instanceTurn = (instanceTurn + 1) % kInstanceBuffers;
        instances = ring.buffer.id();
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        // Counted as at least one instance, so that the buffer has storage even for an empty
        // frame.
        const size_t bytes = std::max<size_t>(data.size() * sizeof(InstanceData), sizeof(InstanceData));
        if (bytes > ring.capacity) {
            // Grows to at least double, so a slowly growing frame does not reallocate each time.
            // With room for 100 instances, a frame of 120 makes room for 200, and one of 250 makes
            // room for exactly 250.
            ring.capacity = std::max(bytes, ring.capacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ring.capacity), nullptr, GL_DYNAMIC_DRAW);
        }
        if (!data.empty()) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(InstanceData)),
                            data.data());
        }
    }

    // Points the bound VAO's per-instance attributes at a batch's first instance (GLES 3.0 has no base
    // instance, so the offset goes into the pointers).
    void PointInstances(uint32_t firstInstance) const {
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
        const size_t base = static_cast<size_t>(firstInstance) * sizeof(InstanceData);
        // An attribute holds four floats at most, so the model matrix takes slots 3 to 6, one
        // column each and 16 bytes apart. The colour follows in slot 7 and the surface values in
        // slot 8. These slots must match the shaders' instance inputs.
        for (GLuint column = 0; column < 4; ++column) {
            glVertexAttribPointer(
                3 + column, 4, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<void*>(base + offsetof(InstanceData, model) + column * sizeof(glm::vec4)));
        }
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(InstanceData, surface)));
    }

    // The batch's instances of `mesh`: the batch's own, or its stand-in for the shadow map.
    void DrawInstances(const std::shared_ptr<const Mesh>& mesh, const engine::DrawBatch& batch,
                       RenderStats& stats) {
        // A batch with no mesh to draw, or no instances, adds neither a draw call nor triangles.
        if (!mesh || batch.instanceCount == 0) {
            return;
        }
        GpuMesh& gpu = MeshFor(mesh);
        // Bound before PointInstances, which writes its pointers into whichever vertex array is
        // bound.
        glBindVertexArray(gpu.vao.id());
        PointInstances(batch.firstInstance);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.instanceCount));
        ++stats.drawCalls;
        // Triangles as drawn, counted per instance: 50 instances of a 12-triangle mesh add 600.
        // The shadow pass comes through here too, so a caster counts again there.
        stats.triangles += gpu.triangles * static_cast<int>(batch.instanceCount);
    }

    void RenderShadows(const RenderFrame& frame, RenderStats& stats) {
        const LightingSetup& lighting = frame.lighting;
        // Draws depth only, from the light's point of view, using instances that Render has
        // already uploaded.
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer.id());
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(depth.id());
        glUniformMatrix4fv(depthViewProjection, 1, GL_FALSE, glm::value_ptr(lighting.shadowViewProjection));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        // Only the faces turned toward the light can be nearest to it, so the map is the same without the
        // others, and half the triangles go before they are binned. A surface cast from its front face only
        // (a plane, a floor's top) casts so as long as that face looks at the light.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        // Pushes the stored depth slightly away from the light, more on surfaces steep to it, so
        // that a lit surface does not shadow itself through rounding. It is switched off at the
        // end, or the camera passes would have their depths shifted too.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.6f, 4.0f);
        for (uint32_t i = 0; i < lighting.shadowBatchCount; ++i) {
            // The shadow batches are a range of the frame's one batch list, and their instances
            // sit in the same buffer as the rest. Each is drawn with its caster mesh, which can
            // differ from the mesh the camera sees.
            const engine::DrawBatch& batch = frame.batches[lighting.shadowFirstBatch + i];
            DrawInstances(batch.shadowCaster(), batch, stats);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    void DrawSky(const CameraPass& pass, const LightingSetup& lighting, RenderStats& stats) {
        const RenderSettings& s = lighting.settings;
        glUseProgram(sky.id());
        // Inverted once here for the whole sky rather than in the shader.
        const glm::mat4 inverse = glm::inverse(pass.projection * pass.view);
        glUniformMatrix4fv(skyUniforms.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
        SetVec3(skyUniforms.cameraPosition, pass.position);
        SetVec3(skyUniforms.top, glm::vec3(s.skyTop));
        SetVec3(skyUniforms.horizon, glm::vec3(s.skyHorizon));
        SetVec3(skyUniforms.bottom, glm::vec3(s.skyBottom));
        SetVec3(skyUniforms.lightDirection, lighting.direction);
        SetVec3(skyUniforms.lightColor, glm::vec3(lighting.color));
        // On the far plane, after the opaque surfaces: only the pixels they left are shaded.
        glEnable(GL_DEPTH_TEST);
        // The cleared depth is the far plane itself, and the sky lies exactly on it. GL_LESS would
        // reject it everywhere; GL_LEQUAL passes it just where nothing opaque was drawn.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(emptyVao.id());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        // Writing and the usual comparison are put back at once. A depth clear obeys the mask, so
        // leaving it off would stop the next clear from doing anything.
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        ++stats.drawCalls;
    }

    void UseLit(const CameraPass& pass, const LightingSetup& lighting, bool shadows) {
        UseSurfaceProgram(lit.id(), litUniforms, pass, lighting, shadows);
    }

    void UseBillboards(const CameraPass& pass, const LightingSetup& lighting) {
        // Billboards use the same uniforms but are drawn with shadows off.
        UseSurfaceProgram(billboard.id(), billboardUniforms, pass, lighting, false);
    }

    void UseSurfaceProgram(GLuint program, const LitUniforms& u, const CameraPass& pass,
                           const LightingSetup& lighting, bool shadows) {
        const RenderSettings& s = lighting.settings;
        // Uniform calls act on the program in use, so this must come before all of them. They are
        // sent again on each switch, since the camera or the program may have changed.
        glUseProgram(program);
        const glm::mat4 viewProjection = pass.projection * pass.view;
        glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniformMatrix4fv(u.shadowViewProjection, 1, GL_FALSE,
                           glm::value_ptr(lighting.shadowViewProjection));
        SetVec3(u.cameraPosition, pass.position);
        SetVec3(u.lightDirection, lighting.direction);
        // The light and the two ambient colours are converted here, whereas the fog colour below
        // goes to the shader as it is given.
        SetVec3(u.lightColor, ToLinear(lighting.color));
        SetVec3(u.ambientSky, ToLinear(s.ambientSky));
        SetVec3(u.ambientGround, ToLinear(s.ambientGround));
        glUniform1f(u.ambientIntensity, s.ambientIntensity);
        SetVec3(u.fogColor, glm::vec3(s.fogColor));
        // Fog travels in one vector: start, end, and 1 or 0 for on or off. Fog from 20 to 80 is
        // sent as (20, 80, 1).
        glUniform3f(u.fog, s.fogStart, s.fogEnd, s.fog ? 1.0f : 0.0f);
        glUniform1f(u.shadowOn, shadows ? 1.0f : 0.0f);
        // Bound again each time, because edge smoothing and the UI put their own textures on this
        // unit.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowMap.id());
        glUniform1i(u.shadowMap, 0);
    }

    bool EnsureSnapshotTarget(const glm::ivec2& size) {
        if (picturesUnavailable) {
            return false;
        }
        // A target larger than the picture will do, since drawing and copying use only its lower
        // left corner.
        if (snapshotFramebuffer.id() && size.x <= snapshotTargetSize.x && size.y <= snapshotTargetSize.y) {
            return true;
        }
        // Each side grows on its own and never shrinks: after 256 x 128, a request for 128 x 300
        // makes the target 256 x 300.
        snapshotTargetSize = glm::max(size, snapshotTargetSize);
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        const int sampleCount = std::min(4, static_cast<int>(maxSamples));
        snapshotColor = Object::NewRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, snapshotColor.id());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, sampleCount, GL_RGBA8, snapshotTargetSize.x,
                                         snapshotTargetSize.y);
        snapshotDepth = Object::NewRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, snapshotDepth.id());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, sampleCount, GL_DEPTH24_STENCIL8,
                                         snapshotTargetSize.x, snapshotTargetSize.y);
        snapshotFramebuffer = Object::NewFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, snapshotFramebuffer.id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, snapshotColor.id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  snapshotDepth.id());
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Made without an attachment; DrawSnapshot attaches each picture's own texture to it just
        // before copying.
        pictureFramebuffer = Object::NewFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            // Remembered, so that the attempt and the log line happen once and not for each
            // picture asked for.
            picturesUnavailable = true;
            snapshotFramebuffer = Object();
            Log::Write(
                "renderer: no off-screen target for pictures on this device; portraits are drawn flat");
        }
        return complete;
    }

    // Draws a snapshot into a new texture, then puts back what the UI expects bound (the window's frame).
    // No texture where the device has no off-screen target.
    Object DrawSnapshot(const Snapshot& snapshot) {
        // Planned first, since the plan is what gives the picture's size.
        PlanSnapshot(snapshot, snapshotFrame);
        const glm::ivec2 size(snapshotFrame.width, snapshotFrame.height);
        if (!EnsureSnapshotTarget(size)) {
            return Object();
        }
        Object texture = Object::NewTexture();
        glBindTexture(GL_TEXTURE_2D, texture.id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);

        RenderStats ignored;
        // From here `instances` names the snapshot's data. A snapshot must therefore not be drawn
        // between Render's own upload and the draws that depend on it.
        UploadInstances(snapshotFrame.instances);
        glBindFramebuffer(GL_FRAMEBUFFER, snapshotFramebuffer.id());
        // Shadows are off because the shadow map holds the main scene's casters, not this
        // picture's. The counts go to a throwaway, so pictures do not show in the frame's
        // statistics.
        DrawPasses(snapshotFrame, false, ignored);
        glBindVertexArray(0);
        // This binds the framebuffer for both reading and drawing. The read side is then pointed
        // back at the multisampled target, leaving the picture as the destination.
        glBindFramebuffer(GL_FRAMEBUFFER, pictureFramebuffer.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id(), 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, snapshotFramebuffer.id());
        // Resolves the samples into the texture. GL requires equal sizes on both sides of such a
        // copy, so a picture cannot be scaled here.
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        return texture;
    }

    GLuint SnapshotTexture(const std::shared_ptr<const Snapshot>& snapshot) {
        // Draws a snapshot the first time and answers from the cache afterwards. The name returned
        // still belongs to the cache, so the caller must not delete it; 0 means there is no
        // picture.
        if (!snapshot) {
            return 0;
        }
        if (auto found = pictures.find(snapshot.get());
            found != pictures.end() && found->second.source.lock() == snapshot) {
            return found->second.texture.id();
        }
        // New, or a new snapshot where a freed one lived.
        std::erase_if(pictures, [](const auto& entry) { return entry.second.source.expired(); });
        Object texture = DrawSnapshot(*snapshot);
        const GLuint id = texture.id();
        // A failure is not stored.
        if (id) {
            pictures[snapshot.get()] = Picture{snapshot, std::move(texture)};
        }
        return id;
    }

    // Each camera's pass into the bound framebuffer: opaque batches, then the sky where they left the
    // background, then the see-through batches over both.
    void DrawPasses(const RenderFrame& frame, bool shadows, RenderStats& stats) {
        for (const CameraPass& pass : frame.passes) {
            glViewport(pass.viewport.x, pass.viewport.y, pass.viewport.z, pass.viewport.w);
            // The viewport does not limit glClear, but the scissor does. Without it, a camera
            // covering part of the window would clear the others' pictures.
            glEnable(GL_SCISSOR_TEST);
            glScissor(pass.viewport.x, pass.viewport.y, pass.viewport.z, pass.viewport.w);
            switch (pass.clearFlags) {
            case CameraClearFlags::Skybox:
            case CameraClearFlags::Depth:
                // The colour is left alone. With Skybox the sky fills in the background later, and
                // with Depth the earlier pass's picture stays visible behind this one.
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::SolidColor:
                glClearColor(pass.background.r, pass.background.g, pass.background.b, pass.background.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Nothing:
                break;
            }
            const bool sky = pass.clearFlags == CameraClearFlags::Skybox;
            // A pass's batches must come opaque first, then see-through surfaces, then billboards,
            // as these two scans only find where each run ends. With 5, 2 and 3 of them, opaque is
            // 5 and surfaces is 7, so the draws cover 0 to 4, 5 to 6 and 7 to 9. An opaque batch
            // placed late would be drawn blended and without writing depth.
            uint32_t opaque = 0;
            while (opaque < pass.batchCount && !frame.batches[pass.firstBatch + opaque].transparent) {
                ++opaque;
            }
            uint32_t surfaces = opaque;
            while (surfaces < pass.batchCount && !frame.batches[pass.firstBatch + surfaces].billboard) {
                ++surfaces;
            }
            if (opaque > 0) {
                UseLit(pass, frame.lighting, shadows);
                DrawBatches(frame, pass.firstBatch, opaque, false, stats);
            }
            if (sky) {
                DrawSky(pass, frame.lighting, stats);
            }
            if (opaque < surfaces) {
                // Chosen again, because the sky has switched to its own program in between.
                UseLit(pass, frame.lighting, shadows);
                DrawBatches(frame, pass.firstBatch + opaque, surfaces - opaque, true, stats);
            }
            if (surfaces < pass.batchCount) {
                UseBillboards(pass, frame.lighting);
                DrawBatches(frame, pass.firstBatch + surfaces, pass.batchCount - surfaces, true, stats);
            }
            glDisable(GL_SCISSOR_TEST);
        }
    }

    void DrawBatches(const RenderFrame& frame, uint32_t first, uint32_t count, bool blend,
                     RenderStats& stats) {
        // The state is set in full on each call, since the sky, the shadow pass and the UI leave
        // it different.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        // The first batch decides for the whole run, which works because DrawPasses never mixes
        // billboards with other surfaces in one call.
        if (count > 0 && frame.batches[first].billboard) {
            glDisable(GL_CULL_FACE); // turned to the camera already; which way round is the plan's business
        }
        if (blend) {
            glEnable(GL_BLEND);
            // Alpha has factors of its own, so that the target's alpha ends up as coverage: a
            // surface of alpha 0.5 over an empty pixel leaves 0.5, where the colour's factors
            // would leave 0.25.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // See-through surfaces are hidden by opaque ones but do not write depth, so one of
            // them cannot cut out another drawn after it.
            glDepthMask(GL_FALSE);
        }
        for (uint32_t i = 0; i < count; ++i) {
            const engine::DrawBatch& batch = frame.batches[first + i];
            // Drawn by RenderShadows only, and left out of the batch and instance counts here.
            if (batch.shadowOnly) {
                continue;
            }
            DrawInstances(batch.mesh, batch, stats);
            ++stats.batches;
            stats.instances += static_cast<int>(batch.instanceCount);
        }
        // Put back for whatever comes next: a later pass's depth clear would have no effect with
        // the mask off.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // The single-sampled scene, its edges smoothed, into the window's frame.
    void SmoothEdges(RenderStats& stats) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        // The window needs no depth here: one screen-wide draw replaces every pixel, so testing,
        // culling and blending are all off.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glUseProgram(smoothEdges.id());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneColorTexture.id());
        glUniform1i(smoothFrame, 0);
        // The size of one pixel in texture coordinates, for stepping to neighbours: at 800 x 600
        // it is 0.00125 by about 0.00167.
        glUniform2f(smoothTexel, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
        glBindVertexArray(emptyVao.id());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDepthMask(GL_TRUE);
        ++stats.drawCalls;
    }

    void Render(const RenderFrame& frame, RenderStats& stats) {
        // A minimised window can have a side of 0, and storage of that size would leave the
        // framebuffer incomplete, so each side is at least 1.
        EnsureTargets(std::max(frame.width, 1), std::max(frame.height, 1));
        if (++frames % kPurgeEveryFrames == 0) {
            PurgeFreedMeshes();
        }
        // Uploaded once, before the shadow pass, because the shadow and camera draws read the same
        // buffer at different offsets.
        UploadInstances(frame.instances);
        // All three must hold: the device has a shadow map, the frame asks for shadows, and
        // something casts one. Otherwise the map keeps its old contents and the lit shader is told
        // not to use it.
        const bool shadows = shadowReady && frame.lighting.shadows && frame.lighting.shadowBatchCount > 0;
        if (shadows) {
            RenderShadows(frame, stats);
        }

        glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer.id());
        glViewport(0, 0, width, height);
        // The clear below must reach the whole target, and a scissor left on by earlier drawing
        // would confine it. Areas that no camera covers stay black.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawPasses(frame, shadows, stats);
        glBindVertexArray(0);

        if (sceneColorTexture.id()) {
            SmoothEdges(stats);
        } else {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer.id());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer.id());
            // The first copy resolves the samples and the second moves the finished picture to the
            // window. Both keep the size, so nearest filtering changes nothing.
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer.id());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        // The UI draws over the frame next.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }
};

GlDevice::GlDevice(std::unique_ptr<Impl> impl)
    : mImpl(std::move(impl)) {}

// Defined here, where Impl is a complete type, as the unique_ptr needs in order to delete it.
GlDevice::~GlDevice() = default;

std::unique_ptr<GlDevice> GlDevice::Create(std::string& error) {
    // The window's context must be current. On failure the half-built Impl is destroyed, which
    // frees whatever GL objects it had made, and the caller gets null with the reason in `error`.
    auto impl = std::make_unique<Impl>();
    if (!impl->Init(error)) {
        return nullptr;
    }
    Log::Line("renderer: ", impl->renderer);
    return std::unique_ptr<GlDevice>(new GlDevice(std::move(impl)));
}

void GlDevice::Render(const RenderFrame& frame, RenderStats& stats) {
    mImpl->Render(frame, stats);
}

uint64_t GlDevice::SnapshotTexture(const std::shared_ptr<const Snapshot>& snapshot) {
    return mImpl->SnapshotTexture(snapshot);
}

void GlDevice::ReadPixels(std::vector<uint8_t>& rgb, int& width, int& height) const {
    // The size of the last rendered frame, or 0 by 0 before the first one, in which case `rgb`
    // comes back empty.
    width = mImpl->width;
    height = mImpl->height;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Reads the window's back buffer, including anything the UI has drawn over the frame. Call it
    // before the buffers are swapped, since the back buffer's contents are undefined afterwards.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Read with four channels because that is the format OpenGL ES guarantees for such a buffer;
    // the alpha is dropped in the loop below.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows start at the bottom; images start at the top.
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        // Flips the rows: in an image 3 high and 2 wide, output row 0 comes from GL's row 2, at
        // byte 2 x 2 x 4 = 16.
        const uint8_t* from =
            rgba.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
        uint8_t* to = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        for (int x = 0; x < width; ++x) {
            to[x * 3] = from[x * 4];
            to[x * 3 + 1] = from[x * 4 + 1];
            to[x * 3 + 2] = from[x * 4 + 2];
        }
    }
}

bool GlDevice::SaveScreenshot(const std::filesystem::path& path, std::string& error) const {
    std::vector<uint8_t> rgb;
    int width = 0;
    int height = 0;
    ReadPixels(rgb, width, height);
    // ReadPixels reports a size of 0 until a frame has been rendered.
    if (width <= 0 || height <= 0) {
        error = "nothing has been drawn yet";
        return false;
    }
    // The last argument is the length of a row in bytes: three per pixel with no padding, just as
    // ReadPixels packs them.
    if (!stbi_write_png(path.string().c_str(), width, height, 3, rgb.data(), width * 3)) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

void GlDevice::Finish() const {
    // Blocks until the GPU has completed all the commands given so far.
    glFinish();
}

const std::string& GlDevice::rendererName() const {
    // The reference is into the device, so it must not be used after the device is destroyed.
    return mImpl->renderer;
}

} // namespace engine::gl

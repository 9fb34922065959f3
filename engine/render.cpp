// engine/render.cpp: procedural meshes, cameras' projections, particles and the frame plan.
#include "engine/render.h"

#include "engine/math.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
// In metres per second squared; ParticleSystem::Simulate multiplies it by the system's
// gravityModifier and applies it down the y axis.
constexpr float kGravity = 9.81f;

// A vertex on a unit-radius shape: position and normal the same direction.
Vertex Radial(const glm::vec3& direction, float radius, const glm::vec3& offset = glm::vec3(0.0f)) {
    return Vertex{direction * radius + offset, direction, Color(1.0f)};
}

// A triangle thinner than this many times its longest edge has no area worth drawing.
constexpr float kSliver = 1e-5f;

// Corners go around the quad's edge, and the two triangles share the diagonal a to c. They are
// written one straight after the other because Append, when flat, shares vertices only with the
// triangle just before.
void Quad(std::vector<uint32_t>& indices, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    indices.insert(indices.end(), {a, b, c, a, c, d});
}

} // namespace

// Takes 0xRRGGBB and ignores the top eight bits; opacity comes only from alpha. For example
// 0xFFF4E0 gives 255/255, 244/255 and 224/255, about (1.0, 0.957, 0.878).
Color Rgb(uint32_t rgb, float alpha) {
    return Color(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
                 alpha);
}

// --------------------------------------------------------------------------------------------- Screen

void Screen::SetSize(int width, int height) {
    // At least one pixel each way, so that a minimised window cannot bring a zero size into the
    // cameras' aspect ratio or viewport.
    mWidth = std::max(width, 1);
    mHeight = std::max(height, 1);
}

// ----------------------------------------------------------------------------------------------- Mesh

Mesh::Mesh(std::string name, std::vector<Vertex> vertices, std::vector<uint32_t> indices, MeshKind kind)
    : mName(std::move(name))
    , mVertices(std::move(vertices))
    , mIndices(std::move(indices))
    , mKind(kind) {
    // Reads the member, not the parameter, which has been moved from by now.
    FitBounds();
}

// Replaces the contents in place, so holders of this mesh see the new shape. The spans must not
// point into this mesh's own vectors, since assign() may overwrite or free what it is reading.
void Mesh::Assign(std::span<const Vertex> vertices, std::span<const uint32_t> indices) {
    mVertices.assign(vertices.begin(), vertices.end());
    mIndices.assign(indices.begin(), indices.end());
    FitBounds();
    // Raised after the data and bounds are in place, so that a changed number stands for a
    // complete new shape. The constructor does not raise it.
    ++mRevision;
}

// Fits an axis-aligned box around every vertex, whether or not an index uses it. A mesh without
// vertices keeps the default Bounds. Culling, shadow casting and the choice of far mesh all read
// this box, so it has to be refitted whenever mVertices changes.
void Mesh::FitBounds() {
    mBounds = Bounds{};
    if (mVertices.empty()) {
        return;
    }
    // Starts from a real vertex, not from zero, or a mesh lying away from its origin would get a
    // box stretched to reach it.
    mBounds.min = mBounds.max = mVertices.front().position;
    for (const Vertex& v : mVertices) {
        mBounds.min = glm::min(mBounds.min, v.position);
        mBounds.max = glm::max(mBounds.max, v.position);
    }
}

// Scales first, then turns, then moves. With scale (2, 1, 1), a quarter turn about y and position
// (10, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2), and ends at (10, 0, -2).
glm::mat4 Place(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) *
           glm::scale(glm::mat4(1.0f), scale);
}

// Shapes below are written with outward normals; Append decides each triangle's order from them.
void MeshBuilder::Append(std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                         const glm::mat4& place, const Color& color) {
    // The inverse transpose keeps normals at right angles to their surface under uneven scale,
    // where the plain matrix would tilt them. It needs a matrix that can be inverted, so no axis
    // of `place` may be scaled to zero.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(place)));
    // A member used as scratch space, so that a builder adding many shapes reuses one buffer's
    // memory.
    std::vector<Vertex>& placed = mPlaced;
    placed.assign(vertices.begin(), vertices.end());
    for (Vertex& v : placed) {
        v.position = glm::vec3(place * glm::vec4(v.position, 1.0f));
        v.normal = Normalized(normalMatrix * v.normal);
        // Multiplies rather than replaces: the shapes here start out white and take the colour as
        // it is, while AddMesh tints the colours its mesh already has.
        v.color *= color;
    }
    // Flat shading: the previous triangle's corners, by their index in `placed`, and its face's normal.
    // The two halves of a flat quad come one after the other and share two corners and a normal, so they
    // share those vertices too: fewer vertices to transform, the same picture.
    std::array<uint32_t, 3> lastCorners{};
    std::array<uint32_t, 3> lastEmitted{};
    glm::vec3 lastFace(0.0f);
    bool haveLast = false;
    // Triangles are read three indices at a time; one or two left over at the end are ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        // Copies, because the swap and the face normal below must not reach other triangles that
        // use the same placed vertices.
        Vertex a = placed[indices[i]];
        Vertex b = placed[indices[i + 1]];
        Vertex c = placed[indices[i + 2]];
        const glm::vec3 cross = glm::cross(b.position - a.position, c.position - a.position);
        // The slivers where a round shape's rows meet at a pole cover no pixel, but a rasteriser still sets
        // each one up (on a software one, on the thread that feeds it).
        const auto squared = [](const glm::vec3& v) { return glm::dot(v, v); };
        // Squared lengths on purpose. The cross product's length is the longest edge times the
        // height over it, so dividing it by the longest edge squared leaves height over edge, a
        // ratio that does not depend on the shape's size.
        const float longest = std::max({squared(b.position - a.position), squared(c.position - a.position),
                                        squared(c.position - b.position)});
        // With the longest edge 1 the triangle goes when its height is 0.00001 or less. Equality
        // counts, so a triangle shrunk to a single point, 0 <= 0, goes as well.
        if (glm::length(cross) <= kSliver * longest) {
            continue;
        }
        // The summed corner normals tell which side is outside, so callers may list corners in
        // either order and a mirroring `place` still gives front faces. This is why each vertex
        // has to come with an outward normal.
        const bool crossOutward = glm::dot(cross, a.normal + b.normal + c.normal) > 0.0f;
        if (crossOutward) {
            std::swap(b, c); // front faces have cross(b - a, c - a) inward in a left-handed frame
        }
        if (mFlat && glm::length(cross) > 1e-12f) {
            // `cross` was taken before the swap, so its sign is turned by the same flag to make
            // the face normal point outward.
            const glm::vec3 face = Normalized(crossOutward ? cross : -cross);
            a.normal = b.normal = c.normal = face;
        }
        if (mFlat) {
            // Source indices in the order the corners are emitted, with the same swap as b and c
            // above, so that corners[k] always goes with corner[k].
            const std::array<uint32_t, 3> corners = {indices[i],
                                                     crossOutward ? indices[i + 2] : indices[i + 1],
                                                     crossOutward ? indices[i + 1] : indices[i + 2]};
            // A dot product above 0.999999 means the two faces lie within about 0.08 degrees of
            // each other. Faces at a sharper angle need their own vertices, since a vertex holds
            // one normal.
            const bool coplanar = haveLast && glm::dot(a.normal, lastFace) > 1.0f - 1e-6f;
            std::array<uint32_t, 3> emitted{};
            const Vertex* corner[3] = {&a, &b, &c};
            for (size_t k = 0; k < 3; ++k) {
                // Matches by source index, not by position: two source vertices at the same place
                // stay separate. A box face becomes three new vertices for its first triangle and
                // one for its second, so a box takes 24 rather than 36.
                const auto shared = std::find(lastCorners.begin(), lastCorners.end(), corners[k]);
                if (coplanar && shared != lastCorners.end()) {
                    emitted[k] = lastEmitted[static_cast<size_t>(shared - lastCorners.begin())];
                } else {
                    emitted[k] = static_cast<uint32_t>(mVertices.size());
                    mVertices.push_back(*corner[k]);
                }
            }
            mIndices.insert(mIndices.end(), emitted.begin(), emitted.end());
            lastCorners = corners;
            lastEmitted = emitted;
            lastFace = a.normal;
            haveLast = true;
        } else {
            // Shared vertices keep smooth normals; only the order is the triangle's own.
            const auto base = static_cast<uint32_t>(mVertices.size());
            // `base` is the same for each triangle of this call, because in smooth mode mVertices
            // does not grow until the loop is done.
            const uint32_t ia = indices[i];
            const uint32_t ib = crossOutward ? indices[i + 2] : indices[i + 1];
            const uint32_t ic = crossOutward ? indices[i + 1] : indices[i + 2];
            mIndices.insert(mIndices.end(), {base + ia, base + ib, base + ic});
        }
    }
    // Must stay after the loop: the indices above were counted from the size mVertices had before
    // this insert. The whole set goes in, including vertices that only dropped slivers used, to
    // keep the numbering whole.
    if (!mFlat) {
        mVertices.insert(mVertices.end(), placed.begin(), placed.end());
    }
}

// A cube one unit along each edge, centred on the origin before `place`. Each face has four
// vertices of its own, so that its normal is not blended with its neighbours' even in smooth mode.
MeshBuilder& MeshBuilder::AddBox(const glm::mat4& place, const Color& color) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    const std::array<glm::vec3, 6> normals = {kRight, -kRight, kUp, -kUp, kForward, -kForward};
    for (const glm::vec3& n : normals) {
        // Two axes across the face.
        const glm::vec3 u = std::abs(n.y) > 0.5f ? kRight : kUp;
        // At right angles to both, so u and v span the face. Its sign may run either way round
        // from face to face; Append settles the triangle order.
        const glm::vec3 v = glm::cross(n, u);
        const auto base = static_cast<uint32_t>(vertices.size());
        for (const glm::vec2 corner :
             {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
            // The normal plus one step along each axis is a corner of a cube from -1 to 1; halving
            // it brings the edges to length 1.
            vertices.push_back(Vertex{(n + u * corner.x + v * corner.y) * 0.5f, n, Color(1.0f)});
        }
        Quad(indices, base, base + 1, base + 2, base + 3);
    }
    Append(vertices, indices, place, color);
    return *this;
}

// A sphere of diameter 1 made of latitude rows from the top pole to the bottom one. With 8
// segments and 4 rings there are 5 rows of 9 vertices, and of the 64 triangles indexed Append
// drops the 16 that have no area at the poles, which leaves 48.
MeshBuilder& MeshBuilder::AddSphere(const glm::mat4& place, const Color& color, int segments, int rings) {
    // Fewer than three segments enclose no volume, and two rings are the least that put a row
    // between the poles.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    for (int ring = 0; ring <= rings; ++ring) {
        const float polar = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        // Runs one past the end: the last vertex of a row repeats the first, so the quads need no
        // wrap-around at the seam.
        for (int segment = 0; segment <= segments; ++segment) {
            const float azimuth = kTwoPi * static_cast<float>(segment) / static_cast<float>(segments);
            const glm::vec3 d(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                              std::sin(polar) * std::sin(azimuth));
            vertices.push_back(Radial(d, 0.5f));
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    for (uint32_t ring = 0; ring < static_cast<uint32_t>(rings); ++ring) {
        for (uint32_t segment = 0; segment < static_cast<uint32_t>(segments); ++segment) {
            // Vertex a is on the upper row, a + 1 is the next around, and adding `row` steps to
            // the same place on the row below.
            const uint32_t a = ring * row + segment;
            Quad(indices, a, a + 1, a + row + 1, a + row);
        }
    }
    Append(vertices, indices, place, color);
    return *this;
}

// Starts from the 20 faces of an icosahedron and splits each into four per level, pushing the new
// points out to the sphere: 20, 80, 320, 1280, then 5120 faces. Its triangles are far more even in
// size than those of AddSphere, which crowd at the poles.
MeshBuilder& MeshBuilder::AddIcosphere(const glm::mat4& place, const Color& color, int detail) {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<glm::vec3> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                     {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                     {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<uint32_t> faces = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                   4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                                   6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    // On the unit sphere from here on, so a point serves as both direction and normal in Radial.
    for (glm::vec3& p : points) {
        p = glm::normalize(p);
    }
    // Clamped because each level multiplies the faces by four.
    for (int level = 0; level < std::clamp(detail, 0, 4); ++level) {
        // New for each level, as an edge that has been split does not occur again. Through it the
        // two faces on either side of an edge get the same midpoint: the first level adds 30
        // points for 30 edges, going from 12 to 42, and smooth normals carry across.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
        const auto midpoint = [&](uint32_t a, uint32_t b) {
            // Neighbouring faces name the edge from opposite ends; putting the smaller index first
            // gives both the same key.
            const auto key = std::minmax(a, b);
            if (const auto found = midpoints.find(key); found != midpoints.end()) {
                return found->second;
            }
            // The sum points at the middle of the edge, and normalising moves it out to the
            // sphere, so halving it first would change nothing.
            points.push_back(glm::normalize(points[a] + points[b]));
            const auto index = static_cast<uint32_t>(points.size() - 1);
            midpoints.emplace(key, index);
            return index;
        };
        std::vector<uint32_t> finer;
        for (size_t i = 0; i < faces.size(); i += 3) {
            const uint32_t a = faces[i];
            const uint32_t b = faces[i + 1];
            const uint32_t c = faces[i + 2];
            const uint32_t ab = midpoint(a, b);
            const uint32_t bc = midpoint(b, c);
            const uint32_t ca = midpoint(c, a);
            // One triangle at each old corner and one in the middle, joining the three midpoints.
            finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        faces = std::move(finer);
    }
    std::vector<Vertex> vertices;
    vertices.reserve(points.size());
    for (const glm::vec3& p : points) {
        vertices.push_back(Radial(p, 0.5f));
    }
    Append(vertices, faces, place, color);
    return *this;
}

// `height` is measured over the caps. With radius 0.5 and height 2 the straight part is 1 long and
// each cap adds 0.5. A height below twice the radius gives a plain sphere of that radius, so it
// comes out taller than asked.
MeshBuilder& MeshBuilder::AddCapsule(const glm::mat4& place, const Color& color, float radius, float height,
                                     int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 1);
    const float halfStraight = std::max(height * 0.5f - radius, 0.0f);
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    // Latitude rows from the top pole to the bottom one; the equator appears twice, once per cap, and the
    // band between the two copies is the straight part.
    for (int row = 0; row <= 2 * rings + 1; ++row) {
        const bool top = row <= rings;
        // Lower rows count one less, so that the equator is repeated. With rings = 1 the rows 0 to
        // 3 get ring indices 0, 1, 1, 2 and polar angles 0, 90, 90 and 180 degrees.
        const int ringIndex = top ? row : row - 1;
        const float polar = kPi * 0.5f * static_cast<float>(ringIndex) / static_cast<float>(rings);
        // Moves each cap away from the middle by half the straight part. When that is zero the two
        // equators coincide and Append drops the empty band between them.
        const glm::vec3 offset(0.0f, top ? halfStraight : -halfStraight, 0.0f);
        for (int segment = 0; segment <= segments; ++segment) {
            const float azimuth = kTwoPi * static_cast<float>(segment) / static_cast<float>(segments);
            const glm::vec3 d(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                              std::sin(polar) * std::sin(azimuth));
            vertices.push_back(Radial(d, radius, offset));
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    // There are 2 * rings + 2 rows, so one band fewer than that; the middle band is the cylinder's
    // wall.
    for (uint32_t r = 0; r < static_cast<uint32_t>(2 * rings + 1); ++r) {
        for (uint32_t segment = 0; segment < static_cast<uint32_t>(segments); ++segment) {
            const uint32_t a = r * row + segment;
            Quad(indices, a, a + 1, a + row + 1, a + row);
        }
    }
    Append(vertices, indices, place, color);
    return *this;
}

namespace {
// A disc of `segments` around the y axis at height y, facing `up` (+1) or down (-1).
void AddDisc(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices, float radius, float y, float up,
             int segments) {
    // Taken before the push, so that the disc can be added to vertices that are already there and
    // its indices still point at its own.
    const auto center = static_cast<uint32_t>(vertices.size());
    vertices.push_back(Vertex{glm::vec3(0.0f, y, 0.0f), glm::vec3(0.0f, up, 0.0f), Color(1.0f)});
    for (int segment = 0; segment <= segments; ++segment) {
        const float azimuth = kTwoPi * static_cast<float>(segment) / static_cast<float>(segments);
        vertices.push_back(Vertex{glm::vec3(std::cos(azimuth) * radius, y, std::sin(azimuth) * radius),
                                  glm::vec3(0.0f, up, 0.0f), Color(1.0f)});
    }
    for (uint32_t segment = 0; segment < static_cast<uint32_t>(segments); ++segment) {
        // A fan from the centre. The rim has segments + 1 vertices, the last on top of the first,
        // so center + 2 + segment stays within the disc's own vertices.
        indices.insert(indices.end(), {center, center + 1 + segment, center + 2 + segment});
    }
}
} // namespace

// Centred on the origin, from -height/2 to height/2 along y. The wall and the two discs have
// separate rim vertices, because the wall's normals point sideways and the discs' up or down.
MeshBuilder& MeshBuilder::AddCylinder(const glm::mat4& place, const Color& color, float radius, float height,
                                      int segments) {
    segments = std::max(segments, 3);
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    const float half = height * 0.5f;
    for (int segment = 0; segment <= segments; ++segment) {
        const float azimuth = kTwoPi * static_cast<float>(segment) / static_cast<float>(segments);
        const glm::vec3 n(std::cos(azimuth), 0.0f, std::sin(azimuth));
        vertices.push_back(Vertex{n * radius + glm::vec3(0.0f, half, 0.0f), n, Color(1.0f)});
        vertices.push_back(Vertex{n * radius - glm::vec3(0.0f, half, 0.0f), n, Color(1.0f)});
    }
    for (uint32_t segment = 0; segment < static_cast<uint32_t>(segments); ++segment) {
        const uint32_t a = segment * 2;
        // Top vertices have even indices and bottom ones odd, so a and a + 1 are one vertical edge
        // and a + 2 and a + 3 the next.
        Quad(indices, a, a + 2, a + 3, a + 1);
    }
    AddDisc(vertices, indices, radius, half, 1.0f, segments);
    AddDisc(vertices, indices, radius, -half, -1.0f, segments);
    Append(vertices, indices, place, color);
    return *this;
}

// Stands with its base at y = 0 and its tip at y = height, unlike the cylinder and capsule, which
// are centred on the origin.
MeshBuilder& MeshBuilder::AddCone(const glm::mat4& place, const Color& color, float radius, float height,
                                  int segments) {
    segments = std::max(segments, 3);
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    // The upward part of the side's normal. The side runs along (-radius, height), and its dot
    // product with (1, radius / height) is zero, so the two are at right angles. The lower limit
    // on the height keeps the division finite.
    const float slope = radius / std::max(height, 1e-4f);
    for (int segment = 0; segment <= segments; ++segment) {
        const float azimuth = kTwoPi * static_cast<float>(segment) / static_cast<float>(segments);
        // Half a segment further round. The tip has no single normal, so each side triangle gets a
        // tip vertex of its own that faces the way the middle of that triangle does.
        const float mid = kTwoPi * (static_cast<float>(segment) + 0.5f) / static_cast<float>(segments);
        const glm::vec3 around(std::cos(azimuth), 0.0f, std::sin(azimuth));
        const glm::vec3 n = glm::normalize(glm::vec3(around.x, slope, around.z));
        const glm::vec3 apexNormal = glm::normalize(glm::vec3(std::cos(mid), slope, std::sin(mid)));
        vertices.push_back(Vertex{around * radius, n, Color(1.0f)});
        vertices.push_back(Vertex{glm::vec3(0.0f, height, 0.0f), apexNormal, Color(1.0f)});
    }
    for (uint32_t segment = 0; segment < static_cast<uint32_t>(segments); ++segment) {
        const uint32_t a = segment * 2;
        // One triangle per segment: base vertex, the tip vertex of this segment, next base vertex.
        indices.insert(indices.end(), {a, a + 1, a + 2});
    }
    AddDisc(vertices, indices, radius, 0.0f, -1.0f, segments);
    Append(vertices, indices, place, color);
    return *this;
}

// A ring lying flat around the y axis. ringRadius runs to the middle of the tube, so the whole is
// 2 * (ringRadius + tubeRadius) across. Both loops repeat their first vertex at the end to close
// the seams.
MeshBuilder& MeshBuilder::AddTorus(const glm::mat4& place, const Color& color, float ringRadius,
                                   float tubeRadius, int segments, int sides) {
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    for (int segment = 0; segment <= segments; ++segment) {
        const float azimuth = kTwoPi * static_cast<float>(segment) / static_cast<float>(segments);
        const glm::vec3 around(std::cos(azimuth), 0.0f, std::sin(azimuth));
        for (int side = 0; side <= sides; ++side) {
            const float tube = kTwoPi * static_cast<float>(side) / static_cast<float>(sides);
            // The circle of the tube stands in the plane of `around` and up, so angle 0 faces
            // outward from the ring and a quarter turn faces up.
            const glm::vec3 n = around * std::cos(tube) + kUp * std::sin(tube);
            vertices.push_back(Vertex{around * ringRadius + n * tubeRadius, n, Color(1.0f)});
        }
    }
    const auto row = static_cast<uint32_t>(sides + 1);
    for (uint32_t segment = 0; segment < static_cast<uint32_t>(segments); ++segment) {
        for (uint32_t side = 0; side < static_cast<uint32_t>(sides); ++side) {
            const uint32_t a = segment * row + side;
            // Adding `row` steps to the same side on the next circle along the ring, and adding 1
            // steps around the tube.
            Quad(indices, a, a + row, a + row + 1, a + 1);
        }
    }
    Append(vertices, indices, place, color);
    return *this;
}

// A square of edge `size` in the xz plane with a face on its upper side only.
MeshBuilder& MeshBuilder::AddPlane(const glm::mat4& place, const Color& color, float size) {
    const float h = size * 0.5f;
    const std::vector<Vertex> vertices = {{{-h, 0, -h}, kUp, Color(1.0f)},
                                          {{h, 0, -h}, kUp, Color(1.0f)},
                                          {{h, 0, h}, kUp, Color(1.0f)},
                                          {{-h, 0, h}, kUp, Color(1.0f)}};
    const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3};
    Append(vertices, indices, place, color);
    return *this;
}

MeshBuilder& MeshBuilder::AddMesh(const Mesh& mesh, const glm::mat4& place, const Color& color) {
    Append(mesh.vertices(), mesh.indices(), place, color);
    return *this;
}

// Copies the vertices and indices, so the builder can go on adding and build again without
// touching meshes already handed out.
std::shared_ptr<const Mesh> MeshBuilder::Build(std::string name) const {
    return std::make_shared<const Mesh>(std::move(name), mVertices, mIndices);
}

// Empties the shape but leaves the flat setting as it was; the vectors keep their memory for the
// next shape.
void MeshBuilder::Clear() {
    mVertices.clear();
    mIndices.clear();
}

// Builds each shape on its first request and keeps it until the program ends. Handing out the same
// pointer each time matters to PlanCamera, which puts renderers into one batch only when their
// mesh pointers are equal. The cache is filled without a lock, so first requests must not run on
// several threads at once.
std::shared_ptr<const Mesh> Primitive(PrimitiveType type) {
    static std::array<std::shared_ptr<const Mesh>, 10> cache;
    // A reference into the cache: assigning `mesh` in the switch is what stores it. The enum's
    // values have to stay below the array's size.
    auto& mesh = cache[static_cast<size_t>(type)];
    if (mesh) {
        return mesh;
    }
    const glm::mat4 identity(1.0f);
    const Color white(1.0f);
    MeshBuilder builder;
    switch (type) {
    case PrimitiveType::Cube:
        mesh = builder.AddBox(identity, white).Build("Cube");
        break;
    case PrimitiveType::Sphere:
        mesh = builder.AddSphere(identity, white).Build("Sphere");
        break;
    case PrimitiveType::LowPolySphere: {
        // An icosahedron's corners reach 0.85 of its diameter along the axes: grown to span 1 like the
        // other spheres.
        const float golden = (1.0f + std::sqrt(5.0f)) * 0.5f;
        // About 1.902 / 1.618 = 1.176, the inverse of the 0.85 above.
        const float span = std::sqrt(1.0f + golden * golden) / golden;
        mesh = builder.AddIcosphere(glm::scale(identity, glm::vec3(span)), white, 0).Build("LowPolySphere");
        break;
    }
    case PrimitiveType::Capsule:
        mesh = builder.AddCapsule(identity, white).Build("Capsule");
        break;
    case PrimitiveType::Cylinder:
        mesh = builder.AddCylinder(identity, white).Build("Cylinder");
        break;
    case PrimitiveType::Cone:
        mesh = builder.AddCone(identity, white).Build("Cone");
        break;
    case PrimitiveType::Torus:
        mesh = builder.AddTorus(identity, white).Build("Torus");
        break;
    case PrimitiveType::Plane:
        mesh = builder.AddPlane(identity, white).Build("Plane");
        break;
    case PrimitiveType::Quad: {
        const std::vector<Vertex> vertices = {{{-0.5f, -0.5f, 0}, -kForward, white},
                                              {{0.5f, -0.5f, 0}, -kForward, white},
                                              {{0.5f, 0.5f, 0}, -kForward, white},
                                              {{-0.5f, 0.5f, 0}, -kForward, white}};
        MeshBuilder quad;
        const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3};
        // Goes through a builder and not straight into a Mesh, so that Append sets the triangle
        // order from the normals.
        quad.AddMesh(Mesh("Quad", vertices, indices), identity);
        mesh = quad.Build("Quad");
        break;
    }
    case PrimitiveType::Billboard: {
        // Facing the camera, as the plan turns it: its normal points back along the view.
        const std::vector<Vertex> vertices = {{{-0.5f, -0.5f, 0}, -kForward, white},
                                              {{0.5f, -0.5f, 0}, -kForward, white},
                                              {{0.5f, 0.5f, 0}, -kForward, white},
                                              {{-0.5f, 0.5f, 0}, -kForward, white}};
        // Made directly because MeshBuilder::Build passes no kind, and PlanCamera relies on the
        // kind to turn the quad, batch it as see-through and keep it out of the shadows.
        mesh = std::make_shared<const Mesh>("Billboard", vertices, std::vector<uint32_t>{0, 1, 2, 0, 2, 3},
                                            MeshKind::Billboard);
        break;
    }
    }
    return mesh;
}

// ------------------------------------------------------------------------------------------ Renderers

void MeshRenderer::OnEnable() {
    runtime().Get<RenderSystem>().Add(*this);
}

void MeshRenderer::OnDisable() {
    // Find can give null, in which case there is no list left to leave.
    if (auto* system = runtime().Find<RenderSystem>()) {
        system->Remove(*this);
    }
}

void MeshRenderer::Fields(FieldWriter& out) const {
    out.Field("enabled", enabled());
    // A renderer without a mesh publishes an empty string rather than null.
    out.Field("mesh", mesh ? mesh->name() : std::string());
}

// Makes a child object of `parent` that draws one mesh; the position, rotation and scale are
// relative to the parent.
GameObject& AddMeshPart(GameObject& parent, std::string name, std::shared_ptr<const Mesh> mesh,
                        std::shared_ptr<Material> material, const glm::vec3& localPosition,
                        const glm::quat& localRotation, const glm::vec3& localScale) {
    GameObject& part = parent.scene().CreateObject(std::move(name), &parent.transform());
    // PlanCamera tests each renderer's own layer against the camera's mask, so without this copy a
    // part could show in cameras that leave its parent out. The copy is made once; a later change
    // of the parent's layer is not followed here.
    part.SetLayer(parent.layer());
    part.transform().SetLocalPosition(localPosition);
    part.transform().SetLocalRotation(localRotation);
    part.transform().SetLocalScale(localScale);
    auto& renderer = part.AddComponent<MeshRenderer>();
    renderer.mesh = std::move(mesh);
    renderer.material = std::move(material);
    return part;
}

// --------------------------------------------------------------------------------------------- Camera

Camera* Camera::main(const Scene& scene) {
    const auto* system = scene.runtime().Find<RenderSystem>();
    // Null both when there is no render system and when no enabled camera has the tag.
    return system ? system->FindMainCamera() : nullptr;
}

// Turns the camera's rect, given in fractions of the screen, into pixels as x, y, width and
// height. On a 1280 by 720 screen the rect (0.5, 0, 0.5, 1) becomes (640, 0, 640, 720). The size
// is kept to one pixel or more because aspect() and ScreenToWorldPoint divide by it.
glm::vec4 Camera::PixelRect() const {
    const Screen& screen = runtime().Get<Screen>();
    const glm::vec2 size = screen.size();
    return {rect.x * size.x, rect.y * size.y, std::max(rect.z * size.x, 1.0f),
            std::max(rect.w * size.y, 1.0f)};
}

int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(PixelRect().z));
}

int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(PixelRect().w));
}

float Camera::aspect() const {
    const glm::vec4 pixels = PixelRect();
    return pixels.z / pixels.w;
}

// World to view space, left-handed: x right, y up and z growing ahead of the camera. It takes only
// position and directions, so the scale of the camera's object does not stretch the view.
glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    const glm::vec3 position = t.position();
    return glm::lookAtLH(position, position + t.forward(), t.up());
}

// Left-handed, with depth from -1 to 1 (the NO suffix), which the near plane in Frustum counts on.
glm::mat4 Camera::projectionMatrix() const {
    const float fov = glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f));
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    // The far plane is held slightly beyond the near one; equal planes would divide by zero in the
    // depth terms.
    return glm::perspectiveLH_NO(fov, aspect(), nearPlane, std::max(farClipPlane, nearPlane * 1.001f));
}

// The result has x and y from 0 to 1 across the camera's rect and the distance along the view in
// z. Behind the camera z is negative and x and y come out mirrored, so callers should look at z
// before they use the other two.
glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix() * view;
    // Points in the camera's plane have no projection; keep them finite.
    const float w = std::abs(clip.w) < 1e-6f ? (clip.w < 0.0f ? -1e-6f : 1e-6f) : clip.w;
    // Dividing by w gives -1 to 1, and halving and adding 0.5 gives 0 to 1. The z comes from view
    // space, not from clip space, so that it is a plain world distance.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

// Pixels count from the screen's low corner with y upward, and the camera's rect offset is
// included. z is passed through, so the result can go straight into ScreenToWorldPoint.
glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 viewport = WorldToViewportPoint(world);
    const glm::vec4 pixels = PixelRect();
    return {pixels.x + viewport.x * pixels.z, pixels.y + viewport.y * pixels.w, viewport.z};
}

// The reverse of WorldToScreenPoint. screen.z is the depth along the camera's forward axis, not
// the distance from the eye, so points with equal z lie on a plane that faces the camera.
glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const glm::vec4 pixels = PixelRect();
    const glm::vec2 ndc((screen.x - pixels.x) / pixels.z * 2.0f - 1.0f,
                        (screen.y - pixels.y) / pixels.w * 2.0f - 1.0f);
    // Must clamp the field of view just as projectionMatrix does, or the two directions would
    // disagree.
    const float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)) * 0.5f);
    // At depth z the view reaches z * tanHalf up and down from its middle. With a 90 degree field,
    // a 100 by 100 pixel view and the screen point (100, 50, 10), ndc is (1, 0) and the view point
    // is (10, 0, 10).
    const glm::vec3 view(ndc.x * screen.z * tanHalf * aspect(), ndc.y * screen.z * tanHalf, screen.z);
    const Transform& t = transform();
    return t.position() + t.right() * view.x + t.up() * view.y + t.forward() * view.z;
}

// The ray starts on the near plane, not at the eye, so it does not hit what the camera would clip
// away.
CameraRay Camera::ScreenPointToRay(const glm::vec2& screen) const {
    // The lower limit keeps the point apart from the eye; at zero depth there would be no
    // direction to normalise below.
    const glm::vec3 nearPoint = ScreenToWorldPoint(glm::vec3(screen, std::max(nearClipPlane, 1e-4f)));
    return CameraRay{nearPoint, Normalized(nearPoint - transform().position())};
}

void Camera::OnEnable() {
    runtime().Get<RenderSystem>().Add(*this);
}

void Camera::OnDisable() {
    if (auto* system = runtime().Find<RenderSystem>()) {
        system->Remove(*this);
    }
}

void Camera::Fields(FieldWriter& out) const {
    out.Field("enabled", enabled());
    out.Field("fieldOfView", fieldOfView);
    out.Field("depth", depth);
}

// ---------------------------------------------------------------------------------------------- Light

void Light::OnEnable() {
    runtime().Get<RenderSystem>().Add(*this);
}

void Light::OnDisable() {
    if (auto* system = runtime().Find<RenderSystem>()) {
        system->Remove(*this);
    }
}

// ------------------------------------------------------------------------------------- ParticleSystem

void ParticleSystem::Awake() {
    // The same run seed and instance id give the same particles again, while the id keeps two
    // systems in one scene from emitting in step. The arithmetic is unsigned, so overflow simply
    // wraps.
    mRandom.Seed(runtime().random.SeedValue() * 0x9E3779B97F4A7C15ull + InstanceId());
    ReserveParticles();
    if (playOnAwake) {
        Play();
    }
}

void ParticleSystem::ReserveParticles() {
    // A negative limit counts as zero; cast directly, it would turn into an enormous size. If
    // maxParticles is raised later without another reserve, EmitOne makes the vector grow on the
    // heap.
    mParticles.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
}

void ParticleSystem::OnEnable() {
    runtime().Get<RenderSystem>().Add(*this);
}

void ParticleSystem::OnDisable() {
    if (auto* system = runtime().Find<RenderSystem>()) {
        system->Remove(*this);
    }
}

// Does nothing while the system is emitting. One that is stopping starts a fresh cycle and keeps
// the particles still in flight.
void ParticleSystem::Play() {
    if (mPlaying && !mStopping) {
        return;
    }
    mPlaying = true;
    mStopping = false;
    mTime = 0.0f;
    mEmitDebt = 0.0f;
    mNextBurst = 0;
    // Simulate walks the bursts with a single index and halts at the first one not yet due, so
    // they must be in time order.
    std::sort(bursts.begin(), bursts.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
}

// Without `clear`, emission ends but live particles finish their lives, and the system counts as
// playing until Simulate finds none left. With it, both end at once.
void ParticleSystem::Stop(bool clear) {
    if (!mPlaying) {
        return;
    }
    mStopping = true;
    if (clear) {
        mParticles.clear();
        mPlaying = false;
    }
}

// Works on a system that is not playing too, as Simulate moves and ages particles before it looks
// at mPlaying. Whatever exceeds maxParticles is dropped silently.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) {
        EmitOne();
    }
}

void ParticleSystem::EmitOne() {
    if (static_cast<int>(mParticles.size()) >= maxParticles) {
        return;
    }
    glm::vec3 direction;
    // Draws points in a cube until one falls inside the unit ball, since normalising points from
    // the whole cube would favour its corners. Points closer than 0.01 to the centre are refused
    // as too short to normalise well. The ball fills about 52 percent of the cube, so two draws
    // are typical.
    do {
        direction =
            glm::vec3(mRandom.Range(-1.0f, 1.0f), mRandom.Range(-1.0f, 1.0f), mRandom.Range(-1.0f, 1.0f));
    } while (glm::dot(direction, direction) > 1.0f || glm::dot(direction, direction) < 1e-4f);
    direction = glm::normalize(direction);
    if (shape == ParticleShape::Hemisphere) {
        // Folds the lower half up, which keeps the directions evenly spread over the upper half.
        direction.y = std::abs(direction.y);
    } else if (shape == ParticleShape::Cone) {
        // x and z lie within a unit circle, so against a y of 1 the tilt is at most coneAngle. At
        // 45 degrees the factor is 1, and the extreme (1, 1, 0) leans exactly 45 degrees; at 0 all
        // go straight up. The limit of 89 stays clear of the tangent's jump at 90.
        const float spread = std::tan(glm::radians(std::clamp(coneAngle, 0.0f, 89.0f)));
        direction = Normalized(glm::vec3(direction.x * spread, 1.0f, direction.z * spread));
    }
    Particle p;
    p.position = direction * shapeRadius * mRandom.Value();
    p.velocity = direction * mRandom.Range(startSpeed.x, startSpeed.y);
    // Placed once, at birth, so world-space particles stay behind when the emitter moves. The
    // others are kept in local space and take the emitter's transform each time they are drawn.
    if (worldSpace) {
        const Transform& t = transform();
        p.position = t.TransformPoint(p.position);
        p.velocity = t.TransformDirection(p.velocity);
    }
    // Kept above zero because PlanCamera divides the age by it.
    p.lifetime = std::max(mRandom.Range(startLifetime.x, startLifetime.y), 1e-3f);
    p.size = mRandom.Range(startSize.x, startSize.y);
    mParticles.push_back(p);
}

void ParticleSystem::Update() {
    Simulate(runtime().time.deltaTime());
}

// Moves and removes old particles first and emits afterwards, so a new particle is first drawn
// where it was born, at age 0.
void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) {
        return;
    }
    const glm::vec3 gravity(0.0f, -kGravity * gravityModifier, 0.0f);
    // The share of speed kept in this step: a drag of 2 over 0.1 seconds keeps 0.8. Held at zero,
    // or a long frame with strong drag would reverse the velocity.
    const float damping = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : mParticles) {
        p.age += dt;
        // Velocity before position: the step below already uses the new speed.
        p.velocity = (p.velocity + gravity * dt) * damping;
        p.position += p.velocity * dt;
    }
    std::erase_if(mParticles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!mPlaying) {
        return;
    }
    if (mStopping) {
        // Stays playing until the last particle is gone, so what is on screen and isPlaying agree.
        mPlaying = !mParticles.empty();
        return;
    }
    // A zero duration would make every step below zero long, and the loop would not end.
    const float cycle = std::max(duration, 1e-3f);
    float remaining = dt;
    // Cuts a long frame at the ends of the cycle so that no burst is skipped. With a duration of
    // 1, a time of 0.9 and a frame of 0.3, it runs a step of 0.1, starts over, then runs one of
    // 0.2.
    while (remaining > 0.0f && !mStopping) {
        const float step = std::min(remaining, cycle - mTime);
        // Fractions of a particle carry over between frames. At 50 a second and steps of 0.01 the
        // debt grows by 0.5, so one particle comes out every second step instead of none.
        mEmitDebt += rateOverTime * step;
        while (mEmitDebt >= 1.0f) {
            EmitOne();
            mEmitDebt -= 1.0f;
        }
        mTime += step;
        remaining -= step;
        // Emits each burst once per cycle, several in one step if they are due. A burst timed
        // beyond the cycle's length is not reached, because the index goes back to 0 first.
        while (mNextBurst < bursts.size() && bursts[mNextBurst].time <= mTime) {
            Emit(bursts[mNextBurst++].count);
        }
        if (mTime >= cycle) {
            if (loop) {
                mTime = 0.0f;
                mNextBurst = 0;
            } else {
                // Also ends the while loop, so the rest of this frame emits nothing; later calls
                // take the mStopping branch above.
                mStopping = true;
            }
        }
    }
}

void ParticleSystem::Fields(FieldWriter& out) const {
    out.Field("isPlaying", mPlaying);
    out.Field("particleCount", particleCount());
}

namespace {

// A view's six clip planes, for leaving out what lies wholly outside it. Planes face inward; a point p is
// inside when dot(plane.xyz, p) + plane.w >= 0 for all six.
class Frustum {
public:
    explicit Frustum(const glm::mat4& viewProjection) {
        const glm::mat4 m = glm::transpose(viewProjection); // rows of the matrix as columns
        // A point is in view when -w <= x <= w in clip space, and likewise for y and z. With the
        // rows in m, w + x >= 0 reads dot(m[3] + m[0], p) >= 0, which is the left plane; the
        // others follow. m[3] + m[2] is the near plane only because depth runs from -1.
        mPlanes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
        for (glm::vec4& plane : mPlanes) {
            // Brings the normal to length 1, so that MaySee's dot product is a distance in world
            // units that can be compared with a radius.
            plane /= std::max(glm::length(glm::vec3(plane)), 1e-12f);
        }
    }

    // False only when the sphere is wholly behind one plane. A sphere near a corner of the view
    // can pass while lying outside, which costs a needless draw but never loses a visible object.
    bool MaySee(const glm::vec3& center, float radius) const {
        for (const glm::vec4& plane : mPlanes) {
            if (glm::dot(glm::vec3(plane), center) + plane.w < -radius) {
                return false;
            }
        }
        return true;
    }

    // A mesh's bounds placed by `model`, taken as the sphere around its box.
    bool MaySee(const Bounds& bounds, const glm::mat4& model) const {
        // The largest of the three axis scales, so the sphere still holds the mesh under uneven
        // scale. A 2 by 2 by 2 box at scale 3 gets a radius of 1.732 * 3, about 5.2.
        const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                      glm::length(glm::vec3(model[2]))});
        return MaySee(glm::vec3(model * glm::vec4(bounds.center(), 1.0f)),
                      glm::length(bounds.size()) * 0.5f * scale);
    }

private:
    std::array<glm::vec4, 6> mPlanes;
};

// The camera's axes in the world, which billboards lie across.
struct ViewAxes {
    glm::vec3 right;
    glm::vec3 up;
    glm::vec3 forward;
};

// A billboard's instance matrix: its quad in the view plane at `center`, `width` across and, along `along`
// (unit length) as the camera sees it, `stretch` times as long; z toward the camera. Foreshortened: what
// flies straight at the camera stays round.
glm::mat4 FacingCamera(const ViewAxes& view, const glm::vec3& center, float width, const glm::vec3& along,
                       float stretch) {
    glm::vec3 x = view.right;
    glm::vec3 y = view.up;
    float length = width;
    if (stretch != 1.0f) {
        // Takes out the part that runs along the view. What is left is as long as the sine of the
        // angle between the two: 1 seen from the side, 0 seen head-on.
        const glm::vec3 across = along - view.forward * glm::dot(along, view.forward);
        const float seen = glm::length(across);
        // Head-on there is no direction to lay the quad along, so it keeps the camera's up axis
        // and plain width.
        if (seen > 1e-4f) {
            y = across / seen;
            x = glm::cross(y, view.forward);
            // With a stretch of 3 and half of the direction visible the quad is 1 + 2 * 0.5 = 2
            // widths long.
            length = width * std::max(1.0f + (stretch - 1.0f) * seen, 0.0f);
        }
    }
    return glm::mat4(glm::vec4(x * width, 0.0f), glm::vec4(y * length, 0.0f),
                     glm::vec4(-view.forward * width, 0.0f), glm::vec4(center, 1.0f));
}

float LargestScale(const glm::mat4& model) {
    return std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                     glm::length(glm::vec3(model[2]))});
}

} // namespace

// ------------------------------------------------------------------------------------- RenderSystem

RenderSystem::RenderSystem(SceneRuntime& runtime)
    : mRuntime(runtime) {
    runtime.AddHooks(*this, kDrawOrder);
}

RenderSystem::~RenderSystem() {
    // Takes the hooks back, so that the runtime does not call into a destroyed system.
    mRuntime.RemoveHooks(*this);
}

// The item remembers its own index, which is what lets Delist find it without a search. It has
// room for one index only, so an item must not be enlisted twice.
template <class T>
void RenderSystem::Enlist(std::vector<T*>& items, T& item) {
    item.mSlot = items.size();
    items.push_back(&item);
}

// O(1): the last item takes the leaving one's slot.
template <class T>
void RenderSystem::Delist(std::vector<T*>& items, T& item) {
    const size_t slot = item.mSlot;
    // An item that is not in the list, or has left already, is ignored; its old slot may by now
    // belong to another.
    if (slot >= items.size() || items[slot] != &item) {
        return;
    }
    items[slot] = items.back();
    // The moved item has to learn its new place before the pop. When the leaving item is itself
    // the last, both lines write what was there. Removal thus shuffles the list, which is why
    // cameras and lights are chosen by instance id and not by position.
    items[slot]->mSlot = slot;
    items.pop_back();
}

// Plans a frame with one mesh, one camera and fixed lighting from the snapshot alone, without a
// scene. What `out` held before is dropped, but its vectors keep their memory.
void PlanSnapshot(const Snapshot& snapshot, RenderFrame& out) {
    const glm::ivec2 size = glm::max(snapshot.size, glm::ivec2(1));
    out.width = size.x;
    out.height = size.y;
    out.passes.clear();
    out.batches.clear();
    out.instances.clear();
    const glm::vec3 look = snapshot.target - snapshot.eye;
    // Within about 2.6 degrees of straight up or down, the y axis is too close to the view
    // direction to serve as up, so z takes its place.
    const glm::vec3 up = std::abs(glm::dot(Normalized(look), glm::vec3(0, 1, 0))) > 0.999f
                             ? glm::vec3(0, 0, 1)
                             : glm::vec3(0, 1, 0);
    CameraPass pass;
    pass.view = glm::lookAtLH(snapshot.eye, snapshot.target, up);
    const float distance = std::max(glm::length(look), 1e-3f);
    // The clip planes scale with the distance to the target, so small and large models alike fit
    // in the depth range: at a distance of 10 they are at 0.5 and 200.
    pass.projection = glm::perspectiveLH_NO(glm::radians(std::clamp(snapshot.fieldOfView, 1.0f, 179.0f)),
                                            static_cast<float>(size.x) / static_cast<float>(size.y),
                                            distance * 0.05f, distance * 20.0f);
    pass.position = snapshot.eye;
    pass.viewport = {0, 0, size.x, size.y};
    pass.clearFlags = CameraClearFlags::SolidColor;
    pass.background = snapshot.background;
    // Without a mesh the pass keeps no batches and still clears to the background.
    if (snapshot.mesh && !snapshot.mesh->indices().empty()) {
        const Material& m = snapshot.look;
        out.instances.push_back({snapshot.model, m.color, glm::vec4(m.emission, m.smoothness, m.rim, 0.0f)});
        out.batches.push_back({snapshot.mesh, nullptr, 0, 1, m.transparent()});
        pass.batchCount = 1;
    }
    out.passes.push_back(pass);
    LightingSetup& lighting = out.lighting;
    lighting = LightingSetup{};
    lighting.settings = snapshot.settings;
    lighting.direction = Normalized(snapshot.lightDirection);
    lighting.color = Rgb(0xFFF4E0);
    lighting.shadows = false;
}

void RenderSystem::SetDevice(std::unique_ptr<GraphicsDevice> device) {
    mDevice = std::move(device);
    // A null device means running headless: Draw then resets the stats and plans nothing.
    if (!mDevice) {
        return;
    }
    // Room for a full lobby's frame from the start, so that drawing does not take memory from the heap
    // each time a frame outgrows the ones before it (the first burst of water, the first particles).
    // Headless nothing is planned, and nothing is reserved.
    constexpr size_t kPasses = 4;
    constexpr size_t kBatches = 128;
    constexpr size_t kInstances = 4096;
    mFrame.passes.reserve(kPasses);
    mFrame.batches.reserve(kBatches);
    mFrame.instances.reserve(kInstances);
    mSortedCameras.reserve(kPasses);
    mScratch.reserve(kInstances);
    mBatchCounts.reserve(kBatches);
    mBatchRemap.reserve(kBatches);
    mBatchOrder.reserve(kBatches);
    mBatchSpan.reserve(kBatches);
    mBatchScratch.reserve(kBatches);
}

void RenderSystem::Add(MeshRenderer& renderer) {
    Enlist(mRenderers, renderer);
}
void RenderSystem::Remove(MeshRenderer& renderer) {
    Delist(mRenderers, renderer);
}
void RenderSystem::Add(Camera& camera) {
    Enlist(mCameras, camera);
}
void RenderSystem::Remove(Camera& camera) {
    Delist(mCameras, camera);
}
void RenderSystem::Add(Light& light) {
    Enlist(mLights, light);
}
void RenderSystem::Remove(Light& light) {
    Delist(mLights, light);
}
void RenderSystem::Add(ParticleSystem& particles) {
    Enlist(mParticleSystems, particles);
}
void RenderSystem::Remove(ParticleSystem& particles) {
    Delist(mParticleSystems, particles);
}

// Counts towards both the UI figure and the total. Draw starts the stats from zero, so these calls
// must be added after it in each frame.
void RenderSystem::AddUiDrawCalls(int calls) {
    mStats.uiDrawCalls += calls;
    mStats.drawCalls += calls;
}

Camera* RenderSystem::FindMainCamera() const {
    Camera* best = nullptr;
    for (Camera* camera : mCameras) {
        // Of several tagged cameras the one with the lowest instance id wins, whatever order the
        // list is in.
        if (camera->gameObject().CompareTag("MainCamera") &&
            (!best || camera->InstanceId() < best->InstanceId())) {
            best = camera;
        }
    }
    return best;
}

void RenderSystem::Draw() {
    mStats = RenderStats{};
    if (!mDevice) {
        return;
    }
    BuildFrame(mFrame);
    mDevice->Render(mFrame, mStats);
}

// The order matters: lighting first, because PlanCamera sweeps casters along the light's
// direction; then the cameras; and shadows last, because they are fitted around the main camera's
// finished batches. Although const, it works in shared scratch members, so two calls must not
// overlap.
void RenderSystem::BuildFrame(RenderFrame& out) const {
    const Screen& screen = mRuntime.Get<Screen>();
    out.width = screen.width();
    out.height = screen.height();
    out.passes.clear();
    out.batches.clear();
    out.instances.clear();

    LightingSetup& lighting = out.lighting;
    lighting.settings = settings;
    // Used when the scene has no light: slanting down from above.
    lighting.direction = glm::normalize(glm::vec3(0.35f, -0.8f, 0.45f));
    lighting.color = Rgb(0xFFF4E0);
    const Light* sun = nullptr;
    for (const Light* light : mLights) {
        // One directional light is used, the one with the lowest instance id; the others have no
        // effect on the frame.
        if (!sun || light->InstanceId() < sun->InstanceId()) {
            sun = light;
        }
    }
    if (sun) {
        lighting.direction = Normalized(sun->transform().forward());
        lighting.color = sun->color * sun->intensity;
        // The intensity was multiplied into the alpha as well, so it is put back to 1.
        lighting.color.a = 1.0f;
    }

    mSortedCameras.assign(mCameras.begin(), mCameras.end());
    // Lower depth is planned first, so cameras with a higher depth draw over it. The instance id
    // settles ties, which keeps the order the same from frame to frame.
    std::sort(mSortedCameras.begin(), mSortedCameras.end(), [](const Camera* a, const Camera* b) {
        return a->depth != b->depth ? a->depth < b->depth : a->InstanceId() < b->InstanceId();
    });
    const Camera* mainCamera = FindMainCamera();
    size_t mainPass = SIZE_MAX;
    for (const Camera* camera : mSortedCameras) {
        if (camera == mainCamera) {
            // An index and not a pointer, since adding passes may move them in memory. It stays at
            // SIZE_MAX when there is no main camera, and PlanShadows then stops early.
            mainPass = out.passes.size();
        }
        PlanCamera(*camera, camera == mainCamera, out);
    }
    PlanShadows(mainCamera, mainPass, out);
}

// Goes through all renderers and particles once, noting each visible instance with its batch in
// mScratch; then sorts the batches and lays the instances out batch by batch, so each batch is one
// unbroken range. Batches and instances are added behind those of earlier cameras.
void RenderSystem::PlanCamera(const Camera& camera, bool main, RenderFrame& out) const {
    CameraPass pass;
    pass.view = camera.worldToCameraMatrix();
    pass.projection = camera.projectionMatrix();
    pass.position = camera.transform().position();
    const glm::vec4 pixels = camera.PixelRect();
    pass.viewport = glm::ivec4(std::lround(pixels.x), std::lround(pixels.y), std::lround(pixels.z),
                               std::lround(pixels.w));
    pass.clearFlags = camera.clearFlags;
    pass.background = camera.backgroundColor;
    pass.firstBatch = static_cast<uint32_t>(out.batches.size());

    const size_t firstBatch = out.batches.size();
    mScratch.clear();
    mBatchSpan.clear();
    size_t lastBatch = SIZE_MAX;
    const auto batchFor = [&](const std::shared_ptr<const Mesh>& mesh,
                              const std::shared_ptr<const Mesh>& stand, bool transparent, bool casts,
                              bool shadowOnly) {
        // A billboard is always see-through at its rim, and never casts.
        const bool billboard = mesh->billboard();
        transparent = transparent || billboard;
        casts = casts && !billboard;
        const auto matches = [&](const DrawBatch& batch) {
            return batch.mesh == mesh && batch.shadowMesh == stand && batch.transparent == transparent &&
                   batch.castsShadows == casts && batch.shadowOnly == shadowOnly;
        };
        // Renderers in a row often use the same mesh, so the last answer is tried before the
        // linear search.
        if (lastBatch != SIZE_MAX && matches(out.batches[lastBatch])) {
            return lastBatch;
        }
        for (size_t i = firstBatch; i < out.batches.size(); ++i) {
            if (matches(out.batches[i])) {
                return lastBatch = i;
            }
        }
        out.batches.push_back(DrawBatch{mesh, stand, 0, 0, transparent, billboard, casts, shadowOnly});
        // Grows in step with out.batches: entry i belongs to batch firstBatch + i.
        mBatchSpan.push_back(0.0f);
        return lastBatch = out.batches.size() - 1;
    };
    const Frustum view(pass.projection * pass.view);
    // A caster out of view matters only to the main camera's shadow map, and only if its shadow can reach
    // into the view: its sphere swept along the light for shadowReach must touch the view.
    const bool shadowsHere = main && settings.shadows;
    // Half the reach, because one larger sphere stands in for the whole sweep. For a shadowReach
    // of 10 the centre moves 5 along the light and the radius grows by 5, which covers everything
    // from the caster to 10 beyond it.
    const float reach = std::max(settings.shadowReach, 0.0f) * 0.5f;
    const glm::vec3 sweep = out.lighting.direction * reach;
    const auto mayShadowView = [&](const Bounds& bounds, const glm::mat4& model) {
        const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                      glm::length(glm::vec3(model[2]))});
        const glm::vec3 at = glm::vec3(model * glm::vec4(bounds.center(), 1.0f));
        return shadowsHere && view.MaySee(at + sweep, glm::length(bounds.size()) * 0.5f * scale + reach);
    };

    const Transform& eye = camera.transform();
    const ViewAxes axes{eye.right(), eye.up(), eye.forward()};
    const glm::vec3 eyePosition = eye.position();
    // How much of the view's height a mesh's bounds take up at their distance along the view.
    const float focal = pass.projection[1][1] * 0.5f;
    const auto screenHeight = [&](const Bounds& bounds, const glm::mat4& model) {
        const glm::vec3 center = glm::vec3(model * glm::vec4(bounds.center(), 1.0f));
        // Held above zero for meshes beside or behind the eye; these come out huge and so keep
        // their full mesh.
        const float depth = std::max(glm::dot(center - eyePosition, axes.forward), 1e-3f);
        // With a 90 degree field focal is 0.5, so a mesh 2 across at depth 10 gives 2 * 0.5 / 10 =
        // 0.1, a tenth of the view's height.
        return glm::length(bounds.size()) * LargestScale(model) * focal / depth;
    };
    const std::shared_ptr<const Mesh> noStandIn;
    for (const MeshRenderer* renderer : mRenderers) {
        // Unfinished renderers, without a mesh, a material or triangles, are skipped quietly. The
        // & 31 keeps the shift within the mask's 32 bits.
        if (!renderer->mesh || !renderer->material || renderer->mesh->indices().empty() ||
            !(camera.cullingMask & (1u << (renderer->gameObject().layer() & 31)))) {
            continue;
        }
        const Material& material = *renderer->material;
        const glm::mat4 model = renderer->transform().localToWorldMatrix();
        // Of a billboard's transform only the position, the largest scale and the z axis count;
        // the z axis is the direction it is stretched along.
        if (renderer->mesh->billboard()) {
            const float width = LargestScale(model);
            const glm::vec3 center(model[3]);
            if (!view.MaySee(center, 0.5f * width * std::max(renderer->stretch, 1.0f))) {
                continue;
            }
            const size_t batch = batchFor(renderer->mesh, noStandIn, true, false, false);
            mScratch.emplace_back(
                static_cast<uint32_t>(batch),
                InstanceData{
                    FacingCamera(axes, center, width, Normalized(glm::vec3(model[2])), renderer->stretch),
                    material.color, glm::vec4(material.emission, material.smoothness, material.rim, 0.0f)});
            continue;
        }
        const bool transparent = material.transparent();
        const bool casts = !transparent && renderer->castShadows && CastsShadow(*renderer->mesh, model);
        const bool seen = view.MaySee(renderer->mesh->bounds(), model);
        // A caster out of view stays if its shadow may show. It then goes into a batch marked
        // shadowOnly, the last argument of batchFor below, apart from the visible instances of the
        // same mesh.
        if (!seen && !(casts && mayShadowView(renderer->mesh->bounds(), model))) {
            continue;
        }
        // A stand-in matters only to casters; leaving it off the others keeps them batched together.
        const std::shared_ptr<const Mesh>& stand = casts ? renderer->shadowMesh : noStandIn;
        // Measured on the full mesh even when the far one is drawn, so the choice does not flip
        // back and forth through a difference in their bounds.
        const bool far = renderer->farMesh && !renderer->farMesh->indices().empty() &&
                         screenHeight(renderer->mesh->bounds(), model) < renderer->farScreenHeight;
        const size_t batch =
            batchFor(far ? renderer->farMesh : renderer->mesh, stand, transparent, casts, !seen);
        float& span = mBatchSpan[batch - firstBatch];
        // The batch's largest instance sets its span, so one big copy moves the whole batch back
        // in the drawing order.
        span = std::max(span, glm::length(renderer->mesh->bounds().size()) * LargestScale(model));
        mScratch.emplace_back(
            static_cast<uint32_t>(batch),
            InstanceData{model, material.color,
                         glm::vec4(material.emission, material.smoothness, material.rim, 0.0f)});
    }
    const std::shared_ptr<const Mesh> particleMesh = Primitive(PrimitiveType::Billboard);
    for (const ParticleSystem* system : mParticleSystems) {
        if (system->mParticles.empty() ||
            !(camera.cullingMask & (1u << (system->gameObject().layer() & 31)))) {
            continue;
        }
        const bool transparent = system->startColor.a < 0.999f || system->endColor.a < 0.999f;
        // The mesh is the same for all systems and batchFor marks billboards see-through, so all
        // particles of a camera end up in one batch. It is opened before any particle is tested
        // against the view, so it can finish with no instances.
        const size_t batch = batchFor(particleMesh, nullptr, transparent, false, false);
        // World-space particles were placed when they were emitted; applying the transform again
        // would move them twice.
        const glm::mat4 local =
            system->worldSpace ? glm::mat4(1.0f) : system->transform().localToWorldMatrix();
        for (const ParticleSystem::Particle& p : system->mParticles) {
            const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            // endSize is a factor on the particle's own size: a size of 2 with endSize 0.5 has
            // shrunk to 1.5 halfway through its life. The emitter's scale moves the positions but
            // not this size.
            const float size = p.size * glm::mix(1.0f, system->endSize, t);
            const glm::vec3 position = glm::vec3(local * glm::vec4(p.position, 1.0f));
            if (!view.MaySee(position, size * 0.5f)) {
                continue;
            }
            mScratch.emplace_back(static_cast<uint32_t>(batch),
                                  InstanceData{FacingCamera(axes, position, size, kUp, 1.0f),
                                               glm::mix(system->startColor, system->endColor, t),
                                               glm::vec4(system->emission, 0.1f, 0.0f, 0.0f)});
        }
    }

    // Opaque batches that cast first, then the other opaque ones, then see-through ones, then billboards;
    // instances batch by batch. Within each opaque group the batches whose instances are smallest come
    // first: in an arena the small things stand on the big ones (fighters on the floor, the floor over the
    // sea), so drawn first they hide what lies under them before it is shaded, and a software rasteriser
    // skips the hidden pixels. The other groups keep the order first seen.
    const size_t batchCount = out.batches.size() - firstBatch;
    mBatchRemap.resize(batchCount);
    mBatchOrder.resize(batchCount);
    const auto group = [](const DrawBatch& batch) {
        // PlanShadows counts the casting batches from the front of the pass, so groups 0 and 1,
        // the visible casters and those drawn only for their shadow, have to come before all
        // others.
        return batch.billboard      ? 4
               : batch.transparent  ? 3
               : batch.castsShadows ? (batch.shadowOnly ? 1 : 0)
                                    : 2;
    };
    for (size_t i = 0; i < batchCount; ++i) {
        mBatchOrder[i] = static_cast<uint32_t>(i);
    }
    // std::sort, not std::stable_sort, which would take a buffer from the heap every frame; the index
    // breaks ties.
    std::sort(mBatchOrder.begin(), mBatchOrder.end(), [&](uint32_t a, uint32_t b) {
        const int groupA = group(out.batches[firstBatch + a]);
        const int groupB = group(out.batches[firstBatch + b]);
        if (groupA != groupB) {
            return groupA < groupB;
        }
        if (groupA <= 2 && mBatchSpan[a] != mBatchSpan[b]) {
            return mBatchSpan[a] < mBatchSpan[b];
        }
        return a < b;
    });
    // Turns the order around: mBatchOrder says which old batch stands at a place, mBatchRemap
    // where an old batch went. The order 2, 0, 1 gives remap[2] = 0, remap[0] = 1 and remap[1] =
    // 2. The entries of mScratch still hold old indices and need it.
    for (size_t i = 0; i < batchCount; ++i) {
        mBatchRemap[mBatchOrder[i]] = static_cast<uint32_t>(i);
    }
    // Reorder through a reused buffer (std::stable_partition would allocate one every frame).
    mBatchScratch.resize(batchCount);
    for (size_t i = 0; i < batchCount; ++i) {
        mBatchScratch[mBatchRemap[i]] = std::move(out.batches[firstBatch + i]);
    }
    for (size_t i = 0; i < batchCount; ++i) {
        out.batches[firstBatch + i] = std::move(mBatchScratch[i]);
    }
    // A counting sort of the instances: count per batch, turn the counts into start positions,
    // then drop each instance into its place. Within a batch they keep the order in which they
    // were found.
    mBatchCounts.assign(batchCount, 0);
    for (const auto& entry : mScratch) {
        ++mBatchCounts[mBatchRemap[entry.first - firstBatch]];
    }
    // Starts after the instances of the cameras planned before; with 10 there and batches of 3 and
    // 2, the batches begin at 10 and 13.
    auto cursor = static_cast<uint32_t>(out.instances.size());
    for (size_t i = 0; i < batchCount; ++i) {
        DrawBatch& batch = out.batches[firstBatch + i];
        batch.firstInstance = cursor;
        batch.instanceCount = mBatchCounts[i];
        mBatchCounts[i] = cursor; // from here on: where the batch's next instance goes
        cursor += batch.instanceCount;
    }
    out.instances.resize(cursor);
    for (const auto& [batch, instance] : mScratch) {
        out.instances[mBatchCounts[mBatchRemap[batch - firstBatch]]++] = instance;
    }
    pass.batchCount = static_cast<uint32_t>(batchCount);
    out.passes.push_back(pass);
}

// Compares the longest side of the mesh's box, at its largest scale, with the smallest size worth
// a shadow. A box 0.2 long at scale 2 counts as 0.4.
bool RenderSystem::CastsShadow(const Mesh& mesh, const glm::mat4& model) const {
    const glm::vec3 size = mesh.bounds().size();
    const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2]))});
    return std::max({size.x, size.y, size.z}) * scale >= settings.shadowCasterMinSize;
}

void RenderSystem::PlanShadows(const Camera* mainCamera, size_t mainPass, RenderFrame& out) const {
    LightingSetup& lighting = out.lighting;
    // Off until the checks pass, so each early return leaves a frame without shadows.
    lighting.shadows = false;
    if (!settings.shadows || !mainCamera || mainPass >= out.passes.size()) {
        return;
    }
    const CameraPass& pass = out.passes[mainPass];
    uint32_t casting = 0;
    // Relies on PlanCamera having put the casting batches first; the run ends at the first that
    // does not cast.
    while (casting < pass.batchCount && out.batches[pass.firstBatch + casting].castsShadows) {
        ++casting;
    }
    lighting.shadows = true;
    lighting.shadowFirstBatch = pass.firstBatch;
    lighting.shadowBatchCount = casting;

    // The region shadows may fall in: a box around where the main camera looks (its view ray meets the
    // ground, or half the shadow distance ahead).
    const float radius = std::max(settings.shadowDistance, 1.0f) * 0.5f;
    const Transform& view = mainCamera->transform();
    const glm::vec3 eye = view.position();
    const glm::vec3 forward = view.forward();
    float ahead = radius;
    if (forward.y < -0.05f) {
        // Solves eye.y + forward.y * t = 0 for the ground at y = 0: from a height of 10 with
        // forward.y at -0.5 that is 20 ahead. The limits keep the centre in front of the camera
        // and within the shadow distance. Views that are nearly level or upward keep the default,
        // as they meet the ground far off or not at all.
        ahead = std::clamp(-eye.y / forward.y, 0.0f, radius * 2.0f);
    }
    const glm::vec3 center = eye + forward * ahead;
    // A light shining straight down is parallel to the up axis, and lookAt needs one that is not.
    const glm::vec3 up = std::abs(lighting.direction.y) > 0.99f ? kForward : kUp;
    // Looks from the origin, so it only turns and does not move with the camera; the snapping to
    // texels below depends on this fixed grid. Along its z axis distance grows the way the light
    // travels.
    const glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.0f), lighting.direction, up);
    const glm::vec3 c = glm::vec3(lightView * glm::vec4(center, 1.0f));

    // The map covers only what casts within that region, seen from the light, so that its texels are
    // spent on the arena and not on empty sky around it.
    glm::vec3 low(std::numeric_limits<float>::max());
    glm::vec3 high(std::numeric_limits<float>::lowest());
    for (uint32_t b = 0; b < casting; ++b) {
        const DrawBatch& batch = out.batches[pass.firstBatch + b];
        const Bounds& bounds = batch.shadowCaster()->bounds();
        const glm::vec4 middle(bounds.center(), 1.0f);
        const glm::vec3 halfSize = bounds.size() * 0.5f;
        for (uint32_t i = 0; i < batch.instanceCount; ++i) {
            // The mesh's box in light space is a box around its turned and scaled half-size.
            const glm::mat4 toLight = lightView * out.instances[batch.firstInstance + i].model;
            const glm::vec3 at = glm::vec3(toLight * middle);
            const glm::mat3 turn(toLight);
            // Each axis of the box adds its absolute share, which gives the box's extent in light
            // space without placing eight corners. A half-size of 1 turned by 45 degrees in the
            // light's plane reaches 0.707 + 0.707 = 1.414.
            const glm::vec3 reach = glm::abs(turn[0]) * halfSize.x + glm::abs(turn[1]) * halfSize.y +
                                    glm::abs(turn[2]) * halfSize.z;
            low = glm::min(low, at - reach);
            high = glm::max(high, at + reach);
        }
    }
    const glm::vec2 regionLow = glm::vec2(c) - glm::vec2(radius);
    const glm::vec2 regionHigh = glm::vec2(c) + glm::vec2(radius);
    // The overlap of the casters' box and the region. With no casters low and high keep their
    // starting extremes, the box comes out inside out, and the test below catches it.
    glm::vec2 boxLow = glm::max(glm::vec2(low), regionLow);
    glm::vec2 boxHigh = glm::min(glm::vec2(high), regionHigh);
    if (boxLow.x >= boxHigh.x || boxLow.y >= boxHigh.y) {
        boxLow = regionLow; // nothing casts here: any box will do
        boxHigh = regionHigh;
    }
    // A square whose half-width moves in whole steps and whose centre is snapped to whole texels, so that
    // the shadows neither crawl nor swim as fighters move about inside it.
    constexpr float kHalfWidthStep = 2.0f;
    const glm::vec2 halfSize = (boxHigh - boxLow) * 0.5f;
    // A half-size of 7.3 becomes 8 and stays there until the casters spread past 8, so the texel
    // size seldom changes. The overlap lies within the region, so capping at `radius` still covers
    // it.
    const float half = std::min(
        std::ceil(std::max({halfSize.x, halfSize.y, 1.0f}) / kHalfWidthStep) * kHalfWidthStep, radius);
    const float texel = 2.0f * half / static_cast<float>(kShadowMapNominalSize);
    glm::vec2 middle = (boxLow + boxHigh) * 0.5f;
    // The centre moves in whole texels, so a still edge falls on the same texels from one frame to
    // the next.
    middle = glm::floor(middle / texel) * texel;
    // Depth: from the nearest caster (toward the light) to well past the region, so that every surface
    // the casters can shade lies inside.
    const float nearest = casting > 0 ? std::max(low.z, c.z - radius * 3.0f) - 1.0f : c.z - radius * 3.0f;
    const glm::mat4 projection = glm::orthoLH_NO(middle.x - half, middle.x + half, middle.y - half,
                                                 middle.y + half, nearest, c.z + radius * 3.0f);
    // Applied right to left: into the light's axes first, then into the fitted box.
    lighting.shadowViewProjection = projection * lightView;
}

} // namespace engine

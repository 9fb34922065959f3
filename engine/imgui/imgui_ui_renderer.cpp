// engine/imgui/imgui_ui_renderer.cpp: painting the UI frame with ImGui draw lists: sprites through a
// Painter, fills and rotations as post-passes over the triangles, rich text laid out line by line.
#include "engine/imgui/imgui_ui_renderer.h"

#include "engine/log.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string_view>
#include <vector>

namespace engine::imgui {

namespace {

// Turns a frame's list of UI items into Dear ImGui triangles and paints them through OpenGL.
// Render() starts an ImGui frame, aims the painter at the background draw list and hands each item
// to the Impl method for its kind. Sprites draw through the painter, after which DrawSpriteLayer()
// clips or turns the vertices they added. LayoutText() fills line storage that DrawLines() then
// paints, so each layout has to be drawn before the next one replaces it. Sprite geometry is y-up
// until P() flips it; text is placed directly in ImGui's y-down pixels.
constexpr float kPi = std::numbers::pi_v<float>;
// Pixel heights to rasterise, in ascending order: Pick() takes the first one that is large enough
// and falls back to the last, so an unsorted list would choose wrong sizes.
constexpr std::array<float, 6> kBoldSizes = {20.0f, 30.0f, 44.0f, 64.0f, 92.0f, 128.0f};
constexpr std::array<float, 3> kRegularSizes = {30.0f, 44.0f, 64.0f};
// Latin (with the accents of European names), general punctuation (dashes, quotes, ellipsis, bullet).
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0};

// Clamping keeps a channel above 1 from spilling into its neighbour's bits. Rounding to nearest
// lets a colour survive the trip through FromImColor() and back: 128 becomes 0.50196 and then 128
// again.
ImU32 ToImColor(const Color& c) {
    const auto channel = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return IM_COL32(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

// The shifts come from ImGui's own macros, so this stays the inverse of ToImColor() whichever
// channel order ImGui is built with.
Color FromImColor(ImU32 c) {
    return Color(static_cast<float>((c >> IM_COL32_R_SHIFT) & 0xFF) / 255.0f,
                 static_cast<float>((c >> IM_COL32_G_SHIFT) & 0xFF) / 255.0f,
                 static_cast<float>((c >> IM_COL32_B_SHIFT) & 0xFF) / 255.0f,
                 static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f);
}

// Positive when b lies counter-clockwise of a in a y-up frame. Triangulate() and IsConvex() rely
// on the sign to tell left turns from right ones.
float Cross(const glm::vec2& a, const glm::vec2& b) {
    return a.x * b.y - a.y * b.x;
}

// Keeps points p with dot(normal, p) >= offset.
struct HalfPlane {
    glm::vec2 normal{0.0f};
    float offset = 0.0f;
    // In pixels when the normal has unit length, as those from FillRegions() do. Zero counts as
    // inside.
    float Distance(const glm::vec2& p) const { return glm::dot(normal, p) - offset; }
};
// A convex region as the (one or two) half-planes that bound it; a fill is one to three of them.
struct Region {
    // The first `count` entries apply, and a point must satisfy each of them; the unused ones are
    // ignored.
    std::array<HalfPlane, 2> planes{};
    int count = 0;
};
// The kept area is the union of the regions. A shape with no regions keeps nothing, so "no fill"
// is passed to DrawSpriteLayer() as a null pointer instead of an empty shape.
struct FillShape {
    std::array<Region, 3> regions{};
    int count = 0;
    // The arrays are fixed and unchecked: a caller may add at most three regions with at most two
    // planes each.
    void Add(std::initializer_list<HalfPlane> planes) {
        Region& region = regions[static_cast<size_t>(count++)];
        for (const HalfPlane& plane : planes) {
            region.planes[static_cast<size_t>(region.count++)] = plane;
        }
    }
};

// Colour is held as floats here so that it can be interpolated at a cut and turned back into bytes
// once, when the vertex is written.
struct ClipVertex {
    glm::vec2 pos; // engine frame: pixels, y up
    glm::vec2 uv;
    Color color;
};

// Interpolates texture position and colour along with the point, so the picture and its gradients
// stay in place where a triangle is cut.
ClipVertex Mix(const ClipVertex& a, const ClipVertex& b, float t) {
    return {glm::mix(a.pos, b.pos, t), glm::mix(a.uv, b.uv, t), glm::mix(a.color, b.color, t)};
}

// Cuts a convex polygon by one plane, walking its edges in order and keeping the winding. The
// result replaces `polygon`, which may end up empty; `scratch` must be a different vector.
void ClipPolygon(std::vector<ClipVertex>& polygon, const HalfPlane& plane, std::vector<ClipVertex>& scratch) {
    scratch.clear();
    for (size_t i = 0; i < polygon.size(); ++i) {
        const ClipVertex& a = polygon[i];
        const ClipVertex& b = polygon[(i + 1) % polygon.size()];
        const float da = plane.Distance(a.pos);
        const float db = plane.Distance(b.pos);
        if (da >= 0.0f) {
            scratch.push_back(a);
        }
        if ((da >= 0.0f) != (db >= 0.0f)) {
            // The two distances have different signs here, so the divisor cannot be zero. With da
            // = 3 and db = -1 the crossing lies at t = 3 / 4 of the way from a to b.
            scratch.push_back(Mix(a, b, da / (da - db)));
        }
    }
    // Swapping hands over the result without copying and leaves the old storage in `scratch` for
    // the next cut.
    polygon.swap(scratch);
}

// Regions of a rectangle that a fill of `amount` keeps.
FillShape FillRegions(const Image& image, const Rect& rect) {
    const float f = std::clamp(image.fillAmount, 0.0f, 1.0f);
    FillShape shape;
    switch (image.fillMethod) {
    case FillMethod::Horizontal:
        if (image.fillOrigin == static_cast<uint8_t>(FillOrigin::Right)) {
            // Keeps x at or above the cut: for a rectangle from 100 to 300 and f = 0.25,
            // everything from 250 rightward.
            shape.Add({HalfPlane{{1.0f, 0.0f}, rect.max.x - f * rect.width()}});
        } else {
            // An upper bound is written as a lower bound on -x, because a half-plane keeps what is
            // at or above its offset. For 100 to 300 and f = 0.25 that is -x >= -150, so x up to
            // 150 stays.
            shape.Add({HalfPlane{{-1.0f, 0.0f}, -(rect.min.x + f * rect.width())}});
        }
        return shape;
    case FillMethod::Vertical:
        if (image.fillOrigin == static_cast<uint8_t>(FillOrigin::Top)) {
            shape.Add({HalfPlane{{0.0f, 1.0f}, rect.max.y - f * rect.height()}});
        } else {
            shape.Add({HalfPlane{{0.0f, -1.0f}, -(rect.min.y + f * rect.height())}});
        }
        return shape;
    case FillMethod::Radial360: {
        // Angles in degrees, counter-clockwise from the positive x axis in the y-up frame, indexed
        // by fillOrigin.
        static constexpr std::array<float, 4> kOrigins = {-90.0f, 0.0f, 90.0f,
                                                          180.0f}; // bottom, right, top, left
        // An origin beyond the table is treated as the last entry, so the lookup stays in bounds.
        const float origin = kOrigins[std::min<size_t>(image.fillOrigin, 3)];
        const float sweep = f * 360.0f;
        // The wedges are always built counter-clockwise, so a clockwise fill starts at its far
        // end. From the top (90) with f = 0.25 it covers 0 to 90, the upper right quarter.
        float start = image.fillClockwise ? origin - sweep : origin;
        const float end = start + sweep;
        const glm::vec2 c = rect.center();
        // Wedges of at most half a turn are convex: the two half-planes of their edges.
        while (start < end - 1e-4f) {
            // A sweep of 270 degrees becomes one wedge of 180 and one of 90. The small margin in
            // the loop's condition keeps a rounding remainder from adding a sliver as a further
            // wedge.
            const float stop = std::min(start + 180.0f, end);
            const float s = glm::radians(start);
            const float e = glm::radians(stop);
            // n1 is the start direction turned a quarter left and n2 the stop direction turned a
            // quarter right, so both point into the wedge. For 0 to 90 degrees they are (0, 1) and
            // (1, 0). At exactly half a turn they coincide, and the pair is one half-plane.
            const glm::vec2 n1(-std::sin(s), std::cos(s));
            const glm::vec2 n2(std::sin(e), -std::cos(e));
            shape.Add({HalfPlane{n1, glm::dot(n1, c)}, HalfPlane{n2, glm::dot(n2, c)}});
            start = stop;
        }
        return shape;
    }
    }
    return shape;
}

// Triangles of a simple polygon by ear clipping (counter-clockwise or clockwise).
void Triangulate(std::span<const glm::vec2> points, std::vector<size_t>& left,
                 std::vector<std::array<glm::vec2, 3>>& out) {
    // `left` holds the indices of the corners not yet cut off. It is refilled on each call, while
    // `out` is only appended to, so the caller clears that one.
    left.resize(points.size());
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = i;
    }
    float area = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        // The shoelace sum is twice the signed area; its sign alone is used, to learn which way
        // round the points run.
        area += Cross(points[i], points[(i + 1) % points.size()]);
    }
    // Multiplying each cross product by this lets the tests below read as if the polygon were
    // counter-clockwise.
    const float orientation = area >= 0.0f ? 1.0f : -1.0f;
    size_t guard = 0;
    // Each round removes one corner or leaves the loop, so a simple polygon of 5 corners ends with
    // 3 triangles. The guard is a second bound on the number of rounds.
    while (left.size() > 3 && guard++ < points.size() * points.size()) {
        bool clipped = false;
        for (size_t i = 0; i < left.size(); ++i) {
            const glm::vec2& a = points[left[(i + left.size() - 1) % left.size()]];
            const glm::vec2& b = points[left[i]];
            const glm::vec2& c = points[left[(i + 1) % left.size()]];
            // Zero is refused as well: a corner on a straight line would make a triangle without
            // area.
            if (Cross(b - a, c - b) * orientation <= 0.0f) {
                continue; // a reflex corner is no ear
            }
            bool inside = false;
            for (const size_t other : left) {
                const glm::vec2& p = points[other];
                // Compared by address, since a different corner may share the same position. Such
                // a twin then goes through the test below, where its zero cross product counts as
                // outside.
                if (&p == &a || &p == &b || &p == &c) {
                    continue;
                }
                if (Cross(b - a, p - a) * orientation > 0.0f && Cross(c - b, p - b) * orientation > 0.0f &&
                    Cross(a - c, p - c) * orientation > 0.0f) {
                    inside = true;
                    break;
                }
            }
            if (!inside) {
                out.push_back({a, b, c});
                left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
                clipped = true;
                break;
            }
        }
        if (!clipped) {
            // No corner qualified, as can happen with crossing or degenerate outlines. The ears
            // found so far stay in `out`, and the rest is left undrawn.
            break;
        }
    }
    if (left.size() == 3) {
        out.push_back({points[left[0]], points[left[1]], points[left[2]]});
    }
}

} // namespace

// Picks the corner count for a circle from the deviation a straight chord may show, within a lower
// limit of 6 and an upper limit that grows with the radius from 24 to 128. A radius of 4 needs 20
// corners; a radius of 100 would need 100 but is held to 60.
int CircleSegments(float radiusPixels) {
    constexpr int kFewest = 6;
    constexpr float kMaxErrorPixels = 0.05f;
    const int round = std::clamp(static_cast<int>(radiusPixels * 0.6f), 24, 128);
    // Returns before the formula below, where a zero radius would divide by zero and one under
    // half the allowed error would take acos() outside its domain.
    if (radiusPixels <= kMaxErrorPixels) {
        return kFewest;
    }
    // A chord of a polygon with n corners strays r(1 - cos(pi / n)) from the circle.
    const float enough = std::ceil(kPi / std::acos(1.0f - kMaxErrorPixels / radiusPixels));
    return std::clamp(static_cast<int>(enough), kFewest, round);
}

namespace {

// A Painter over an ImGui draw list; converts the engine's y-up pixels to ImGui's y-down ones.
class DrawListPainter final : public Painter {
public:
    // Aims the painter at this frame's list; its buffers stay from frame to frame.
    void Begin(ImDrawList& list, float height) {
        // The list and the height belong to one frame, and the drawing methods read them without a
        // check, so this has to run before the frame's first draw.
        mList = &list;
        mHeight = height;
    }

    // Merely stored and handed out by scale(); the painter does not multiply by it, and sizes
    // passed to its methods are already pixels. The value stays until the next call, so it has to
    // be set before a sprite of another scale is drawn.
    void SetScale(float scale) { mScale = scale; }
    float scale() const override { return mScale; }
    // With a height of 720, y = 700 becomes 20. The formula is its own inverse, so FromIm() uses
    // the same one.
    ImVec2 P(const glm::vec2& p) const { return {p.x, mHeight - p.y}; }
    glm::vec2 FromIm(const ImVec2& p) const { return {p.x, mHeight - p.y}; }

    void FillRect(const Rect& r, const Color& color) override {
        // The flip turns the rectangle's upper edge into the smaller y, so the corner (min.x,
        // max.y) goes first as ImGui's top-left.
        mList->AddRectFilled(P({r.min.x, r.max.y}), P({r.max.x, r.min.y}), ToImColor(color));
    }
    void FillRectGradient(const Rect& r, const Color& top, const Color& bottom) override {
        const ImU32 t = ToImColor(top);
        const ImU32 b = ToImColor(bottom);
        // ImGui takes the corner colours clockwise from the upper left, hence top, top, bottom,
        // bottom.
        mList->AddRectFilledMultiColor(P({r.min.x, r.max.y}), P({r.max.x, r.min.y}), t, t, b, b);
    }
    void FillRoundedRect(const Rect& r, float radius, const Color& color) override {
        mList->AddRectFilled(P({r.min.x, r.max.y}), P({r.max.x, r.min.y}), ToImColor(color), radius,
                             ImDrawFlags_RoundCornersAll);
    }
    void FillCircle(const glm::vec2& center, float radius, const Color& color) override {
        // An explicit segment count bypasses ImGui's automatic one, so CircleSegments() alone
        // decides how round the circle is.
        mList->AddCircleFilled(P(center), radius, ToImColor(color), CircleSegments(radius));
    }
    void StrokeCircle(const glm::vec2& center, float radius, float thickness, const Color& color) override {
        mList->AddCircle(P(center), radius, ToImColor(color), CircleSegments(radius), thickness);
    }
    void FillPolygon(std::span<const glm::vec2> points, const Color& color) override {
        if (points.size() < 3) {
            return;
        }
        mPoints.clear();
        for (const glm::vec2& p : points) {
            mPoints.push_back(P(p));
        }
        // ImGui's convex fill is a plain fan with its own soft edge; on a concave outline it would
        // paint outside the shape.
        if (IsConvex(points)) {
            mList->AddConvexPolyFilled(mPoints.data(), static_cast<int>(mPoints.size()), ToImColor(color));
            return;
        }
        // Concave: plain triangles inside, and a thin anti-aliased outline so the edge stays smooth.
        mTriangles.clear();
        Triangulate(points, mCorners, mTriangles);
        const ImU32 c = ToImColor(color);
        // The font atlas has a white pixel for untextured drawing; sampling it leaves the vertex
        // colour unchanged without a texture switch.
        const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
        // Triangles do not share vertices here, so the vertex and index counts are equal. The
        // space must be reserved in full before the writes below, which do not grow the buffers.
        mList->PrimReserve(static_cast<int>(mTriangles.size() * 3), static_cast<int>(mTriangles.size() * 3));
        for (const auto& triangle : mTriangles) {
            // Read anew for each triangle, after the reservation: writing a vertex advances
            // ImGui's counter, and a reservation may start it again from zero.
            const auto base = static_cast<ImDrawIdx>(mList->_VtxCurrentIdx);
            for (const glm::vec2& p : triangle) {
                mList->PrimWriteVtx(P(p), uv, c);
            }
            mList->PrimWriteIdx(base);
            mList->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1));
            mList->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
        }
        mList->AddPolyline(mPoints.data(), static_cast<int>(mPoints.size()), c, ImDrawFlags_Closed, 1.0f);
    }
    void SetSnapshots(SnapshotSource* snapshots) { mSnapshots = snapshots; }
    bool DrawSnapshot(const std::shared_ptr<const Snapshot>& snapshot, const Rect& r, float radius,
                      const Color& tint) override {
        // Without a source, or with texture 0, nothing is drawn and the false result tells the
        // caller so.
        const uint64_t texture = mSnapshots ? mSnapshots->SnapshotTexture(snapshot) : 0;
        if (!texture) {
            return false;
        }
        // GL textures start at the bottom row; ImGui's v runs down.
        mList->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)),
                               P({r.min.x, r.max.y}), P({r.max.x, r.min.y}), ImVec2(0.0f, 1.0f),
                               ImVec2(1.0f, 0.0f), ToImColor(tint), radius, ImDrawFlags_RoundCornersAll);
        return true;
    }
    void StrokePolyline(std::span<const glm::vec2> points, bool closed, float thickness,
                        const Color& color) override {
        mPoints.clear();
        for (const glm::vec2& p : points) {
            mPoints.push_back(P(p));
        }
        mList->AddPolyline(mPoints.data(), static_cast<int>(mPoints.size()), ToImColor(color),
                           closed ? ImDrawFlags_Closed : ImDrawFlags_None, thickness);
    }

private:
    // Compares each corner's turn with the first clear one; a turn the other way means the outline
    // is concave. Either winding is accepted, and an outline without a clear turn counts as
    // convex.
    static bool IsConvex(std::span<const glm::vec2> points) {
        float sign = 0.0f;
        for (size_t i = 0; i < points.size(); ++i) {
            const glm::vec2& a = points[i];
            const glm::vec2& b = points[(i + 1) % points.size()];
            const glm::vec2& c = points[(i + 2) % points.size()];
            const float turn = Cross(b - a, c - b);
            // On a nearly straight corner the sign is rounding noise and could make a convex shape
            // look concave.
            if (std::abs(turn) < 1e-6f) {
                continue;
            }
            if (sign == 0.0f) {
                sign = turn;
            } else if ((turn > 0.0f) != (sign > 0.0f)) {
                return false;
            }
        }
        return true;
    }

    ImDrawList* mList = nullptr;
    // Not owned and possibly null; whoever sets it keeps it alive while snapshots may be drawn.
    SnapshotSource* mSnapshots = nullptr;
    float mHeight = 0.0f;
    float mScale = 1.0f;
    std::vector<size_t> mCorners;
    std::vector<ImVec2> mPoints;
    std::vector<std::array<glm::vec2, 3>> mTriangles;
};

// Where a draw began in a draw list, to clip or turn what it added.
struct DrawRange {
    int vertexStart = 0;
    int indexStart = 0;
    // Compared afterwards by ClipSince() to notice that drawing went on into another command.
    int commandCount = 0;
    // ImGui's running index counts from the current command's vertex offset, so it can differ from
    // vertexStart and has to be saved separately.
    unsigned int currentIndex = 0;
};

// Taken just before a draw. The positions stay meaningful as long as the list merely grows after
// it, or is cut back to this very point.
DrawRange Mark(const ImDrawList& list) {
    return {list.VtxBuffer.Size, list.IdxBuffer.Size, list.CmdBuffer.Size, list._VtxCurrentIdx};
}

// Turns everything drawn since `range` by `degrees` (counter-clockwise on screen) about `center`.
void RotateSince(ImDrawList& list, const DrawRange& range, const DrawListPainter& painter,
                 const glm::vec2& center, float degrees) {
    const float a = glm::radians(degrees);
    const float c = std::cos(a);
    const float s = std::sin(a);
    // Walks the vertices rather than the indices, so it also works when drawing was split over
    // several commands.
    for (int i = range.vertexStart; i < list.VtxBuffer.Size; ++i) {
        // Turned in the y-up frame, because the same formula in ImGui's y-down pixels would run
        // clockwise. At 90 degrees a point to the right of the centre ends up above it.
        const glm::vec2 p = painter.FromIm(list.VtxBuffer[i].pos) - center;
        list.VtxBuffer[i].pos = painter.P(center + glm::vec2(p.x * c - p.y * s, p.x * s + p.y * c));
    }
}

// Keeps only what lies in `regions` of everything drawn since `range`: the triangles are taken out,
// clipped, and written back.
// Buffers the clipping pass reuses from sprite to sprite and frame to frame.
struct ClipScratch {
    // Room for the largest sprites at the start, so that a screen's first filled or clipped sprite does
    // not grow them in play: a triangle clipped by a region's planes keeps a few corners more than three.
    ClipScratch() {
        triangles.reserve(1024);
        polygon.reserve(16);
        spare.reserve(16);
    }
    std::vector<std::array<ClipVertex, 3>> triangles;
    std::vector<ClipVertex> polygon;
    std::vector<ClipVertex> spare;
};

// Copies the triangles drawn since the mark, rewinds the list to it, then writes each triangle
// back once per region, cut to that region. Everything after the mark is treated as the sprite's,
// so this must follow the draw directly.
void ClipSince(ImDrawList& list, const DrawRange& range, const DrawListPainter& painter,
               const FillShape& fill, ClipScratch& scratchBuffers) {
    if (list.CmdBuffer.Size != range.commandCount || list.IdxBuffer.Size == range.indexStart) {
        return; // a new draw command began mid-sprite (a 64K vertex split): leave it whole
    }
    // Indices are relative to the command's vertex offset: with an offset of 70000, index 5 means
    // vertex 70005 of the buffer.
    const unsigned int vertexOffset = list.CmdBuffer.back().VtxOffset;
    auto& triangles = scratchBuffers.triangles;
    triangles.clear();
    for (int i = range.indexStart; i + 2 < list.IdxBuffer.Size; i += 3) {
        std::array<ClipVertex, 3> triangle;
        for (int k = 0; k < 3; ++k) {
            const ImDrawVert& v = list.VtxBuffer[static_cast<int>(vertexOffset + list.IdxBuffer[i + k])];
            triangle[static_cast<size_t>(k)] =
                ClipVertex{painter.FromIm(v.pos), glm::vec2(v.uv.x, v.uv.y), FromImColor(v.col)};
        }
        triangles.push_back(triangle);
    }
    // Take the sprite's geometry back out of the list.
    const int removedIndices = list.IdxBuffer.Size - range.indexStart;
    // Shrinking comes after the loop above because `triangles` now holds copies; the originals are
    // about to be overwritten.
    list.VtxBuffer.shrink(range.vertexStart);
    list.IdxBuffer.shrink(range.indexStart);
    // PrimReserve() adds the new indices to this count, so the removed ones have to come off first
    // or the command would read past its own geometry.
    list.CmdBuffer.back().ElemCount -= static_cast<unsigned int>(removedIndices);
    // The counter and both write pointers must agree with the shortened buffers, or the next
    // primitive would refer to vertices that are gone.
    list._VtxCurrentIdx = range.currentIndex;
    list._VtxWritePtr = list.VtxBuffer.Data + list.VtxBuffer.Size;
    list._IdxWritePtr = list.IdxBuffer.Data + list.IdxBuffer.Size;

    auto& polygon = scratchBuffers.polygon;
    auto& scratch = scratchBuffers.spare;
    // Neighbouring wedges of a radial fill touch along an edge without overlapping, so a
    // see-through sprite is not blended twice over an area.
    for (int r = 0; r < fill.count; ++r) {
        const Region& region = fill.regions[static_cast<size_t>(r)];
        for (const auto& triangle : triangles) {
            polygon.assign(triangle.begin(), triangle.end());
            for (int p = 0; p < region.count; ++p) {
                ClipPolygon(polygon, region.planes[static_cast<size_t>(p)], scratch);
                if (polygon.size() < 3) {
                    break;
                }
            }
            // The triangle lies outside this region, or touches it in no more than a point or an
            // edge.
            if (polygon.size() < 3) {
                continue;
            }
            const int count = static_cast<int>(polygon.size());
            // A polygon of n corners makes n - 2 triangles: 5 corners take 9 indices and 5
            // vertices.
            list.PrimReserve((count - 2) * 3, count);
            // Fetched after PrimReserve(), which may open a new command and restart the numbering.
            const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
            for (const ClipVertex& v : polygon) {
                list.PrimWriteVtx(painter.P(v.pos), ImVec2(v.uv.x, v.uv.y), ToImColor(v.color));
            }
            // A fan from the first corner, which is valid because clipping a triangle by
            // half-planes leaves it convex.
            for (int k = 1; k + 1 < count; ++k) {
                list.PrimWriteIdx(base);
                list.PrimWriteIdx(static_cast<ImDrawIdx>(base + k));
                list.PrimWriteIdx(static_cast<ImDrawIdx>(base + k + 1));
            }
        }
    }
}

// A piece of one line: a run's text in one font and colour.
struct Piece {
    const ImFont* font = nullptr;
    // A view of the run's own characters, valid only while the Text component keeps its string;
    // layout and painting therefore happen within one DrawText() call.
    std::string_view text;
    ImU32 color = 0;
    // Includes the blanks after the words, since the next piece starts where they end.
    float width = 0.0f;
};
struct Line {
    std::vector<Piece> pieces;
    // Once LayoutText() is done this leaves out trailing blanks, so it can be less than the sum of
    // the pieces' widths.
    float width = 0.0f;
};

} // namespace

// An environment variable replaces the built-in path when it is set and not empty. The files are
// not checked at this point; LoadFonts() copes with a missing one.
FontFiles FontFiles::Default() {
    const char* bold = std::getenv("SPRITZEL_FONT");
    const char* regular = std::getenv("SPRITZEL_FONT_REGULAR");
    return FontFiles{bold && *bold ? bold : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                     regular && *regular ? regular : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
}

struct ImGuiUiRenderer::Impl {
    ImGuiContext* context = nullptr;
    bool sdlReady = false;
    bool glReady = false;
    // Pairs of pixel size and font, in the order of kBoldSizes. The fonts belong to the context's
    // atlas, so the pointers end with the context.
    std::vector<std::pair<float, ImFont*>> bold;
    std::vector<std::pair<float, ImFont*>> regular;
    std::vector<Line> lines; // [0, lineCount) in use; the rest keep their storage for the next text
    size_t lineCount = 0;
    ClipScratch clipScratch;
    DrawListPainter painter;

    // Takes things down in the reverse order of Create(): the backends need the context while they
    // shut down. The flags make this correct for an Impl that got only part of the way, which is
    // how Create() cleans up after a failure.
    ~Impl() {
        if (glReady) {
            ImGui_ImplOpenGL3_Shutdown();
        }
        if (sdlReady) {
            ImGui_ImplSDL2_Shutdown();
        }
        if (context) {
            ImGui::DestroyContext(context);
        }
    }

    // Needs a current ImGui context and leaves both font sets with at least one entry, which
    // Pick() depends on.
    void LoadFonts(const FontFiles& files) {
        ImGuiIO& io = ImGui::GetIO();
        const auto load = [&](const std::string& path, std::span<const float> sizes,
                              std::vector<std::pair<float, ImFont*>>& out) {
            // Tested first because ImGui treats a font file it cannot open as a usage error and
            // may assert.
            if (path.empty() || !std::filesystem::exists(path)) {
                return false;
            }
            for (const float size : sizes) {
                ImFontConfig config;
                config.OversampleH = size < 40.0f ? 2 : 1; // big glyphs gain nothing from sub-pixel copies
                config.OversampleV = 1;
                // The atlas keeps this pointer until it is built, so the ranges must outlive this
                // call; kGlyphRanges has static storage.
                config.GlyphRanges = kGlyphRanges;
                if (ImFont* font = io.Fonts->AddFontFromFileTTF(path.c_str(), size, &config)) {
                    out.emplace_back(size, font);
                }
            }
            return !out.empty();
        };
        if (!load(files.bold, kBoldSizes, bold)) {
            Log::Line("ui: font ", files.bold, " not found; using the built-in bitmap font");
            // One 13-pixel font then serves every size, and ImGui scales its glyphs to the size
            // asked for.
            bold.emplace_back(13.0f, io.Fonts->AddFontDefault());
        }
        if (!load(files.regular, kRegularSizes, regular)) {
            // Shares the bold set's font pointers rather than loading anything again, so regular
            // text still has a font.
            regular = bold;
        }
    }

    // Returns the smallest font that has to be enlarged by no more than about 9%. In the bold set
    // 47 pixels use the 44 font, while 48 ask for at least 44.16 and get the 64 one. Beyond the
    // largest size the last font is scaled up.
    const ImFont* Pick(bool boldFace, float pixels) const {
        const auto& set = boldFace ? bold : regular;
        for (const auto& [size, font] : set) {
            if (size >= pixels * 0.92f) {
                return font;
            }
        }
        return set.back().second;
    }

    // May grow `lines` and move its elements, so a Line pointer taken earlier must be fetched
    // again afterwards.
    void NewLine() {
        if (lineCount == lines.size()) {
            lines.emplace_back();
        }
        lines[lineCount].pieces.clear();
        lines[lineCount].width = 0.0f;
        ++lineCount;
    }

    // Splits the runs into words and places them on lines, starting a new line at each line break
    // and, when wrapping, before a word that does not fit. The result replaces the previous
    // layout. Even a text without characters yields one line.
    void LayoutText(const Text& text, float pixels, float maxWidth, const Color& tint) {
        lineCount = 0;
        NewLine();
        // A rectangle without width turns wrapping off, or nearly every word would get a line of
        // its own.
        const bool wrap = text.wrap && maxWidth > 0.0f;
        const Color base = text.color * tint;
        for (const TextRun& run : text.runs()) {
            const ImFont* font = Pick(run.bold || text.fontStyle == FontStyle::Bold, pixels);
            // A run's own colour replaces both the text's colour and the tint; only the alpha is
            // multiplied, so that coloured words fade with the rest.
            Color color = run.color ? Color(glm::vec3(*run.color), run.color->a * base.a) : base;
            const ImU32 imColor = ToImColor(color);
            std::string_view rest = run.text;
            while (!rest.empty()) {
                // Two breaks in a row leave a line without pieces, which still takes up height in
                // DrawLines().
                if (rest.front() == '\n') {
                    NewLine();
                    rest.remove_prefix(1);
                    continue;
                }
                // A word and the blanks after it.
                size_t end = 0;
                // Comparing bytes is enough for UTF-8, because a blank or a line break never
                // occurs inside a multi-byte character. At least one byte is consumed each time,
                // so the outer loop ends.
                while (end < rest.size() && rest[end] != ' ' && rest[end] != '\n') {
                    ++end;
                }
                const size_t wordEnd = end;
                while (end < rest.size() && rest[end] == ' ') {
                    ++end;
                }
                const std::string_view word = rest.substr(0, end);
                // The fit is judged without the blanks after the word: on a line of 60 with a
                // limit of 100, a word of 38 stays even if its blank would bring the total to 103.
                const float wordWidth =
                    font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, word.data(), word.data() + wordEnd).x;
                const float fullWidth =
                    font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, word.data(), word.data() + word.size()).x;
                Line* line = &lines[lineCount - 1];
                // A word on an empty line stays there even if it is too wide; words are not
                // broken.
                if (wrap && !line->pieces.empty() && line->width + wordWidth > maxWidth) {
                    NewLine();
                    // NewLine() may have moved the storage, and the word now belongs to the new
                    // last line.
                    line = &lines[lineCount - 1];
                }
                Piece* last = line->pieces.empty() ? nullptr : &line->pieces.back();
                // Words that follow each other in memory with the same font and colour are joined,
                // so a plain line becomes a single AddText() call instead of one per word.
                if (last && last->font == font && last->color == imColor &&
                    last->text.data() + last->text.size() == word.data()) {
                    last->text = std::string_view(last->text.data(), last->text.size() + word.size());
                    last->width += fullWidth;
                } else {
                    line->pieces.push_back(Piece{font, word, imColor, fullWidth});
                }
                line->width += fullWidth;
                rest.remove_prefix(end);
            }
        }
        // Trailing blanks do not count toward a line's width (alignment).
        for (size_t i = 0; i < lineCount; ++i) {
            Line& line = lines[i];
            if (line.pieces.empty()) {
                continue;
            }
            const Piece& last = line.pieces.back();
            std::string_view trimmed = last.text;
            while (!trimmed.empty() && trimmed.back() == ' ') {
                trimmed.remove_suffix(1);
            }
            // The width is measured again without the blanks and the difference comes off the
            // line. The piece keeps its full width, since nothing follows it.
            const float trailing = last.width - last.font
                                                    ->CalcTextSizeA(pixels, FLT_MAX, 0.0f, trimmed.data(),
                                                                    trimmed.data() + trimmed.size())
                                                    .x;
            line.width -= trailing;
        }
    }

    // Looks only at the lines in use; those behind lineCount still hold widths from earlier texts.
    float Widest() const {
        float widest = 0.0f;
        for (size_t i = 0; i < lineCount; ++i) {
            widest = std::max(widest, lines[i].width);
        }
        return widest;
    }

    // Top-left of the text block (ImGui frame) for a rectangle given in the engine frame.
    static float LineStart(TextAnchor anchor, const Rect& rect, float width) {
        // Relies on the anchor's values running row by row, three to a row: 5 gives column 2 and
        // row 1, the right end of the middle row.
        const int column = static_cast<int>(anchor) % 3;
        return column == 0 ? rect.min.x : column == 1 ? rect.center().x - width * 0.5f : rect.max.x - width;
    }
    static float BlockTop(TextAnchor anchor, const Rect& rect, float height, float screenHeight) {
        const int row = static_cast<int>(anchor) / 3;
        // The flip swaps the edges: on a screen 720 high, a rectangle from y = 100 to 200 has its
        // top at 520 and its bottom at 620.
        const float top = screenHeight - rect.max.y;
        const float bottom = screenHeight - rect.min.y;
        return row == 0 ? top : row == 1 ? (top + bottom) * 0.5f - height * 0.5f : bottom - height;
    }

    // Paints the current layout without changing it, so effects and the text itself can share one
    // LayoutText(). `offset` is in ImGui's frame, where positive y points down.
    void DrawLines(ImDrawList& list, const Text& text, const Rect& rect, float pixels, float screenHeight,
                   const glm::vec2& offset, std::optional<ImU32> overrideColor) {
        const float lineHeight = pixels * text.lineSpacing;
        float y = BlockTop(text.alignment, rect, lineHeight * static_cast<float>(lineCount), screenHeight) +
                  offset.y;
        for (size_t i = 0; i < lineCount; ++i) {
            const Line& line = lines[i];
            float x = LineStart(text.alignment, rect, line.width) + offset.x;
            for (const Piece& piece : line.pieces) {
                ImU32 color = piece.color;
                if (overrideColor) {
                    // An effect keeps its own colour but fades with the piece it follows.
                    const float alpha = static_cast<float>((piece.color >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f;
                    Color c = FromImColor(*overrideColor);
                    c.a *= alpha;
                    color = ToImColor(c);
                }
                // Rounded to whole pixels so that glyphs are not blurred by filtering. x and y
                // themselves stay exact, so the rounding does not add up along a line.
                list.AddText(piece.font, pixels, ImVec2(std::round(x), std::round(y)), color,
                             piece.text.data(), piece.text.data() + piece.text.size());
                x += piece.width;
            }
            y += lineHeight;
        }
    }

    // Lays the text out, shrinks it if asked to, then paints shadow, outline and text in that
    // order, so that the text lies on top.
    void DrawText(ImDrawList& list, const UiDrawItem& item, float screenHeight) {
        const Text& text = *static_cast<const Text*>(item.component);
        if (text.text.empty()) {
            return;
        }
        const Rect& rect = item.rect;
        float pixels = std::max(text.fontSize * item.scale, 1.0f);
        LayoutText(text, pixels, rect.width(), item.tint);
        if (text.bestFit) {
            const float smallest = std::max(text.minFontSize * item.scale, 1.0f);
            // Shrinks by 8% a step, as in 40, 36.8, 33.9, and lays out again each time because the
            // wrapping changes with the size. The max() lands on the smallest size exactly, which
            // ends the loop even if the text still overflows. Half a pixel of slack ignores
            // measuring noise.
            while (pixels > smallest &&
                   (Widest() > rect.width() + 0.5f ||
                    pixels * text.lineSpacing * static_cast<float>(lineCount) > rect.height() + 0.5f)) {
                pixels = std::max(pixels * 0.92f, smallest);
                LayoutText(text, pixels, rect.width(), item.tint);
            }
        }
        const GameObject& object = text.gameObject();
        if (const auto* shadow = object.GetComponent<Shadow>(); shadow && shadow->enabled()) {
            const glm::vec2 d = shadow->effectDistance * item.scale;
            // effectDistance is y-up while DrawLines() takes y-down, hence the changed sign.
            DrawLines(list, text, rect, pixels, screenHeight, glm::vec2(d.x, -d.y),
                      ToImColor(shadow->effectColor));
        }
        if (const auto* outline = object.GetComponent<Outline>(); outline && outline->enabled()) {
            // At least one pixel each way, so the outline does not vanish behind the text at small
            // scales.
            const glm::vec2 d = glm::max(outline->effectDistance * item.scale, glm::vec2(1.0f));
            const ImU32 color = ToImColor(outline->effectColor);
            // Eight copies, 45 degrees apart on an ellipse around the text, merge into a contour.
            for (int i = 0; i < 8; ++i) {
                const float angle = kPi * 0.25f * static_cast<float>(i);
                DrawLines(list, text, rect, pixels, screenHeight,
                          glm::vec2(std::cos(angle) * d.x, std::sin(angle) * d.y), color);
            }
        }
        DrawLines(list, text, rect, pixels, screenHeight, glm::vec2(0.0f), std::nullopt);
    }

    void DrawCaret(ImDrawList& list, const UiDrawItem& item, float screenHeight) {
        const auto& field = *static_cast<const InputField*>(item.component);
        const Text* text = field.textComponent.Get();
        // Shown for the first 0.6 of each second.
        if (!text || std::fmod(ImGui::GetTime(), 1.0) > 0.6) {
            return; // blinks
        }
        const float pixels = std::max(text->fontSize * item.scale, 1.0f);
        const ImFont* font = Pick(text->fontStyle == FontStyle::Bold, pixels);
        const char* begin = field.text.c_str();
        const float width = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, begin, begin + field.text.size()).x;
        // caretPosition() is used as a byte offset into the text, so it must not exceed the text's
        // length.
        const float before =
            font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, begin, begin + field.caretPosition()).x;
        // The full width finds where the aligned text begins; the width before the caret is then
        // added to that.
        const float x = LineStart(text->alignment, item.rect, width) + before;
        // The height of a single line is passed, so the caret suits one line of text.
        const float top = BlockTop(text->alignment, item.rect, pixels, screenHeight);
        list.AddRectFilled(ImVec2(x, top + pixels * 0.08f),
                           ImVec2(x + std::max(2.0f, pixels * 0.07f), top + pixels * 0.95f),
                           ToImColor(item.tint));
    }

    // Draws one copy of a sprite and applies the fill and the rotation to that copy alone. A null
    // `fill` means the sprite is not clipped.
    void DrawSpriteLayer(ImDrawList& list, DrawListPainter& painter, const Sprite& sprite, const Rect& rect,
                         const Color& color, const FillShape* fill, float rotation) {
        const DrawRange range = Mark(list);
        sprite.Draw(painter, rect, color);
        if (fill) {
            // Clipping comes before turning because the fill's planes belong to the upright
            // rectangle. It rewrites the list from the same mark, so `range` still covers the
            // sprite for the rotation.
            ClipSince(list, range, painter, *fill, clipScratch);
        }
        if (rotation != 0.0f) {
            // Each layer turns about its own centre, so a shadow keeps its offset on screen
            // whatever the sprite's angle.
            RotateSince(list, range, painter, rect.center(), rotation);
        }
    }

    void DrawImage(ImDrawList& list, DrawListPainter& painter, const UiDrawItem& item) {
        const Image& image = *static_cast<const Image*>(item.component);
        // A complete fill counts as unfilled and skips the clipping pass.
        const bool filled = image.type == ImageType::Filled && image.fillAmount < 1.0f;
        if (image.type == ImageType::Filled && image.fillAmount <= 0.0f) {
            return;
        }
        Rect rect = item.rect;
        if (image.preserveAspect) {
            // Uses a centred square with the shorter side's length: 200 by 80 becomes 80 by 80.
            rect = Rect::FromCenter(rect.center(), glm::vec2(std::min(rect.width(), rect.height())));
        }
        const Color color = image.color * item.tint;
        painter.SetScale(item.scale);
        // Computed once from the sprite's own rectangle and shared by the outline and shadow
        // layers, so all of them are cut along the same line.
        const FillShape regions = filled ? FillRegions(image, rect) : FillShape{};
        const FillShape* fill = filled ? &regions : nullptr;
        const GameObject& object = image.gameObject();
        if (const auto* outline = object.GetComponent<Outline>(); outline && outline->enabled()) {
            const glm::vec2 grow = outline->effectDistance * item.scale;
            Color c = outline->effectColor;
            // Effects fade with the sprite, whose alpha already includes the item's tint.
            c.a *= color.a;
            // The outline is the sprite itself, grown on each side and painted first, so that its
            // margin shows around the later layers.
            DrawSpriteLayer(list, painter, image.sprite, Rect{rect.min - grow, rect.max + grow}, c, fill,
                            image.rotationDegrees);
        }
        if (const auto* shadow = object.GetComponent<Shadow>(); shadow && shadow->enabled()) {
            // Rectangles are y-up here, so the offset is used as it is, unlike in DrawText().
            const glm::vec2 d = shadow->effectDistance * item.scale;
            Color c = shadow->effectColor;
            c.a *= color.a;
            DrawSpriteLayer(list, painter, image.sprite, Rect{rect.min + d, rect.max + d}, c, fill,
                            image.rotationDegrees);
        }
        DrawSpriteLayer(list, painter, image.sprite, rect, color, fill, image.rotationDegrees);
    }

    // Paints from back to front: disc, ring, knob shadow, knob and a light spot. A joystick that
    // is not held is skipped or shown at 70% strength, depending on showWhenIdle.
    void DrawJoystick(DrawListPainter& painter, const UiDrawItem& item) {
        const Joystick& joystick = *static_cast<const Joystick*>(item.component);
        if (!joystick.isHeld() && !joystick.showWhenIdle) {
            return;
        }
        const float base = joystick.baseRadius * item.scale;
        const float knob = joystick.knobRadius * item.scale;
        const glm::vec2 center = joystick.baseCenter();
        const glm::vec2 at = joystick.knobCenter();
        const float fade = joystick.isHeld() ? 1.0f : 0.7f;
        Color ring = joystick.knobColor;
        ring.a *= 0.55f * fade;
        Color disc = joystick.baseColor;
        disc.a *= fade;
        painter.FillCircle(center, base, disc);
        // The stroke is centred on its radius, so at scale 1 it runs from 4.5 pixels inside the
        // disc's edge to 0.5 outside.
        painter.StrokeCircle(center, base - 2.0f * item.scale, 5.0f * item.scale, ring);
        // Offsets are y-up, so the negative y puts the shadow below the knob.
        painter.FillCircle(at + glm::vec2(0.0f, -5.0f * item.scale), knob,
                           Color(0.0f, 0.0f, 0.0f, 0.22f * fade));
        Color k = joystick.knobColor;
        k.a *= fade;
        painter.FillCircle(at, knob, k);
        painter.FillCircle(at + glm::vec2(-knob * 0.25f, knob * 0.3f), knob * 0.45f,
                           Color(1.0f, 1.0f, 1.0f, 0.25f * fade));
    }

    void DrawIndicator(ImDrawList& list, DrawListPainter& painter, const UiDrawItem& item) {
        const auto& indicator = *static_cast<const OffScreenIndicator*>(item.component);
        const float size = indicator.arrowSize * item.scale;
        painter.SetScale(item.scale);
        for (const OffScreenIndicator::Marker& marker : indicator.markers()) {
            // The dark copy is 6 units larger in total, which leaves a border of about 3 on each
            // side once the arrow is painted over it.
            const Rect outline = Rect::FromCenter(marker.position, glm::vec2(size + 6.0f * item.scale));
            DrawSpriteLayer(list, painter, indicator.sprite, outline, Color(0.0f, 0.0f, 0.0f, 0.45f), nullptr,
                            marker.angleDegrees);
            DrawSpriteLayer(list, painter, indicator.sprite,
                            Rect::FromCenter(marker.position, glm::vec2(size)), indicator.color, nullptr,
                            marker.angleDegrees);
        }
    }

    void DrawFocus(DrawListPainter& painter, const UiDrawItem& item) {
        const float grow = 8.0f * item.scale;
        const Rect r{item.rect.min - glm::vec2(grow), item.rect.max + glm::vec2(grow)};
        // Listed in order around the rectangle, so the closed polyline follows its sides instead
        // of crossing it.
        const glm::vec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
        painter.StrokePolyline(corners, true, 5.0f * item.scale, Rgb(0xFFE066));
    }
};

ImGuiUiRenderer::ImGuiUiRenderer(std::unique_ptr<Impl> impl)
    : mImpl(std::move(impl)) {}

ImGuiUiRenderer::~ImGuiUiRenderer() = default;

// Builds the context, the fonts and both backends in that order. On failure it fills `error` and
// returns null, and Impl's destructor undoes what had started.
std::unique_ptr<ImGuiUiRenderer> ImGuiUiRenderer::Create(void* sdlWindow, void* glContext,
                                                         const FontFiles& fonts, std::string& error,
                                                         const char* glslVersion) {
    IMGUI_CHECKVERSION();
    auto impl = std::make_unique<Impl>();
    impl->context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no settings file: the UI is ours, ImGui only paints
    io.LogFilename = nullptr;
    // Keeps the SDL backend from changing the mouse cursor.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGuiStyle& style = ImGui::GetStyle();
    style.AntiAliasedFill = true;
    style.AntiAliasedLines = true;
    style.CircleTessellationMaxError = 0.2f;
    // The fonts go in before the first frame, because the OpenGL backend builds its atlas texture
    // from what has been added by then.
    impl->LoadFonts(fonts);
    impl->sdlReady = ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(sdlWindow), glContext);
    // The OpenGL backend is started only if the SDL one did, so glReady implies sdlReady and one
    // test below covers both.
    impl->glReady = impl->sdlReady && ImGui_ImplOpenGL3_Init(glslVersion);
    if (!impl->glReady) {
        error = "Dear ImGui's SDL2/OpenGL3 backends did not start";
        return nullptr;
    }
    return std::unique_ptr<ImGuiUiRenderer>(new ImGuiUiRenderer(std::move(impl)));
}

void ImGuiUiRenderer::SetSnapshots(SnapshotSource* snapshots) {
    mImpl->painter.SetSnapshots(snapshots);
}

// Paints one frame in the order of its items, later ones on top, and returns the number of draw
// commands sent. The OpenGL context must be current.
int ImGuiUiRenderer::Render(const UiFrame& frame) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Our frame is in drawable pixels; ImGui draws in them too, so text is rasterised at its final size.
    io.DisplaySize = ImVec2(static_cast<float>(frame.width), static_cast<float>(frame.height));
    // Set after the SDL backend's NewFrame(), which writes its own display size and scale, and
    // before ImGui::NewFrame(), which reads them.
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    ImGui::NewFrame();
    // The background list takes drawing without a window being opened and covers the whole
    // display.
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    const auto height = static_cast<float>(frame.height);
    DrawListPainter& painter = mImpl->painter;
    painter.Begin(list, height);
    for (const UiDrawItem& item : frame.items) {
        switch (item.kind) {
        case UiDrawItem::Kind::Image:
            mImpl->DrawImage(list, painter, item);
            break;
        case UiDrawItem::Kind::Text:
            mImpl->DrawText(list, item, height);
            break;
        case UiDrawItem::Kind::Caret:
            mImpl->DrawCaret(list, item, height);
            break;
        case UiDrawItem::Kind::Joystick:
            // Set here because DrawJoystick() does not do it; DrawImage() and DrawIndicator() set
            // the scale themselves.
            painter.SetScale(item.scale);
            mImpl->DrawJoystick(painter, item);
            break;
        case UiDrawItem::Kind::Indicator:
            mImpl->DrawIndicator(list, painter, item);
            break;
        case UiDrawItem::Kind::FocusRing:
            painter.SetScale(item.scale);
            mImpl->DrawFocus(painter, item);
            break;
        }
    }
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    ImGui_ImplOpenGL3_RenderDrawData(data);
    int calls = 0;
    for (int i = 0; i < data->CmdListsCount; ++i) {
        for (const ImDrawCmd& command : data->CmdLists[i]->CmdBuffer) {
            // Empty commands and user callbacks are left out of the count, since neither draws
            // triangles through the backend.
            calls += command.ElemCount > 0 && !command.UserCallback ? 1 : 0;
        }
    }
    return calls;
}

} // namespace engine::imgui

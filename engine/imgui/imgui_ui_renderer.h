// engine/imgui/imgui_ui_renderer.h: the UI's drawing backend: Dear ImGui draw lists over the 3D frame.
//
// The retained UI (engine/ui.h) decides what is drawn and where; this backend only paints a UiFrame with
// ImGui's background draw list (no ImGui windows, no ImGui input) and ImGui's OpenGL 3 renderer, in
// drawable pixels. Text uses a real TTF font baked at several sizes, the nearest larger one chosen per
// text so that large text stays crisp. Fills (radial, horizontal, vertical) and rotations apply to any
// sprite, built-in or registered, by clipping and turning the triangles it drew.
#pragma once

#include "engine/ui.h"

#include <memory>
#include <string>

namespace engine::imgui {

struct FontFiles {
    std::string bold;    // the UI's main face
    std::string regular; // FontStyle::Normal; the bold face if missing

    // $SPRITZEL_FONT and $SPRITZEL_FONT_REGULAR, else DejaVu Sans (Bold) from fonts-dejavu-core.
    static FontFiles Default();
};

// How many corners a circle of `radiusPixels` is drawn with. Most take 24 to 128, for outlines that stay
// round at any size; a dot a few pixels across takes only as many as keep its edge within a twentieth of a
// pixel of the circle, since each corner costs the software rasteriser three triangles (one inside, two of
// the anti-aliased fringe), and a flag's grid of tiny stars is dozens of dots.
int CircleSegments(float radiusPixels);

class ImGuiUiRenderer final : public UiRenderer {
public:
    // With the window's GL context current. A missing font file is logged and ImGui's own font used.
    static std::unique_ptr<ImGuiUiRenderer> Create(void* sdlWindow, void* glContext, const FontFiles& fonts,
                                                   std::string& error,
                                                   const char* glslVersion = "#version 330 core");
    ~ImGuiUiRenderer() override;

    int Render(const UiFrame& frame) override;
    // Where sprites get snapshot pictures from (the window's graphics device); none by default.
    void SetSnapshots(SnapshotSource* snapshots);

private:
    struct Impl;
    explicit ImGuiUiRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

} // namespace engine::imgui

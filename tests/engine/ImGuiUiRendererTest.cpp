// tests/engine/ImGuiUiRendererTest.cpp: how the UI's drawing backend cuts its shapes.
#include "engine/imgui/imgui_ui_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

float ChordErrorPixels(float radius, int corners) {
    return radius * (1.0f - std::cos(std::numbers::pi_v<float> / static_cast<float>(corners)));
}

TEST(ImGuiUiRenderer, CirclesStayRoundWhileTinyDotsTakeFewCorners) {
    struct Case {
        float radius;
        int most; // corners it may take at most
    };
    // Outlines large enough to see keep the 24 to 128 corners they always had; dots a few pixels across (a
    // small flag's stars) take far fewer.
    for (const Case c : {Case{0.02f, 6}, Case{0.4f, 8}, Case{0.8f, 12}, Case{2.0f, 16}, Case{6.0f, 24},
                         Case{40.0f, 24}, Case{100.0f, 60}, Case{300.0f, 128}}) {
        SCOPED_TRACE(c.radius);
        const int corners = engine::imgui::CircleSegments(c.radius);
        EXPECT_GE(corners, 6);
        EXPECT_LE(corners, c.most);
        const int before = std::clamp(static_cast<int>(c.radius * 0.6f), 24, 128);
        if (corners < before) {
            EXPECT_LE(ChordErrorPixels(c.radius, corners), 0.05f);
        } else {
            EXPECT_EQ(corners, before);
        }
    }
}

} // namespace

// tests/e2e/WindowSmokeTest.cpp: the real program in a real window under Xvfb: the demo scene's screenshot
// shows a lit 3D view and the UI over it.
#include "support/Program.h"
#include "support/TempDir.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stb/stb_image.h>

namespace {

bool HaveXvfbRun() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char, decltype(&stbi_image_free)> pixels{nullptr, &stbi_image_free};

    glm::ivec3 At(int x, int y) const {
        const unsigned char* p = pixels.get() + (static_cast<size_t>(y) * width + x) * 3;
        return {p[0], p[1], p[2]};
    }
    // Distinct colours within a region (fractions of the picture, top-left origin).
    size_t Colours(float x0, float y0, float x1, float y1) const {
        std::set<int> colours;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y) {
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
                const glm::ivec3 c = At(x, y);
                colours.insert(c.r << 16 | c.g << 8 | c.b);
            }
        }
        return colours.size();
    }
};

Picture Load(const std::filesystem::path& path) {
    Picture picture;
    int channels = 0;
    picture.pixels.reset(stbi_load(path.string().c_str(), &picture.width, &picture.height, &channels, 3));
    return picture;
}

TEST(WindowSmoke, TheDemoScreenshotShowsTheSceneAndItsUi) {
    if (!HaveXvfbRun()) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs xvfb and xauth)";
    }
    test::TempDir scratch;
    const auto png = scratch / "demo.png";
    const std::string command = std::string("xvfb-run -a '") + SPRITZEL_BINARY +
                                "' --scene 999 --seed 1 --data-dir '" + scratch.path().string() +
                                "' --screenshot '" + png.string() + "' --frames 30 > '" +
                                (scratch / "log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << "see " << (scratch / "log");
    const Picture picture = Load(png);
    ASSERT_TRUE(picture.pixels) << "not a PNG";
    EXPECT_EQ(picture.width, 540); // the default portrait window
    EXPECT_EQ(picture.height, 960);
    // Lit, shaded 3D and anti-aliased UI make thousands of colours; a blank or flat frame has a handful.
    EXPECT_GT(picture.Colours(0.0f, 0.0f, 1.0f, 1.0f), 2000u);
    EXPECT_GT(picture.Colours(0.0f, 0.45f, 1.0f, 0.75f), 300u) << "the arena";
    EXPECT_GT(picture.Colours(0.1f, 0.03f, 0.9f, 0.3f), 300u) << "the panel's text and fills";
    // The panel is dark over a light sky; the floor is a light green.
    const glm::ivec3 panel = picture.At(250, 185);
    EXPECT_LT(panel.r + panel.g + panel.b, 3 * 90);
    // An off-screen indicator's red arrow sits at the right edge, pointing at the target out there.
    bool arrow = false;
    for (int y = picture.height / 3; y < picture.height * 2 / 3 && !arrow; ++y) {
        for (int x = picture.width - 60; x < picture.width && !arrow; ++x) {
            const glm::ivec3 c = picture.At(x, y);
            arrow = c.r > 200 && c.g < 110 && c.b < 110;
        }
    }
    EXPECT_TRUE(arrow);
    // The medal holds a snapshot: a lit orange ring the device drew into a texture (the stand-in it would
    // draw without one is a grey star).
    std::set<int> ringShades;
    int ringPixels = 0;
    for (int y = 28; y < 84; ++y) {
        for (int x = 445; x < 500; ++x) {
            const glm::ivec3 c = picture.At(x, y);
            if (c.r > 180 && c.g > 70 && c.g < 200 && c.b < 100) {
                ++ringPixels;
                ringShades.insert(c.r << 16 | c.g << 8 | c.b);
            }
        }
    }
    EXPECT_GT(ringPixels, 150) << "the medal's ring picture";
    EXPECT_GT(ringShades.size(), 20u) << "lit and shaded, not a flat fill";
    const glm::ivec3 floor = picture.At(picture.width / 2, picture.height * 2 / 3);
    EXPECT_GT(floor.g, floor.r);
    EXPECT_GT(floor.g, 150);
}

TEST(WindowSmoke, AScreenshotWithoutADisplayFailsClearly) {
    test::TempDir scratch;
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") + SPRITZEL_BINARY +
                                "' --scene 999 --screenshot '" + (scratch / "x.png").string() + "' > '" +
                                (scratch / "log").string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    EXPECT_NE(raw, 0);
    std::stringstream log;
    log << std::ifstream(scratch / "log").rdbuf();
    EXPECT_NE(log.str().find("needs a display"), std::string::npos) << log.str();
    const auto run = test::RunProgram({"--headless", "--screenshot", (scratch / "y.png").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("--screenshot needs a window"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(scratch / "x.png"));
}

} // namespace

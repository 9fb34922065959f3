// engine/gl/gl_device.h: the OpenGL 3.3 core (GLES 3.0-compatible) GraphicsDevice.
//
// Create() with the window's GL context current. Each frame Render() draws the RenderSystem's plan into
// the device's own multisampled buffers and resolves them into the window's back buffer (on a software
// rasteriser: it draws into single-sampled buffers, and one full-screen pass smooths their edges on the way
// to the window), and leaves that bound so that the UI backend draws over it; the program then swaps.
// Screenshots read the back buffer, so take them after the frame is drawn and before the swap: what a
// window keeps of a buffer after it has been swapped is the window system's business. Each batch is one
// instanced draw; a shadow pass adds one draw per casting batch (of its stand-in, where it has one).
// Snapshots (engine/render.h) are drawn once each into textures of their own.
#pragma once

#include "engine/render.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine::gl {

class GlDevice final : public GraphicsDevice, public SnapshotSource {
public:
    // Null, with `error` saying why, when the context lacks what the shaders need.
    static std::unique_ptr<GlDevice> Create(std::string& error);
    ~GlDevice() override;

    void Render(const RenderFrame& frame, RenderStats& stats) override;
    // Draws the snapshot on first use (with the window's frame bound again after it, so that the UI can
    // ask for pictures while it draws); 0 where the device has no off-screen target.
    uint64_t SnapshotTexture(const std::shared_ptr<const Snapshot>& snapshot) override;
    // The finished frame (3D and UI) as rows of RGB bytes, top row first; before the swap.
    void ReadPixels(std::vector<uint8_t>& rgb, int& width, int& height) const;
    bool SaveScreenshot(const std::filesystem::path& path, std::string& error) const;
    // Waits until the GPU has finished the frame (benchmarks time whole frames with it).
    void Finish() const;
    // The driver's name ("llvmpipe (LLVM 15.0.6, 256 bits)").
    const std::string& rendererName() const;

private:
    struct Impl;
    explicit GlDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

} // namespace engine::gl

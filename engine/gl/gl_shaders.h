// engine/gl/gl_shaders.h: the GLSL sources of the device's programs, written once for GLSL 3.30 core and
// GLSL ES 3.00 (the version line and precision come from the device).
#pragma once

namespace engine::gl::shaders {

// What the lit and billboard fragment shaders share: the scene's light, ambient and fog uniforms and
// Shade(), which lights one fragment. Compiled ahead of either fragment shader's own source.
extern const char* const kSurfaceLighting;

// What the lit, billboard and depth vertex shaders share: the position and the per-instance attributes
// (3–6 model matrix, 7 colour, 8 surface), InstanceModel() and ToLinear(). Compiled ahead of each one's own
// source.
extern const char* const kInstanceInputs;

// Lit, instanced surfaces: directional light with soft wrap, shadow map, hemisphere ambient, highlight,
// rim and distance fog. Attributes: 0 position, 1 normal, 2 colour; per instance 3–6 model matrix,
// 7 colour, 8 surface (emission, smoothness, rim).
extern const char* const kLitVertex;
extern const char* const kLitFragment;
// Billboards: quads the plan has turned to the camera, shaded as spheres seen from the front with a soft
// see-through rim; no shadow. The same attributes (normal and vertex colour unused).
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;
// Depth only, for the shadow map (the same instanced attributes).
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
// The sky gradient behind everything, from one full-screen triangle.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Edge smoothing of a finished single-sampled frame (the classic fast approximate anti-aliasing): where
// the picture has no multisampling, this reads the frame's texture once and writes the smoothed frame.
extern const char* const kScreenVertex;
extern const char* const kSmoothEdgesFragment;

} // namespace engine::gl::shaders

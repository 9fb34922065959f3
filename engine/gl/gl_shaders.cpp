// engine/gl/gl_shaders.cpp: GLSL sources. Colours arrive in sRGB; lighting happens in linear light and
// the result goes back to sRGB, so falloff and highlights look right on an 8-bit target.
#include "engine/gl/gl_shaders.h"

namespace engine::gl::shaders {

// Holds the GLSL text of the renderer's programs as string constants, so a change here takes
// effect when a program is compiled at run time. An instanced vertex shader reads its model matrix
// and tint through kInstanceInputs; the lit and billboard fragments then pass normal, eye
// direction, linear colour and surface values to Shade() in kSurfaceLighting, which returns sRGB.
// Names declared in a shared block must not be declared again in the source that follows it. The
// sky and screen shaders stand alone and declare their own uniforms. Outputs of a vertex shader
// must match its fragment shader's inputs by name and type.
const char* const kSurfaceLighting = R"(
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;
// The light and ambient colours come in linear light already: they are the same for every fragment.
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uAmbientIntensity;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, end, on

// c^(1/2.2) from square roots: a square root is one instruction on a software rasteriser, where pow() is a
// log2 and an exp2 per channel. Within a quarter of an 8-bit step of pow() on 0..1, and above 1 past it.
vec3 ToSrgb(vec3 c) {
    vec3 r2 = sqrt(max(c, vec3(0.0)));
    vec3 r4 = sqrt(r2);
    vec3 r8 = sqrt(r4);
    return 0.90367878 * r2 + 0.17169959 * r4 - 0.03692680 * r8 - 0.03883114 * c;
}

// A surface of colour `base` (linear light) with normal `n` seen along `toEye`, `shadow` of the light
// reaching it (0..1); surface: emission, smoothness, rim. The result is in sRGB, fogged by its distance from
// the eye.
vec3 Shade(vec3 n, vec3 toEye, vec3 base, vec4 surface, float shadow, float distance) {
    vec3 toLight = -uLightDirection;
    vec3 light = uLightColor;

    float facing = dot(n, toLight);
    float diffuse = max((facing + 0.3) / 1.3, 0.0);  // a soft wrap keeps the dark side readable
    float lit = diffuse * mix(0.35, 1.0, shadow);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) * uAmbientIntensity;

    float smoothness = surface.y;
    vec3 halfway = normalize(toLight + toEye);
    float power = mix(6.0, 96.0, smoothness);
    float highlight = pow(max(dot(n, halfway), 0.0), power) * smoothness * max(facing, 0.0) * shadow;
    float away = 1.0 - max(dot(n, toEye), 0.0);
    float rim = away * away * away * surface.z;

    vec3 color = base * (ambient + light * lit) + light * highlight * 0.5 + rim * uAmbientSky * 0.55;
    color = mix(color, base, surface.x);
    color = ToSrgb(color);
    if (uFog.z > 0.5) {
        float fog = clamp((distance - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
        color = mix(color, uFogColor, fog * fog);
    }
    return color;
}
)";

// Locations 1 and 2 are left free here because kLitVertex declares its normal and vertex colour
// there. The four aModel vectors are matrix columns, so aModel3 carries the translation, which
// kBillboardVertex uses as the quad's centre.
const char* const kInstanceInputs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;
layout(location = 8) in vec4 aSurface;

mat4 InstanceModel() { return mat4(aModel0, aModel1, aModel2, aModel3); }

// sRGB to linear light per vertex: a part's corners share its colour, so this is what each fragment would
// get, for a fraction of the pow() calls (dear on a software rasteriser).
vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
)";

// The tint is multiplied in while both colours are still sRGB, and the product is converted once;
// alpha is not converted. On an axis scaled by 2 the normal is divided by 4 and multiplied by 2,
// which leaves the required half, and 1e-8 keeps an axis scaled to zero from dividing by zero.
// vNormal is not of unit length, so the fragment shader normalises it.
const char* const kLitVertex = R"(
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;

uniform mat4 uViewProjection;
uniform mat4 uShadowViewProjection;

out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vSurface;
out vec4 vShadow;

void main() {
    mat4 model = InstanceModel();
    vec4 world = model * vec4(aPosition, 1.0);
    // The inverse transpose of a rotation-and-scale matrix is the matrix over the squared scales.
    vec3 scale2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz),
                       dot(model[2].xyz, model[2].xyz));
    vNormal = mat3(model) * (aNormal / max(scale2, vec3(1e-8)));
    vWorld = world.xyz;
    vec4 color = aColor * aTint;
    vColor = vec4(ToLinear(color.rgb), color.a);
    vSurface = aSurface;
    vShadow = uShadowViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// The normal of a back face is flipped before Shadow() and Shade() use it, so both work with the
// side that is seen. Points outside the shadow map count as fully lit. The bias is taken off the
// compared depth: 0.0006 for a surface facing the light, rising to 0.0025 at a right angle or
// beyond, so that a surface does not shadow itself.
const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vSurface;
in vec4 vShadow;

uniform float uShadowOn;
uniform highp sampler2DShadow uShadowMap;

out vec4 fragColor;

float Shadow(float facing) {
    if (uShadowOn < 0.5) {
        return 1.0;
    }
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) {
        return 1.0;
    }
    // Surfaces turned away from the light need a larger bias.
    float bias = mix(0.0025, 0.0006, clamp(facing, 0.0, 1.0));
    // One filtered tap: the sampler compares the 2x2 texels around the point and blends the results, so a
    // shadow's edge is a texel soft. Four such taps (a 3x3 tent, a texel softer still) cost a full-lobby
    // match 7% more CPU per frame on llvmpipe, where this runs for every pixel of the floor.
    return texture(uShadowMap, vec3(p.xy, p.z - bias));
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) {
        n = -n;
    }
    vec3 toEye = uCameraPosition - vWorld;
    float distance = length(toEye);
    toEye /= max(distance, 1e-6);
    float shadow = Shadow(dot(n, -uLightDirection));
    fragColor = vec4(Shade(n, toEye, vColor.rgb, vSurface, shadow, distance), vColor.a);
}
)";

// Doubling the position maps a quad of -0.5..0.5 to corners of -1..1, the range in which the
// fragment shader's disc has radius 1. The distance is measured to the instance's centre, so one
// blob is fogged evenly.
const char* const kBillboardVertex = R"(

uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;

out vec2 vCorner;
out vec3 vAcross;
out vec3 vAlong;
out vec3 vToward;
out vec4 vColor;
out vec4 vSurface;
out float vDistance;

void main() {
    mat4 model = InstanceModel();
    vCorner = aPosition.xy * 2.0;
    // The plan has turned the quad to the camera: its axes are the sphere's frame.
    vAcross = normalize(aModel0.xyz);
    vAlong = normalize(aModel1.xyz);
    vToward = normalize(aModel2.xyz);
    vColor = vec4(ToLinear(aTint.rgb), aTint.a);
    vSurface = aSurface;
    vDistance = length(uCameraPosition - aModel3.xyz);
    gl_Position = uViewProjection * (model * vec4(aPosition, 1.0));
}
)";

const char* const kBillboardFragment = R"(
in vec2 vCorner;
in vec3 vAcross;
in vec3 vAlong;
in vec3 vToward;
in vec4 vColor;
in vec4 vSurface;
in float vDistance;

out vec4 fragColor;

void main() {
    // The disc inside the quad, seen as the front half of a sphere. Outside it the fragment is shaded but
    // left fully see-through: cheaper on a software rasteriser than discarding it, which would keep the
    // depth test from running early.
    // The rim fades over about a pixel, half covered where the sphere's outline runs, as a sphere's edge
    // pixels are; a blob only a few pixels across still reaches full cover at its middle.
    float r2 = dot(vCorner, vCorner);
    float edge = clamp((1.0 - r2) / clamp(fwidth(r2) * 1.5, 1e-4, 1.0) + 0.5, 0.0, 1.0);
    float bulge = sqrt(max(1.0 - r2, 0.0));
    vec3 n = normalize(vAcross * vCorner.x + vAlong * vCorner.y + vToward * bulge);
    vec3 color = Shade(n, vToward, vColor.rgb, vSurface, 1.0, vDistance);
    // A blob a few pixels across has no room for a surface's tight highlight: a broad glint of the light,
    // as bright as the blob is smooth, is what makes it read as wet and round.
    vec3 halfway = normalize(vToward - uLightDirection);
    float toward = max(dot(n, halfway), 0.0);
    float toward4 = toward * toward * toward * toward; // products, not pow(): no exp2/log2 per fragment
    float glint = toward4 * toward4 * toward4 * vSurface.y * 0.45;
    fragColor = vec4(min(color + glint, vec3(1.0)), vColor.a * edge);
}
)";

// Positions go through the same InstanceModel() as in kLitVertex, so a shadow keeps the shape of
// what is drawn. For the lookup to line up, uViewProjection must hold here the matrix that
// kLitVertex receives as uShadowViewProjection.
const char* const kDepthVertex = R"(

uniform mat4 uViewProjection;

void main() {
    mat4 model = InstanceModel();
    gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

// The colour is a constant; depth comes from the rasteriser, since the shader neither discards nor
// writes gl_FragDepth.
const char* const kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Drawn as three vertices without attributes: gl_VertexID alone gives the corners. With z equal to
// w the depth is exactly 1, so over a buffer cleared to 1 the depth test has to accept equal
// values or no sky appears.
const char* const kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec4 vFar;
void main() {
    // One triangle that covers the screen: (-1,-1), (3,-1), (-1,3), on the far plane, so that it fills
    // only what the scene left uncovered.
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    // Homogeneous, so that it interpolates exactly across the screen.
    vFar = uInverseViewProjection * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray runs from the camera to the unprojected far point, after the division by w that the
// vertex shader left undone. At the horizon t is 0, so both halves meet in uSkyHorizon; abs() is
// needed because pow() is undefined for a negative base. The sun is a narrow 600th power (512 + 64
// + 12 + 12) over a broad 12th power. The colours are written as given, without ToSrgb().
const char* const kSkyFragment = R"(
in vec4 vFar;
uniform vec3 uCameraPosition;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
out vec4 fragColor;

void main() {
    vec3 direction = normalize(vFar.xyz / vFar.w - uCameraPosition);
    float up = direction.y;
    // One pow() for either half: both sides of a select are worked out for every pixel.
    bool above = up >= 0.0;
    float t = pow(abs(up), above ? 0.55 : 0.45);
    vec3 color = mix(uSkyHorizon, above ? uSkyTop : uSkyBottom, t);
    // The sun's powers by squaring: whole powers need no pow().
    float sun = max(dot(direction, -uLightDirection), 0.0);
    float sun4 = sun * sun;
    sun4 *= sun4;
    float sun8 = sun4 * sun4;
    float sun12 = sun8 * sun4;
    float sun64 = sun8 * sun8;
    sun64 *= sun64;
    sun64 *= sun64;
    float sun512 = sun64 * sun64;
    sun512 *= sun512;
    sun512 *= sun512;
    float sun600 = sun512 * sun64 * sun12 * sun12;
    color += uLightColor * (sun600 * 0.9 + sun12 * 0.12);
    fragColor = vec4(color, 1.0);
}
)";

// The same oversized triangle as in kSkyVertex. Its corners give vUv values of 0 and 2, so the
// visible part runs from 0 to 1.
const char* const kScreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The fetches use gl_FragCoord as a texel index, so the target must match the frame pixel for
// pixel. With a brightest sample of 0.8 the contrast has to reach 0.1 before anything is blurred;
// in dark areas the floor of 0.0312 applies. For a dark left and bright right side the direction
// is (0, -2), which blurs up and down the edge, up to 8 texels before the taps' fractions.
// `reduce` keeps the divisor above zero there. If the wide blur leaves the brightness range of the
// five samples, it has reached past the edge and the nearer pair is used.
const char* const kSmoothEdgesFragment = R"(
in vec2 vUv;
uniform sampler2D uFrame;
uniform vec2 uTexel;
out vec4 fragColor;

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
    // The middle and its diagonal neighbours are whole texels: unfiltered fetches, far cheaper on a
    // software rasteriser than filtered ones. Only the blur along an edge needs filtering.
    ivec2 at = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uFrame, 0) - 1;
    vec3 middle = texelFetch(uFrame, at, 0).rgb;
    float nw = Luma(texelFetch(uFrame, clamp(at + ivec2(-1, -1), ivec2(0), last), 0).rgb);
    float ne = Luma(texelFetch(uFrame, clamp(at + ivec2(1, -1), ivec2(0), last), 0).rgb);
    float sw = Luma(texelFetch(uFrame, clamp(at + ivec2(-1, 1), ivec2(0), last), 0).rgb);
    float se = Luma(texelFetch(uFrame, clamp(at + ivec2(1, 1), ivec2(0), last), 0).rgb);
    float m = Luma(middle);
    float lowest = min(m, min(min(nw, ne), min(sw, se)));
    float highest = max(m, max(max(nw, ne), max(sw, se)));
    // Flat areas (most of the picture) stay as they are.
    if (highest - lowest < max(0.0312, highest * 0.125)) {
        fragColor = vec4(middle, 1.0);
        return;
    }
    // Blur along the edge, across the direction the brightness changes in.
    vec2 direction = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * (0.25 / 8.0), 1.0 / 128.0);
    float scale = 1.0 / (min(abs(direction.x), abs(direction.y)) + reduce);
    direction = clamp(direction * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 near = 0.5 * (texture(uFrame, vUv + direction * (1.0 / 3.0 - 0.5)).rgb +
                       texture(uFrame, vUv + direction * (2.0 / 3.0 - 0.5)).rgb);
    vec3 wide = near * 0.5 + 0.25 * (texture(uFrame, vUv - direction * 0.5).rgb +
                                     texture(uFrame, vUv + direction * 0.5).rgb);
    float wideLuma = Luma(wide);
    fragColor = vec4(wideLuma < lowest || wideLuma > highest ? near : wide, 1.0);
}
)";

} // namespace engine::gl::shaders

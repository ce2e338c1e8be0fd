#version 430 core
// The UI tree's pass: one instanced quad per record of UiRecords, in the
// target's physical pixels (origin top left, y down). A record is a rounded
// box with per-side borders (outlines are boxes too), a linear or conic
// gradient, an image (stretched or tiled) or one glyph of the shared atlas.
// Pixels outside the record's clip rectangle are dropped.

struct UiRecord {
    vec4 rect;           // x0, y0, x1, y1 of the quad
    vec4 clip;           // x0, y0, x1, y1
    vec4 color;          // box fill, image tint or glyph colour
    vec4 uv;             // u0, v0 (top left), u1, v1 (bottom right)
    vec4 radius;         // top-left, top-right, bottom-right, bottom-left
    vec4 border;         // left, top, right, bottom widths
    vec4 border_left;
    vec4 border_top;
    vec4 border_right;
    vec4 border_bottom;
    vec4 extra;          // tile size (x, y); gradient angle (x), conic centre (y, z)
    uvec4 info;          // x: kind, y: first stop, z: stop count
};

layout(std430, binding = 0) readonly buffer UiRecords {
    UiRecord records[];
};

const uint KIND_BOX = 0u;
const uint KIND_LINEAR = 1u;
const uint KIND_CONIC = 2u;
const uint KIND_IMAGE = 3u;
const uint KIND_TILED = 4u;
const uint KIND_GLYPH = 5u;

uniform vec2 u_target_size;
uniform uint u_top_row_first;
uniform uint u_base;

#ifdef VERTEX
flat out uint v_index;
out vec2 v_pos;
#ifdef STRETCHED_IMAGES_ONLY
// The record's fields this build reads, handed on per quad: a fragment
// then reads no record of its own.
flat out vec4 v_rect;
flat out vec4 v_clip;
flat out vec4 v_color;
flat out vec4 v_uv;
#endif

const vec2 CORNERS[6] = vec2[6](
    vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
    vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));

void main() {
    uint index = u_base + uint(gl_InstanceID);
    UiRecord d = records[index];
    vec2 pos = mix(d.rect.xy, d.rect.zw, CORNERS[gl_VertexID]);
    vec2 ndc = pos / u_target_size * 2.0 - 1.0;
    // The window shows its last row at the top; images hold their top first.
    if (u_top_row_first == 0u) ndc.y = -ndc.y;
    v_index = index;
    v_pos = pos;
#ifdef STRETCHED_IMAGES_ONLY
    v_rect = d.rect;
    v_clip = d.clip;
    v_color = d.color;
    v_uv = d.uv;
#endif
    gl_Position = vec4(ndc, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
struct Stop {
    vec4 color;
    vec4 at;  // x: a fraction (linear) or an angle in radians (conic)
};

layout(std430, binding = 1) readonly buffer UiStops {
    Stop stops[];
};

// Single-channel glyph pages read as (1, 1, 1, coverage).
layout(binding = 0) uniform sampler2D u_texture;

flat in uint v_index;
in vec2 v_pos;
out vec4 o_color;

const float TAU = 6.28318530718;

// Signed distance to a box with one radius per corner; negative inside.
float rounded_box(vec2 p, vec4 rect, vec4 r) {
    vec2 centre = (rect.xy + rect.zw) * 0.5;
    vec2 half_size = max((rect.zw - rect.xy) * 0.5, vec2(0.0));
    vec2 q = p - centre;
    float radius = q.x < 0.0 ? (q.y < 0.0 ? r.x : r.w) : (q.y < 0.0 ? r.y : r.z);
    vec2 e = abs(q) - half_size + radius;
    return min(max(e.x, e.y), 0.0) + length(max(e, vec2(0.0))) - radius;
}

float coverage(float distance) { return clamp(0.5 - distance, 0.0, 1.0); }

// `top` over `below`, straight alpha.
vec4 over(vec4 top, vec4 below) {
    float a = top.a + below.a * (1.0 - top.a);
    if (a <= 0.0) return vec4(0.0);
    return vec4((top.rgb * top.a + below.rgb * below.a * (1.0 - top.a)) / a, a);
}

vec4 box(UiRecord d, vec2 p) {
    vec4 inner_rect = d.rect + vec4(d.border.x, d.border.y, -d.border.z, -d.border.w);
    vec4 inner_radius = max(d.radius - vec4(max(d.border.x, d.border.y), max(d.border.z, d.border.y),
                                             max(d.border.z, d.border.w), max(d.border.x, d.border.w)),
                            vec4(0.0));
    float inside = coverage(rounded_box(p, inner_rect, inner_radius));
    // In the border, the side whose edge is nearest for its width owns the
    // pixel: corners split along their diagonal, as bevels need.
    const float FAR = 1e30;
    float left = d.border.x > 0.0 ? (p.x - d.rect.x) / d.border.x : FAR;
    float top = d.border.y > 0.0 ? (p.y - d.rect.y) / d.border.y : FAR;
    float right = d.border.z > 0.0 ? (d.rect.z - p.x) / d.border.z : FAR;
    float bottom = d.border.w > 0.0 ? (d.rect.w - p.y) / d.border.w : FAR;
    vec4 side = d.border_left;
    float nearest = left;
    if (top < nearest) { nearest = top; side = d.border_top; }
    if (right < nearest) { nearest = right; side = d.border_right; }
    if (bottom < nearest) { nearest = bottom; side = d.border_bottom; }
    vec4 c = mix(over(side, d.color), d.color, inside);
    c.a *= coverage(rounded_box(p, d.rect, d.radius));
    return c;
}

vec4 gradient_at(UiRecord d, float t) {
    uint first = d.info.y;
    uint count = d.info.z;
    if (count == 0u) return vec4(0.0);
    if (t <= stops[first].at.x) return stops[first].color;
    for (uint i = 1u; i < count; ++i) {
        Stop a = stops[first + i - 1u];
        Stop b = stops[first + i];
        if (t < b.at.x) {
            float span = b.at.x - a.at.x;
            return span > 0.0 ? mix(a.color, b.color, (t - a.at.x) / span) : b.color;
        }
    }
    return stops[first + count - 1u].color;
}

vec4 gradient(UiRecord d, vec2 p) {
    vec2 size = d.rect.zw - d.rect.xy;
    float t;
    if (d.info.x == KIND_LINEAR) {
        // The angle runs clockwise from "towards the top"; y grows downwards.
        float a = d.extra.x;
        vec2 dir = vec2(sin(a), -cos(a));
        float len = abs(size.x * dir.x) + abs(size.y * dir.y);
        vec2 centre = (d.rect.xy + d.rect.zw) * 0.5;
        t = len > 0.0 ? dot(p - centre, dir) / len + 0.5 : 0.0;
    } else {
        vec2 q = p - (d.rect.xy + d.extra.yz * size);
        t = atan(q.x, -q.y) - d.extra.x;
        t = mod(t, TAU);
    }
    vec4 c = gradient_at(d, t);
    c.a *= coverage(rounded_box(p, d.rect, d.radius));
    return c;
}

#if defined(KEPT_PICTURE)
// Built on its own for the pass's kept picture, laid pixel for pixel over
// its target and unclipped: it reads no record, so a frame that only shows
// the picture again costs a plain copy of it.
void main() {
    o_color = texture(u_texture, v_pos / u_target_size);
}
#elif defined(STRETCHED_IMAGES_ONLY)
// Built on its own for runs of stretched images, their path alone.
flat in vec4 v_rect;
flat in vec4 v_clip;
flat in vec4 v_color;
flat in vec4 v_uv;

void main() {
    vec2 p = v_pos;
    if (p.x < v_clip.x || p.y < v_clip.y || p.x >= v_clip.z || p.y >= v_clip.w) discard;
    vec2 size = max(v_rect.zw - v_rect.xy, vec2(1e-6));
    o_color = texture(u_texture, mix(v_uv.xy, v_uv.zw, (p - v_rect.xy) / size)) * v_color;
}
#else
void main() {
    UiRecord d = records[v_index];
    vec2 p = v_pos;
    if (p.x < d.clip.x || p.y < d.clip.y || p.x >= d.clip.z || p.y >= d.clip.w) discard;
    vec2 size = max(d.rect.zw - d.rect.xy, vec2(1e-6));
    uint kind = d.info.x;
    if (kind == KIND_BOX) {
        o_color = box(d, p);
    } else if (kind == KIND_LINEAR || kind == KIND_CONIC) {
        o_color = gradient(d, p);
    } else if (kind == KIND_TILED) {
        vec2 cell = fract((p - d.rect.xy) / max(d.extra.xy, vec2(1e-6)));
        o_color = texture(u_texture, mix(d.uv.xy, d.uv.zw, cell)) * d.color;
    } else {
        vec4 texel = texture(u_texture, mix(d.uv.xy, d.uv.zw, (p - d.rect.xy) / size));
        o_color = kind == KIND_GLYPH ? vec4(d.color.rgb, d.color.a * texel.a) : texel * d.color;
    }
}
#endif
#endif

#version 430 core
// Built-in sprite shader of the 2D pass. Each instance is one record of
// DrawInstances; the six vertices of its quad come from gl_VertexID, so no
// vertex buffers are needed. World space is y-up; texture row 0 is the top
// of the image, so the quad's top edge samples v0.

#ifdef VERTEX
struct DrawInstance {
    vec4 rect;   // left, bottom, width, height (world units)
    vec4 uv;     // u0, v0 (top-left), u1, v1 (bottom-right)
    vec4 color;  // tint
    uvec4 tag;   // x: the draw's tag (unused here); y: 1 for plain colour
};

layout(std430, binding = 0) readonly buffer DrawInstances {
    DrawInstance instances[];
};

uniform mat4 u_view_proj;
uniform uint u_instance_base;

out vec2 v_uv;
out vec4 v_color;
flat out uint v_plain;

// Two triangles; (0, 0) is the bottom-left corner.
const vec2 CORNERS[6] = vec2[6](
    vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
    vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));

void main() {
    DrawInstance d = instances[u_instance_base + uint(gl_InstanceID)];
    vec2 corner = CORNERS[gl_VertexID];
    vec2 world = d.rect.xy + corner * d.rect.zw;
    v_uv = vec2(mix(d.uv.x, d.uv.z, corner.x), mix(d.uv.w, d.uv.y, corner.y));
    v_color = d.color;
    v_plain = d.tag.y;
    gl_Position = u_view_proj * vec4(world, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
// Single-channel (R8) textures are swizzled to (1, 1, 1, r), so glyph
// coverage atlases come out as the tint with the coverage as alpha.
layout(binding = 0) uniform sampler2D u_texture;

in vec2 v_uv;
in vec4 v_color;
flat in uint v_plain;
out vec4 o_color;

// A quad of plain colour shares its draw with sprites of any texture, and
// samples none.
void main() {
    o_color = v_plain != 0u ? v_color : texture(u_texture, v_uv) * v_color;
}
#endif

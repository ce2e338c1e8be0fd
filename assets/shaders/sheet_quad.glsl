// What every shader drawing one quad per entity from a sheet and a
// per-instance record shares, included after its #version line: the sheet on
// texture unit 0 and, in the vertex stage, what the 2D pass hands each draw.
// A draw's record gives the quad's rectangle in world units and, as its tag,
// the index of the entity's own record in the shader's record buffer, which
// each shader declares itself (binding 3), like its uniform blocks.

layout(binding = 0) uniform sampler2D u_texture;

#ifdef VERTEX
struct DrawInstance {
    vec4 rect;   // left, bottom, width, height (world units)
    vec4 uv;
    vec4 color;
    uvec4 tag;   // x: the record's index
};

layout(std430, binding = 0) readonly buffer DrawInstances {
    DrawInstance instances[];
};

uniform mat4 u_view_proj;
uniform uint u_instance_base;

// Two triangles; (0, 0) is the bottom-left corner.
const vec2 CORNERS[6] = vec2[6](
    vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
    vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
#endif

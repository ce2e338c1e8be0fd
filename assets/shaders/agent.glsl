#version 430 core
// Creatures: each is a 64 x 64 quad centred on its entity, whose tag is the
// index of its record in `AgentInstances`. The record lists up to six sprite
// ids (cells of a `grid` by `grid` raster of the sheet, counted row by row
// from the top-left), drawn in order, each over the ones before. A cell is
// placed with its bottom-right corner on the quad's bottom-right corner (the
// creature's own tile), moved by `shift` pixels left and up; only the part of
// the cell inside `bounds` (left, top, width, height in cell pixels) is drawn.
// Colour keys: a texel of pure yellow, red, green or blue (within `param0`)
// is not drawn as it stands but tints what lies under it (or paints, over
// nothing) with the palette colour of the head, body, legs or feet byte of
// `outfit_colors`. A hovered creature is brightened by `param1`; `param2`
// scales the opacity.

#include "sheet_quad.glsl"

struct AgentInstance {
    uint sprite_ids[6]; // offset 0
    uint layer_count;   // offset 24
    uint outfit_colors; // offset 28
    vec4 bounds;        // offset 32
    vec2 shift;         // offset 48
    uint hovered;       // offset 56; the element's stride is 64
};

layout(std430, binding = 3) readonly buffer AgentInstances {
    AgentInstance records[];
};

layout(std140, binding = 2) uniform AgentParams {
    vec2 grid;
    float param0;
    float param1;
    float param2;
};

#ifdef VERTEX
out vec2 v_cell_px;      // the point in cell pixels, y down from the cell's top
flat out uint v_record;

void main() {
    DrawInstance d = instances[u_instance_base + uint(gl_InstanceID)];
    AgentInstance r = records[d.tag.x];
    vec2 corner = CORNERS[gl_VertexID];

    vec2 cell_size = vec2(textureSize(u_texture, 0)) / max(grid, vec2(1.0));
    // Only the box is covered: the corner in cell pixels, y down.
    vec2 in_cell = r.bounds.xy + vec2(corner.x, 1.0 - corner.y) * r.bounds.zw;
    // One world unit per cell pixel; the cell's bottom-right corner on the
    // quad's bottom-right corner.
    vec2 right_bottom = vec2(d.rect.x + d.rect.z, d.rect.y);
    vec2 world = vec2(right_bottom.x - cell_size.x + in_cell.x - r.shift.x,
                      right_bottom.y + cell_size.y - in_cell.y + r.shift.y);
    v_cell_px = in_cell;
    v_record = d.tag.x;
    gl_Position = u_view_proj * vec4(world, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_cell_px;
flat in uint v_record;
out vec4 o_color;

// A palette of 19 hues in 7 shades, then greys: index 0 is white.
vec3 palette(uint index) {
    if (index >= 133u) {
        float g = 1.0 - float(index - 133u) / 122.0;
        return vec3(g);
    }
    uint hue = index % 19u;
    uint shade = index / 19u;
    if (hue == 0u) return vec3(1.0 - float(shade) / 7.0);
    float h = float(hue - 1u) / 18.0 * 6.0;
    vec3 rgb = clamp(abs(mod(h + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
    float light = 1.0 - float(shade) / 8.0;
    float sat = 0.35 + 0.65 * float(shade + 1u) / 7.0;
    return mix(vec3(1.0), rgb, clamp(sat, 0.0, 1.0)) * light;
}

// Which part a colour key stands for (0 head, 1 body, 2 legs, 3 feet), or -1.
int key_part(vec3 c) {
    float t = param0;
    if (all(lessThan(abs(c - vec3(1.0, 1.0, 0.0)), vec3(t)))) return 0;
    if (all(lessThan(abs(c - vec3(1.0, 0.0, 0.0)), vec3(t)))) return 1;
    if (all(lessThan(abs(c - vec3(0.0, 1.0, 0.0)), vec3(t)))) return 2;
    if (all(lessThan(abs(c - vec3(0.0, 0.0, 1.0)), vec3(t)))) return 3;
    return -1;
}

void main() {
    AgentInstance r = records[v_record];
    vec2 sheet = vec2(textureSize(u_texture, 0));
    uint columns = max(uint(grid.x), 1u);
    vec2 cell_size = sheet / max(grid, vec2(1.0));
    vec2 px = clamp(v_cell_px, vec2(0.0), cell_size - vec2(0.001));

    vec4 result = vec4(0.0);
    uint count = min(r.layer_count, 6u);
    for (uint i = 0u; i < count; ++i) {
        uint id = r.sprite_ids[i];
        vec2 cell = vec2(float(id % columns), float(id / columns));
        vec4 texel = texture(u_texture, (cell * cell_size + px) / sheet);
        if (texel.a <= 0.0) continue;
        int part = key_part(texel.rgb);
        if (part >= 0) {
            vec3 tint = palette((r.outfit_colors >> (8u * uint(part))) & 0xFFu);
            vec3 under = result.a > 0.0 ? result.rgb : vec3(1.0);
            result = vec4(under * tint, max(result.a, texel.a));
        } else {
            result = vec4(mix(result.rgb, texel.rgb, texel.a), texel.a + result.a * (1.0 - texel.a));
        }
    }
    if (result.a <= 0.0) discard;
    if (r.hovered != 0u) result.rgb = min(result.rgb + vec3(param1), vec3(1.0));
    o_color = vec4(result.rgb, result.a * param2);
}
#endif

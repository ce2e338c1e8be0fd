#version 430 core
// Sprites cut from a sheet by a per-instance record: map items, effects and
// missiles. The mesh is a quad of one sheet cell, centred on its entity; its
// tag is the index of its record in `Instances`. The record names the cell
// (sprite id, counted row by row from the top-left cell of a grid of
// `grid_size` columns and rows, each `sprite_size` pixels), the part of the
// cell to show (the box, in pixels from the cell's top-left corner) and a
// shift in pixels (right and down). Only the box is drawn, where it lies in
// the full cell, so the pieces of a cut sprite line up into the whole.

#include "sheet_quad.glsl"

struct SpriteInstance {
    uvec2 sprite;  // x: sprite id; y: unused, 0
    vec2 box_min;  // left, top (pixels in the cell)
    vec2 box_size; // width, height (pixels)
    vec2 shift;    // right, down (pixels)
};

layout(std430, binding = 3) readonly buffer Instances {
    SpriteInstance records[];
};

layout(std140, binding = 2) uniform GridSize {
    vec2 grid_size;
};

layout(std140, binding = 4) uniform SpriteSize {
    vec2 sprite_size;
};

#ifdef VERTEX
out vec2 v_uv;

void main() {
    DrawInstance d = instances[u_instance_base + uint(gl_InstanceID)];
    SpriteInstance r = records[d.tag.x];
    vec2 corner = CORNERS[gl_VertexID];

    // The corner in cell pixels, y down from the cell's top edge.
    vec2 in_cell = r.box_min + vec2(corner.x, 1.0 - corner.y) * r.box_size;

    uint columns = max(uint(grid_size.x), 1u);
    vec2 cell = vec2(float(r.sprite.x % columns), float(r.sprite.x / columns));
    vec2 texel = cell * sprite_size + in_cell;
    v_uv = texel / vec2(textureSize(u_texture, 0));

    // World units per cell pixel: the quad is one cell, scaled by its entity.
    vec2 per_pixel = d.rect.zw / max(sprite_size, vec2(1.0));
    vec2 shown = in_cell + r.shift;
    vec2 world = vec2(d.rect.x + shown.x * per_pixel.x, d.rect.y + d.rect.w - shown.y * per_pixel.y);
    gl_Position = u_view_proj * vec4(world, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
out vec4 o_color;

void main() {
    o_color = texture(u_texture, v_uv);
}
#endif

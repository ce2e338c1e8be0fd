// The creature spawner: one creature entity with its record slot, its sheet
// group's shared material and quad, and its heads-up children.
#include <algorithm>

#include <engine/ecs/world.hpp>
#include <engine/render/components.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/pointer.hpp>
#include <text_outline/component.hpp>

#include "agent/glide.hpp"
#include "agent/hud.hpp"
#include "agent/instancing.hpp"
#include "agent/movement.hpp"
#include "camera.hpp"
#include "core/animation.hpp"
#include "game_ui/assets.hpp"
#include "map/draw_order.hpp"
#include "map/storage.hpp"
#include "map/tile_agents.hpp"
#include "overlay.hpp"

namespace agent::instancing {

namespace {

using components::Agent;
using components::FacingBoxes;
using engine::render::Anchor;
using engine::render::Color;
using engine::render::Sprite;
using engine::render::Vec2;

// The name, the frames and their fills of the heads-up set.
constexpr float kNameSize = 11.0F;
constexpr float kNameLineHeight = 13.0F;
constexpr Vec2 kFrameSize{31.0F, 4.0F};
constexpr float kFillLeft = -14.5F;

// Takes the boxes in file order. A list longer than the array is cut to the array's size, so the
// copy stays inside both.
FacingBoxes four_boxes(const core::sprite::SpriteConfig& config) {
  // The sprite file guarantees four; a shorter list leaves zero boxes.
  FacingBoxes boxes{};
  std::copy_n(config.boxes.begin(), std::min(config.boxes.size(), boxes.size()), boxes.begin());
  return boxes;
}

// A creature's quad, centred on its entity, and its group's material.
core::instance_buffer::SheetGroup agent_group(const core::sprite::SpriteSheet& sheet,
                                              const engine::render::StorageBufferHandle& buffer) {
  // Only the handles and the grid are set here; the tolerance, brightening and opacity keep the
  // defaults of `AgentMaterial`. `spawn_agent` hands this function to the group lookup as the
  // maker of a group's mesh and material.
  material::AgentMaterial made;
  made.texture = sheet.texture();
  made.instances = buffer;
  made.grid = sheet.grid_size();
  return {engine::render::RectMesh{{kQuadSize, kQuadSize}, Anchor::center()},
          engine::render::MaterialHandle(made.to_material2d())};
}

// Everything a heads-up entity carries besides its own look.
template <class... C>
engine::Entity spawn_hud_part(engine::Commands& commands, engine::Entity parent,
                              engine::Transform at, engine::Visibility visibility, C&&... look) {
  // The HUD layer and the ignored pointer are added here for the root, label, frames and fills
  // alike, so no heads-up part can catch a hover or click meant for the creature. `look` is
  // forwarded, so a caller's moved label is not copied on the way in.
  const engine::Entity e = commands.spawn(std::forward<C>(look)..., at, visibility,
                                          engine::render::RenderLayers::layer(camera::kHudLayer),
                                          engine::ui::Pickable::ignore());
  commands.add_child(parent, e);
  return e;
}

Sprite plain(Color color, Vec2 size, Anchor anchor) {
  Sprite s;
  s.color = color;
  s.custom_size = size;
  s.anchor = anchor;
  return s;
}

// A black frame under `root` at height `y` with its fill; the fill's entity.
template <class... Band>
engine::Entity spawn_bar(engine::Commands& commands, engine::Entity root, float y, float ratio,
                         Color color, Band&&... band) {
  // The fill is a child of this frame, not of `root`: its own z of 1 adds to the frame's, which
  // puts it at 2 against the root and in front of the black.
  const engine::Entity frame = spawn_hud_part(
      commands, root, engine::Transform::from_xyz(0.0F, y, 1.0F), engine::Visibility::Inherited,
      plain(Color::black(), kFrameSize, Anchor::center()));
  // The fill is anchored at its left end, so a smaller ratio shortens it from the right: at 0.5 it
  // covers the left half of `kFillLength`. `HudBar` starts with the same ratio as the drawn width.
  // `band` is empty for mana and holds the `HealthState` for health.
  return spawn_hud_part(
      commands, frame, engine::Transform::from_xyz(kFillLeft, 0.0F, 1.0F),
      engine::Visibility::Inherited, components::HudBar{ratio},
      plain(color, {hud::kFillLength * ratio, hud::kFillThickness}, Anchor::center_left()),
      std::forward<Band>(band)...);
}

}  // namespace

// Every reason to refuse is checked before a record slot is taken or an entity spawned, so an
// empty result leaves nothing to undo. On success the entity and its heads-up children are built
// through commands, so their components appear once those commands are applied, though the
// returned id can be used in further commands at once.
std::optional<engine::Entity> spawn_agent(engine::World& world, NewAgent fresh) {
  const auto* appearances = world.resource<core::sprite::Appearances>();
  if (appearances == nullptr) return std::nullopt;
  const auto outfit = appearances->outfits.find(fresh.outfit);
  // Both configurations are dereferenced below, so an outfit lacking either one cannot be spawned.
  if (outfit == appearances->outfits.end() || !outfit->second.still || !outfit->second.moving)
    return std::nullopt;
  auto loaded = world.resource_mut<LoadedMaterials>();
  auto records = world.resource_mut<material::AgentInstances>();
  if (!loaded || !records) return std::nullopt;

  const core::sprite::SpriteConfigHandle& still = outfit->second.still;
  const core::sprite::SpriteConfigHandle& moving = outfit->second.moving;
  // The still outfit's group is the key here and again in `SheetUser` below; the two must name the
  // same sheet group.
  const auto group = loaded.bypass().group(*appearances, still->group, &agent_group);

  Agent agent;
  agent.id = fresh.id;
  agent.name = fresh.name;
  agent.kind = fresh.kind;
  agent.facing = fresh.facing;
  agent.speed = fresh.speed;
  agent.outfit_colors = fresh.colors;
  agent.still_boxes = four_boxes(*still);
  agent.moving_boxes = four_boxes(*moving);
  agent.shift = still->shift;

  // The record is filled before the entity refers to it. The slot's index becomes the mesh tag,
  // which is how the draw finds its record, while `AgentSlot` keeps the whole slot on the entity.
  const auto slot = records.bypass().allocate();
  records.bypass().update(slot, make_record(agent, *still, 0, false, 0));

  const auto* map = world.resource<map::storage::Map>();
  // Without a map the creature stands at elevation 0.
  const std::uint8_t elevation = map != nullptr ? map->get_elevation(fresh.position) : 0;
  const auto [x, y] = glide::place(fresh.position, elevation);
  // Taken now because `agent` is moved into the spawn below, while the heads-up root still needs
  // the shift afterwards.
  const auto shift = agent.shift;

  auto& commands = world.commands();
  // The draw-order key and `StackSlot` both start from slot 0 and have to agree. The creature
  // always gets a `MoveQueue`, though an empty one, and this makes `on_teleport_agent` line its
  // teleports up with its steps.
  const engine::Entity entity = commands.spawn(
      group.mesh, engine::render::MeshMaterial2d{group.material},
      engine::render::MeshTag{slot.index}, AgentSlot{slot}, std::move(agent),
      map::draw_order::DrawOrder{1, glide::standing_sub(0), fresh.position}, fresh.position,
      engine::Transform::from_xyz(x, y, 0.0F), engine::Visibility::Inherited,
      core::animation::SpriteAnimator(still, static_cast<std::uint32_t>(fresh.facing), 0, 0),
      components::AgentAnimConfigs{still, moving}, movement::MoveQueue{},
      core::sheet_eviction::SheetUser{still->group}, map::tile_agents::StackSlot{0});
  // A creature without reported health or mana gets neither the component nor, further down, the
  // bar.
  if (fresh.health) commands.insert(entity, *fresh.health);
  if (fresh.mana) commands.insert(entity, *fresh.mana);

  // With no health known the label is coloured as band 4.
  const std::uint8_t band =
      fresh.health
          ? components::health_band(components::bar_ratio(fresh.health->current, fresh.health->max))
          : 4;
  const auto* ui = world.resource<game_ui::assets::GameUiAssets>();

  components::AgentHud heads;
  // The root follows the picture's shift: with a shift of 8 left and 8 up it sits at x 8, y 12. It
  // starts hidden, and the parts below inherit from it, so one change of its visibility shows or
  // hides them together.
  heads.root = spawn_hud_part(
      commands, entity, engine::Transform::from_xyz(16.0F - shift[0], shift[1] + 4.0F, 0.0F),
      engine::Visibility::Hidden, components::WorldHud{}, overlay::HudScaled{});
  engine::render::Text2d label;
  // The label is one line of a bounded length; `Agent` keeps the whole name.
  label.text = hud::name_label_text(fresh.name);
  label.line_break = engine::text::LineBreak::NoWrap;
  // Before the interface assets are loaded the label keeps its default font.
  if (ui != nullptr) label.font = ui->font_regular;
  label.size = kNameSize;
  label.color = hud::band_color(band);
  label.anchor = Anchor::bottom_center();
  label.line_height = kNameLineHeight;
  label.antialias = false;
  // The label's bottom edge is 2 above the root and the bars hang below it, so the two never
  // overlap.
  heads.name_label = spawn_hud_part(
      commands, heads.root, engine::Transform::from_xyz(0.0F, 2.0F, 2.0F),
      engine::Visibility::Inherited, components::DisplayName{}, components::HealthState{band},
      std::move(label), text_outline::TextOutline{1.0F, Color::black()});
  if (fresh.health) {
    const float ratio = components::bar_ratio(fresh.health->current, fresh.health->max);
    heads.health_bar = spawn_bar(commands, heads.root, -2.0F, ratio, hud::band_color(band),
                                 components::HealthState{band});
  }
  if (fresh.mana) {
    const float ratio = components::bar_ratio(fresh.mana->current, fresh.mana->max);
    // Frames are 4 high and centred on their height: health covers 0 to -4 and mana -5 to -9, one
    // unit apart. Without a health bar, mana moves up into its place.
    heads.mana_bar =
        spawn_bar(commands, heads.root, fresh.health ? -7.0F : -2.0F, ratio, hud::kManaColor);
  }
  // Inserted last, when the ids of all the parts are known; a bar that was not spawned keeps its
  // default value in `AgentHud`.
  commands.insert(entity, heads);
  return entity;
}

}  // namespace agent::instancing

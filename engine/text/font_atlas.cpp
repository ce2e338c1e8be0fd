/*
 * Resolves a font handle by trying the built-in font for id 0, then the cache, then the server's
 * load state. A cached result is therefore returned even when no server is passed.
 */
#include <engine/text/font_atlas.hpp>

#include <engine/assets/server.hpp>
#include <engine/log.hpp>

namespace engine::text {

FontLookup FontAtlas::font(const assets::AssetServer* server,
                           const assets::Handle<assets::FontData>& handle) {
  if (handle.id() == 0) {
    auto font = default_font();
    // Braced initialisers run left to right, so the status is read before the pointer is moved
    // out.
    return {font ? FontStatus::Ready : FontStatus::Unusable, std::move(font)};
  }
  if (auto it = fonts_.find(handle.id()); it != fonts_.end()) {
    return {it->second ? FontStatus::Ready : FontStatus::Unusable, it->second};
  }
  if (!server) return {FontStatus::Loading, nullptr};
  switch (server->load_state(handle)) {
    case assets::LoadState::Loading: return {FontStatus::Loading, nullptr};
    case assets::LoadState::NotLoaded:
    // Nothing is cached here, so the next call asks the server again.
    case assets::LoadState::Failed: return {FontStatus::Unusable, nullptr};
    case assets::LoadState::Loaded: break;
  }
  // The asset keeps its bytes for other users; the font gets its own copy.
  auto made = Font::load_bytes(server->get(handle)->bytes);
  std::shared_ptr<const Font> font;
  if (made) {
    font = std::make_shared<const Font>(std::move(*made));
  } else {
    logger("engine::text")
        ->error("font asset {} cannot be used: {}", handle.id(), message(made.error()));
  }
  // A null entry is stored too, so bytes that failed to parse are neither parsed nor logged again
  // until `forget` drops the id.
  fonts_.emplace(handle.id(), font);
  return {font ? FontStatus::Ready : FontStatus::Unusable, std::move(font)};
}

}  // namespace engine::text

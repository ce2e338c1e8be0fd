/*
 * Turns material handles into something drawable, with one try per handle and frame. `prepare`
 * calls `build`, which gathers the program, the texture and the storage buffers in that order and
 * gives up with null at the first that is missing; a later frame asks again. Built materials keep
 * raw pointers to programs and buffers held in the maps, which `unordered_map` does not move when
 * it grows. `begin_frame` must run before the frame's first `prepare`.
 */
#include <engine/render/gpu_materials.hpp>

#include <vector>

#include <engine/assets/server.hpp>
#include <engine/render/log.hpp>

namespace engine::render {

// Each call advances the program as far as loading allows: the source first, then its includes,
// then expansion and compiling in one go. Success and failure are both final for a path, since
// later calls stop at the two checks below.
const ShaderProgram* GpuMaterials::program(assets::AssetServer& server, const std::string& path) {
  auto [it, added] = programs_.try_emplace(path);
  Program& p = it->second;
  if (added) p.source = server.load<assets::ShaderSource>(path);
  if (p.program) return &*p.program;
  if (p.failed) return nullptr;
  // Whether a text is in; one that cannot load (the asset server has logged
  // why) makes the program fail.
  const auto ready = [&](const assets::Handle<assets::ShaderSource>& text) {
    switch (server.load_state(text)) {
      case assets::LoadState::Loading: return false;
      case assets::LoadState::Loaded: return true;
      case assets::LoadState::NotLoaded:
      case assets::LoadState::Failed: break;
    }
    p.failed = true;
    return false;
  };
  if (!ready(p.source)) return nullptr;
  const std::string& source = server.get(p.source)->text;
  if (!p.includes_requested) {
    // The included files load beside the shader, as the asset folder's
    // paths do; a name that cannot be one is refused when expanding.
    p.includes_requested = true;
    for (std::string& file : shader_includes(source)) {
      if (const auto at = included_file(path, file))
        p.includes.emplace_back(std::move(file), server.load<assets::ShaderSource>(at->string()));
    }
  }
  for (const auto& [file, handle] : p.includes) {
    if (!ready(handle)) return nullptr;
  }
  auto expanded = expand_includes(source, path, [&](std::string_view file) -> const std::string* {
    for (const auto& [name, handle] : p.includes) {
      if (name == file) return &server.get(handle)->text;
    }
    // A name that was not requested above, such as one `included_file` refused, gives null and
    // leaves the outcome to `expand_includes`.
    return nullptr;
  });
  auto compiled =
      expanded
          ? ShaderProgram::from_source(*expanded, path)
          : std::expected<ShaderProgram, RenderError>(std::unexpected(std::move(expanded.error())));
  // The program keeps what it needs; the source texts are not needed again.
  p.source = {};
  p.includes.clear();
  if (!compiled) {
    p.failed = true;
    render_log()->error("renderer: material shader {:?} is unusable: {}", path,
                        compiled.error().message);
    return nullptr;
  }
  p.program.emplace(std::move(*compiled));
  return &*p.program;
}

StorageBuffer* GpuMaterials::buffer(const StorageBufferHandle& handle) {
  auto [it, added] = buffers_.try_emplace(handle.id());
  Buffer& b = it->second;
  if (added) {
    b.alive = handle.watch();
    b.buffer = StorageBuffer::create();
  }
  // Materials sharing the handle share this buffer, so after an edit the first to ask refreshes it
  // for the others.
  if (b.generation != handle.generation()) {
    // The whole contents go up at the next bind, and only then.
    b.buffer.replace(handle.get()->bytes);
    b.generation = handle.generation();
  }
  return &b.buffer;
}

const Material* GpuMaterials::build(Entry& entry, assets::AssetServer& server, GpuImages& images,
                                    const MaterialHandle& handle) {
  const Material2d& desc = *handle.get();
  const ShaderProgram* prog = program(server, desc.shader);
  if (!prog) return nullptr;
  const Texture* texture = nullptr;
  if (desc.texture.id() != 0) {
    texture = images.texture(server, desc.texture);
    if (!texture) return nullptr;
  }
  // Storage buffers are looked up even for a material that will be reused, because this lookup is
  // what carries edited records into them.
  std::vector<StorageBlockRef> storage;
  storage.reserve(desc.storage.size());
  for (const MaterialStorage& s : desc.storage) {
    if (!s.buffer) return nullptr;
    storage.push_back({s.block, buffer(s.buffer)});
  }

  if (entry.material && entry.generation == handle.generation() && entry.built_with == prog) {
    // The image may now be sampled from another texture object without an edit of the material,
    // for instance after becoming a render target, so the pointer is set anew.
    entry.material->set_texture(texture);
    return &*entry.material;
  }
  if (entry.failed_generation == handle.generation()) return nullptr;
  auto made = Material::create({prog, texture, desc.uniforms, std::move(storage)});
  if (!made) {
    entry.failed_generation = handle.generation();
    entry.material.reset();
    render_log()->error("renderer: a material of shader {:?} is unusable: {}", desc.shader,
                        made.error().message);
    return nullptr;
  }
  entry.material.emplace(std::move(*made));
  entry.generation = handle.generation();
  entry.built_with = prog;
  return &*entry.material;
}

const Material* GpuMaterials::prepare(assets::AssetServer& server, GpuImages& images,
                                      const MaterialHandle& handle) {
  if (!handle) return nullptr;
  auto [it, added] = materials_.try_emplace(handle.id());
  Entry& entry = it->second;
  if (added) entry.alive = handle.watch();
  // New entries carry frame 0 while `begin_frame` makes the counter at least 1, so a first request
  // builds; further draws in the frame reuse `ready`, null included.
  if (entry.frame != frame_) {
    entry.frame = frame_;
    entry.ready = build(entry, server, images, handle);
  }
  return entry.ready;
}

void GpuMaterials::sweep() {
  // `programs_` is left out: a compiled shader stays for later materials of the same path.
  std::erase_if(materials_, [](const auto& kv) { return kv.second.alive.expired(); });
  std::erase_if(buffers_, [](const auto& kv) { return kv.second.alive.expired(); });
}

}  // namespace engine::render

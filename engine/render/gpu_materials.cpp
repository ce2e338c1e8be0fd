#include <engine/render/gpu_materials.hpp>

#include <vector>

#include <engine/assets/server.hpp>
#include <engine/render/log.hpp>

namespace engine::render {

const ShaderProgram* GpuMaterials::program(assets::AssetServer& server, const std::string& path) {
  auto [it, added] = programs_.try_emplace(path);
  Program& p = it->second;
  if (added) p.source = server.load<assets::ShaderSource>(path);
  if (p.program) return &*p.program;
  if (p.failed) return nullptr;
  switch (server.load_state(p.source)) {
    case assets::LoadState::Loading: return nullptr;
    case assets::LoadState::Loaded: break;
    case assets::LoadState::NotLoaded:
    case assets::LoadState::Failed:
      // The asset server has logged why.
      p.failed = true;
      return nullptr;
  }
  auto compiled = ShaderProgram::from_source(server.get(p.source)->text, path);
  // The program keeps what it needs; the source text is not needed again.
  p.source = {};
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
  std::vector<StorageBlockRef> storage;
  storage.reserve(desc.storage.size());
  for (const MaterialStorage& s : desc.storage) {
    if (!s.buffer) return nullptr;
    storage.push_back({s.block, buffer(s.buffer)});
  }

  if (entry.material && entry.generation == handle.generation() && entry.built_with == prog) {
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
  if (entry.frame != frame_) {
    entry.frame = frame_;
    entry.ready = build(entry, server, images, handle);
  }
  return entry.ready;
}

void GpuMaterials::sweep() {
  std::erase_if(materials_, [](const auto& kv) { return kv.second.alive.expired(); });
  std::erase_if(buffers_, [](const auto& kv) { return kv.second.alive.expired(); });
}

}  // namespace engine::render

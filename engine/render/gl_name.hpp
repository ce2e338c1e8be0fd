// A move-only owner of one OpenGL object name. Deleting happens in the .cpp,
// so headers of the renderer never include the GL loader; a zero name owns
// nothing, which is also the state of default-built and moved-from objects.
#pragma once

#include <cstdint>
#include <utility>

namespace engine::render {

enum class GlKind : std::uint8_t { Texture, Buffer, Framebuffer, VertexArray, Program };

class GlName {
 public:
  GlName() = default;
  GlName(GlKind kind, std::uint32_t id) : kind_(kind), id_(id) {}
  GlName(GlName&& other) noexcept : kind_(other.kind_), id_(std::exchange(other.id_, 0)) {}
  GlName& operator=(GlName&& other) noexcept {
    if (this != &other) {
      reset();
      kind_ = other.kind_;
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  GlName(const GlName&) = delete;
  GlName& operator=(const GlName&) = delete;
  ~GlName() { reset(); }

  std::uint32_t get() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void reset();

 private:
  GlKind kind_ = GlKind::Texture;
  std::uint32_t id_ = 0;
};

}  // namespace engine::render

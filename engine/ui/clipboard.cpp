/*
 * Forwards clipboard reads and writes to a shared backend, by default one that keeps a string in
 * memory. A null backend is caught before the call and reported as `Unavailable`.
 */
#include <engine/ui/clipboard.hpp>

#include <utility>

namespace engine::ui {

namespace {

class MemoryClipboard final : public ClipboardBackend {
 public:
  // Before the first `set` this succeeds with an empty string rather than an error.
  std::expected<std::string, ClipboardError> get() override { return text_; }
  std::expected<void, ClipboardError> set(std::string_view text) override {
    text_ = std::string(text);
    return {};
  }

 private:
  std::string text_;
};

}  // namespace

std::string_view message(ClipboardError error) {
  switch (error) {
    case ClipboardError::Unavailable:
      return "no clipboard is available";
    case ClipboardError::Refused:
      return "the system clipboard refused the text";
  }
  return "unknown clipboard error";
}

// Copies of a clipboard hold the same backend, so they share one text.
Clipboard::Clipboard() : backend_(std::make_shared<MemoryClipboard>()) {}

Clipboard::Clipboard(std::shared_ptr<ClipboardBackend> backend) : backend_(std::move(backend)) {}

std::expected<std::string, ClipboardError> Clipboard::get() const {
  if (!backend_) return std::unexpected(ClipboardError::Unavailable);
  return backend_->get();
}

std::expected<void, ClipboardError> Clipboard::set(std::string_view text) {
  if (!backend_) return std::unexpected(ClipboardError::Unavailable);
  return backend_->set(text);
}

}  // namespace engine::ui

// The clipboard the UI's text fields paste from and copy to, as a resource.
// By default it keeps its text in memory (headless apps, tests); the window
// plugin gives it a backend over the system clipboard. Failures are typed
// values with one fixed message each.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace engine::ui {

enum class ClipboardError : std::uint8_t {
  /// There is no clipboard to use (no system clipboard, or it has no text).
  Unavailable,
  /// The system clipboard refused the text.
  Refused,
};

/// The fixed message of an error.
std::string_view message(ClipboardError error);

/// Where a clipboard keeps its text.
class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  virtual std::expected<std::string, ClipboardError> get() = 0;
  virtual std::expected<void, ClipboardError> set(std::string_view text) = 0;
};

/// The clipboard resource.
class Clipboard {
 public:
  /// A clipboard that keeps its text in memory.
  Clipboard();
  /// A clipboard over `backend` (null: one that is always unavailable).
  explicit Clipboard(std::shared_ptr<ClipboardBackend> backend);

  /// The clipboard's text.
  std::expected<std::string, ClipboardError> get() const;
  /// Replaces the clipboard's text.
  std::expected<void, ClipboardError> set(std::string_view text);

 private:
  std::shared_ptr<ClipboardBackend> backend_;
};

}  // namespace engine::ui

// The clipboard as a resource. Without a window it is a plain in-memory text
// (headless apps and tests copy and paste through it); the window plugin
// backs it with the system clipboard, so text put there reaches other
// programs. Reads and writes happen at once, on the frame loop's thread; a
// write the system refuses comes back with the system's reason.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <utility>

namespace engine {

class Clipboard {
 public:
  using Reader = std::function<std::string()>;
  /// Gives the system's reason when it refuses the text.
  using Writer = std::function<std::expected<void, std::string>(const std::string&)>;

  /// The clipboard's text, or "" when it holds none.
  std::string text() const { return reader_ ? reader_() : local_; }
  /// Puts `text` on the clipboard; the in-memory one never refuses.
  std::expected<void, std::string> set_text(const std::string& text) {
    if (writer_) return writer_(text);
    local_ = text;
    return {};
  }

  /// Hands reads and writes to another clipboard (the system's).
  void set_backend(Reader reader, Writer writer) {
    reader_ = std::move(reader);
    writer_ = std::move(writer);
  }

 private:
  std::string local_;
  Reader reader_;
  Writer writer_;
};

}  // namespace engine

// The clipboard as a resource. Without a window it is a plain in-memory text
// (headless apps and tests copy and paste through it); the window plugin
// backs it with the system clipboard, so text put there reaches other
// programs. Reads and writes happen at once, on the frame loop's thread.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace engine {

class Clipboard {
 public:
  using Reader = std::function<std::string()>;
  using Writer = std::function<void(const std::string&)>;

  /// The clipboard's text, or "" when it holds none.
  std::string text() const { return reader_ ? reader_() : local_; }
  void set_text(const std::string& text) {
    if (writer_) {
      writer_(text);
    } else {
      local_ = text;
    }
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

/*
 * Makes a uniquely named temporary folder, writes files into it on request and deletes the whole
 * tree at the end, ignoring errors there.
 */
#include "support/scratch_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace support {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmoran-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a scratch folder");
  // Taken only now, because mkdtemp has just put the real name in place of the X characters.
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::write(std::string_view name, std::string_view content) const {
  const std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // A failed open leaves the stream failed too, so a name in a folder that does not exist ends
  // here.
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file.string();
}

}  // namespace support

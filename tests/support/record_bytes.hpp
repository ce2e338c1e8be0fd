// Byte views for the golden tests of GPU instance records: a record's bytes
// as the buffer upload copies them, and the little-endian words a shader's
// record layout expects, so the two compare byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace test_support {

/// The bytes of `record` in memory, as an upload copies them.
template <class T>
requires std::is_trivially_copyable_v<T> std::vector<std::byte> bytes_of(const T& record) {
  std::vector<std::byte> out(sizeof record);
  std::memcpy(out.data(), &record, sizeof record);
  return out;
}

/// `words` as little-endian 32-bit values, one after the other.
inline std::vector<std::byte> le32(std::initializer_list<std::uint32_t> words) {
  std::vector<std::byte> out;
  for (std::uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>((w >> (8 * i)) & 0xFF));
  return out;
}

}  // namespace test_support

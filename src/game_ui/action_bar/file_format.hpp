// The text of an action-bar file: the exact pretty form this client writes
// and the strict reader. A member given twice, a slot key that is not a
// plain number from 0 to 65535 and anything after the top value make the
// whole file malformed; members this client does not know are skipped.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "game_ui/action_bar/state.hpp"

namespace game_ui::action_bar::file_format {

/// The only version this client reads and writes.
inline constexpr std::uint32_t kVersion = 1;

/// The slot records of a file, in ascending slot order.
using SlotRecords = std::map<std::uint16_t, state::ActionSlot>;

/// Why a readable file is ignored.
struct LoadError {
  struct Malformed {
    std::string reason;
    friend bool operator==(const Malformed&, const Malformed&) = default;
  };
  struct UnsupportedVersion {
    std::uint32_t version = 0;
    friend bool operator==(UnsupportedVersion, UnsupportedVersion) = default;
  };

  std::variant<Malformed, UnsupportedVersion> value;

  /// "malformed: {}" or "version {}, and this client reads version 1".
  std::string message() const;
  friend bool operator==(const LoadError&, const LoadError&) = default;
};

/// The file text of the records; an empty object for no records.
std::string serialize(const SlotRecords& records);

/// Reads a whole file text.
std::expected<SlotRecords, LoadError> parse(std::string_view text);

}  // namespace game_ui::action_bar::file_format

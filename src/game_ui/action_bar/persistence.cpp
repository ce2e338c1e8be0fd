/*
 * Keeps a character's slot actions and slot hotkeys in one JSON file. load_action_bar reads it
 * into ActionBar and Keybinds, and flush_action_bar merges the two again and writes them when the
 * resulting text differs. WrittenActionBar joins both ends: it holds the text last read or
 * written, the character it belongs to, and whether an unusable file must be moved away before the
 * first write. Once a spell list is there, prune_unknown_spells drops the slots whose spell is not
 * in it.
 */
#include "game_ui/action_bar/persistence.hpp"

#include <algorithm>
#include <cerrno>
#include <expected>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <engine/ecs/world.hpp>

#include "conf/text_file.hpp"
#include "core/items.hpp"
#include "core/session.hpp"
#include "core/spells.hpp"
#include "game_ui/files.hpp"
#include "logging.hpp"

namespace game_ui::action_bar::persistence {

namespace {

constexpr std::string_view kTarget = "game_ui::action_bar::persistence";

using file_format::SlotRecords;
using player::keyboard::Keybinds;
using player::keyboard::PlayerAction;
using state::ActionBar;
using state::SlotAction;
using state::WrittenActionBar;

std::string quoted(const std::filesystem::path& path) { return fmt::format("{:?}", path.string()); }

// The whole file; none when it does not exist. Only a regular file is read:
// the open does not wait (a pipe in the file's place would otherwise hold the
// game until something wrote to it), and what it opened is checked first.
std::expected<std::optional<std::string>, std::string> read_file(
    const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Only a missing file counts as no file; any other failure, such as denied access, is an error
    // and makes read_slots ask for the file to be set aside.
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(std::error_code(errno, std::generic_category()).message());
  }
  struct stat info {};
  std::string refused;
  // Asks the open descriptor rather than the path, so the file checked is the one read below even
  // if the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0) refused = std::error_code(errno, std::generic_category()).message();
  else if (S_ISDIR(info.st_mode))
    refused = std::make_error_code(std::errc::is_a_directory).message();
  else if (!S_ISREG(info.st_mode)) refused = "not a regular file";
  if (!refused.empty()) {
    ::close(fd);
    return std::unexpected(refused);
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const auto n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came, so trying again loses nothing.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is taken before close, which may change errno.
      const auto error = std::error_code(errno, std::generic_category()).message();
      ::close(fd);
      return std::unexpected(error);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!conf::text_file::is_utf8(text))
    return std::unexpected(std::string("the text is not valid UTF-8"));
  return text;
}

struct ReadResult {
  SlotRecords records;
  bool set_aside_first = false;
};

ReadResult read_slots(const std::filesystem::path& path) {
  const auto log = logging::logger(kTarget);
  auto text = read_file(path);
  if (!text) {
    log->warn("action bar: cannot read {}: {}", quoted(path), text.error());
    // Empty records with the flag set: the bar starts empty, and the file stays in place until
    // there is something new to write.
    return {{}, true};
  }
  if (!*text) return {};
  auto records = file_format::parse(**text);
  if (!records) {
    log->warn("action bar: ignoring {}: {}", quoted(path), records.error().message());
    return {{}, true};
  }
  return {std::move(*records), false};
}

// Moves an unusable file aside; true when the way is clear for the new file.
bool set_aside(const std::filesystem::path& path) {
  // Gives 42.json.bak for 42.json; the rename replaces an older backup file of that name.
  auto backup = path;
  backup += ".bak";
  std::error_code error;
  std::filesystem::rename(path, backup, error);
  if (!error) {
    logging::logger(kTarget)->info("action bar: kept the unusable {} as {}", quoted(path),
                                   quoted(backup));
    return true;
  }
  if (error == std::errc::no_such_file_or_directory) return true;
  logging::logger(kTarget)->warn("action bar: cannot move {} aside: {}", quoted(path),
                                 error.message());
  return false;
}

}  // namespace

std::filesystem::path file_path(const std::filesystem::path& folder, std::uint32_t character_id) {
  return folder / fmt::format("{}.json", character_id);
}

// A slot gets a record if it has an action, a key or both, so a key on an empty slot is saved too.
SlotRecords merge_slots(const ActionBar& bar, const Keybinds& keybinds) {
  SlotRecords records;
  for (const auto& [slot, action] : bar.slots) records[slot].action = action;
  for (const auto& [hotkey, action] : keybinds.bindings()) {
    if (const auto* bound = std::get_if<PlayerAction::ActionSlot>(&action.value))
      records[bound->slot].hotkey = hotkey;
  }
  return records;
}

void flush_action_bar(const ActionBar& bar, const Keybinds& keybinds, WrittenActionBar& written,
                      const std::filesystem::path& folder) {
  if (!written.character) return;
  auto text = file_format::serialize(merge_slots(bar, keybinds));
  if (written.text == text) return;
  const auto path = file_path(folder, *written.character);
  // Moving comes before writing, because the write would replace the unusable file and lose its
  // content. If the move fails, nothing is written and the next call tries again. Once it succeeds
  // the flag is cleared, so a later write does not push the good file over the backup.
  if (written.set_aside_first) {
    if (!set_aside(path)) return;
    written.set_aside_first = false;
  }
  if (auto result = files::write_atomically(path, text); !result) {
    // The text stays unwritten, so the next save and the session's end try again.
    logging::logger(kTarget)->warn("action bar: failed to write {}: {}", quoted(path),
                                   result.error().message());
    return;
  }
  written.text = std::move(text);
}

void save_action_bar(engine::World& world) {
  const auto* bar = world.resource<ActionBar>();
  const auto* keybinds = world.resource<Keybinds>();
  auto written = world.resource_mut<WrittenActionBar>();
  const auto* folder = world.resource<ActionBarFolder>();
  if (!bar || !keybinds || !written || !folder) return;
  flush_action_bar(*bar, *keybinds, written.edit(), folder->path);
}

void load_action_bar(engine::World& world) {
  ReadResult read;
  std::optional<std::uint32_t> character;
  if (const auto* active = world.resource<core::session::ActiveCharacter>()) {
    character = active->id;
    const auto* folder = world.resource<ActionBarFolder>();
    if (folder) read = read_slots(file_path(folder->path, active->id));
  }
  auto& commands = world.commands();
  // The text comes from the records as read, before refused keys and unknown items are dropped
  // below. Such a drop makes the merged text differ, so the next flush writes the reduced state.
  // After a failed read it is the text of no records.
  commands.insert_resource(
      WrittenActionBar{file_format::serialize(read.records), character, read.set_aside_first});

  const auto log = logging::logger(kTarget);
  auto keybinds = world.resource_mut<Keybinds>();
  ActionBar bar;
  if (keybinds) {
    auto& binds = keybinds.edit();
    // Removes the slot keys left from an earlier load; otherwise they would stay bound and be
    // saved into this character's file.
    binds.unbind_all_slots();
    for (const auto& [slot, record] : read.records) {
      // A refused key is dropped alone; the slot keeps its action.
      if (record.hotkey && !binds.bind_slot(slot, *record.hotkey)) {
        log->info("action bar: dropped {} from slot {}, a built-in key holds it",
                  record.hotkey->long_label(), slot);
      }
    }
  }
  for (const auto& [slot, record] : read.records) {
    if (record.action) bar.slots.emplace(slot, *record.action);
  }

  std::vector<std::uint16_t> unknown;
  // Without the item configurations no item can be judged unknown, so all slots are kept. The
  // slots are collected first, because erasing inside the loop would invalidate its iterator.
  if (const auto* configs = world.resource<core::items::ItemConfigs>()) {
    for (const auto& [slot, action] : bar.slots) {
      const auto* item = std::get_if<SlotAction::Item>(&action.value);
      if (item && !configs->get(item->item_id)) unknown.push_back(slot);
    }
  }
  for (const auto slot : unknown) bar.slots.erase(slot);
  for (const auto slot : unknown) {
    if (keybinds) keybinds.edit().unbind_slot(slot);
    log->info("action bar: cleared slot {}, its item is not in the catalogue", slot);
  }
  commands.insert_resource(std::move(bar));
}

void prune_unknown_spells(engine::World& world) {
  auto bar = world.resource_mut<ActionBar>();
  const auto* book = world.resource<core::spells::SpellBook>();
  // Waits until both the bar and a spell list are there; after the check has run once for a bar,
  // spells_checked ends later calls here.
  if (!bar || bar->spells_checked || !book || !book->spells) return;
  // An empty list names no spell the character has, so it cannot tell which
  // slots are stale; clearing on it would empty every spell slot for good.
  // The check waits for a list with spells.
  if (book->spells->empty()) return;
  // Checking alone changes nothing worth drawing or saving.
  bar.bypass().spells_checked = true;

  std::vector<std::uint16_t> unknown;
  for (const auto& [slot, action] : bar->slots) {
    const auto* spell = std::get_if<SlotAction::Spell>(&action.value);
    if (!spell) continue;
    const bool listed = std::ranges::any_of(
        *book->spells, [&](const core::spells::SpellInfo& info) { return info.id == spell->id; });
    if (!listed) unknown.push_back(slot);
  }
  // Returns before edit, so a bar without stale slots is not marked as changed.
  if (unknown.empty()) return;
  auto& edited = bar.edit();
  for (const auto slot : unknown) edited.slots.erase(slot);
  auto keybinds = world.resource_mut<Keybinds>();
  for (const auto slot : unknown) {
    if (keybinds) keybinds.edit().unbind_slot(slot);
    logging::logger(kTarget)->info(
        "action bar: cleared slot {}, its spell is not in the spell list", slot);
  }
}

}  // namespace game_ui::action_bar::persistence

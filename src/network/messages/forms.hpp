// How a message's fields travel. Every kind of message lists its fields once,
// in wire order, through a static `fields(S& s, F&& f)`: `f(name, s.member)`
// for a field whose C++ type says how it travels, `f(name, s.member, form)`
// where it does not (a text with a one-byte count, a byte that may be any
// value for true, an enumeration's byte range, a list's count). The decoder,
// the encoder and the debug form all walk that one list; a kind whose log
// line names its fields in another order than the wire gives that order as
// `kLogOrder`, a list of the same names.
//
// What a type says on its own: integers little-endian in their size, a bool
// as 0 or 1, a position as x, y, z, an id as its number, a text as a u16 byte
// count then the bytes, a pair as its first then its second, a record (see
// `Record`) as its fields in turn; item entries as an id and a byte, a list
// of them (or a tile) ended by the item id 0xFFFF; the directions, equipment
// slots and optional item ids of the protocol by their own tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace network::messages {

namespace as {

/// A one-byte count, then that many bytes of text.
struct ShortString {};
inline constexpr ShortString short_string{};

/// A byte: 0 is false, anything else true.
struct Flag {};
inline constexpr Flag flag{};

/// An enumeration as one byte in [First, First + Count), naming its values in their declared
/// order; any other byte is a wrong sequence.
template <std::uint8_t First, std::uint8_t Count>
struct EnumRange {};
template <std::uint8_t First, std::uint8_t Count>
inline constexpr EnumRange<First, Count> enum_range{};

/// An enumeration as one byte from First on, naming the listed values in turn; any other
/// byte is a wrong sequence.
template <std::uint8_t First, auto... Values>
struct EnumList {};
template <std::uint8_t First, auto... Values>
inline constexpr EnumList<First, Values...> enum_list{};

/// A list: its number of entries as an N, then the entries.
template <class N>
struct Counted {};
template <class N>
inline constexpr Counted<N> counted{};

/// A list of exactly N entries, no count.
template <std::size_t N>
struct Fixed {};
template <std::size_t N>
inline constexpr Fixed<N> fixed{};

/// The rest of the body: a text's bytes without a count, or entries until the body ends.
struct ToEnd {};
inline constexpr ToEnd to_end{};

/// Groups of tiles by floor: the floor's byte, a one-byte count and that many tiles; the
/// floor byte 0xFF ends the groups.
struct FloorGroups {};
inline constexpr FloorGroups floor_groups{};

/// A one-byte count, then (skill byte, progress) entries. An entry whose skill this build does
/// not know is dropped with a warning instead of failing the message: a newer server may know
/// more skills.
struct KnownSkills {};
inline constexpr KnownSkills known_skills{};

/// Travels as Form, and is never shown: the debug form writes "<redacted>" in its place.
template <class Form>
struct Secret {};
template <class Form>
inline constexpr Secret<Form> secret{};

}  // namespace as

/// The field list of a value that messages carry but that is declared elsewhere, in wire
/// order: a specialisation gives `template <class S, class F> static void fields(S&, F&&)`.
template <class T>
struct Record;

}  // namespace network::messages

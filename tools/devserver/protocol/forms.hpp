// How a message's fields travel. Every kind of message lists its fields once,
// in wire order, through a static `fields(S& s, F&& f)`: `f(name, s.member)`
// for a field whose C++ type says how it travels, `f(name, s.member, form)`
// where it does not (a text with a one-byte count or none, a list's count).
// The encoder, the decoder, the text form and the scripts all walk that one
// list; a kind whose text names its fields in another order than the wire
// gives that order as `kLogOrder`, a list of the same names.
//
// What a type says on its own: integers little-endian in their size, a bool
// as 0 or 1, an enumeration as its wire number in one byte, a position as x,
// y, z, a text as a u16 byte count then the bytes, an optional item id as the
// id or 0xFFFF, another optional value as a presence byte then the value, a
// list of item entries (a tile) ended by the item id 0xFFFF, a pair as its
// first then its second, a value with its own `fields` as those in turn.
#pragma once

#include <cstddef>

namespace devserver::protocol::as {

/// A one-byte count, then that many bytes of text.
struct ShortString {};
inline constexpr ShortString short_string{};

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

/// The groups of tiles of a step, each with its floor; the floor byte 0xFF ends them.
struct FloorGroups {};
inline constexpr FloorGroups floor_groups{};

/// Travels as Form, and is never written out: the text form shows "<redacted>" in its place.
template <class Form>
struct Secret {};
template <class Form>
inline constexpr Secret<Form> secret{};

}  // namespace devserver::protocol::as

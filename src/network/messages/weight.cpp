#include "network/messages/weight.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace network::messages {
namespace {

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};
template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class E, std::size_t N>
struct IsArray<std::array<E, N>> : std::true_type {};

// A kind of message, listing its own fields.
template <class T>
concept HasFields = requires(const T& value) {
  T::fields(value, [](std::string_view, const auto&, auto...) {});
};

// A value declared elsewhere whose fields a `Record` lists.
template <class T>
concept HasRecord = requires {
  sizeof(Record<T>);
};

template <class T>
std::size_t heap_bytes(const T& value);

// Adds up the fields of a kind or a record, whatever form they travel in.
struct Tally {
  std::size_t bytes = 0;
  template <class T, class... Form>
  void operator()(std::string_view, const T& field, Form...) {
    bytes += heap_bytes(field);
  }
};

// What `value` holds on the heap beyond its own size.
template <class T>
std::size_t heap_bytes(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    // A short text lives inside the string itself; a longer one takes an
    // allocation with room for its terminator.
    const auto data = reinterpret_cast<std::uintptr_t>(value.data());
    const auto self = reinterpret_cast<std::uintptr_t>(&value);
    if (data >= self && data < self + sizeof value) return 0;
    return value.capacity() + 1;
  } else if constexpr (IsVector<T>::value) {
    std::size_t bytes = value.capacity() * sizeof(typename T::value_type);
    if constexpr (!std::is_trivially_copyable_v<typename T::value_type>) {
      for (const auto& element : value) bytes += heap_bytes(element);
    }
    return bytes;
  } else if constexpr (IsOptional<T>::value) {
    return value ? heap_bytes(*value) : 0;
  } else if constexpr (IsPair<T>::value) {
    return heap_bytes(value.first) + heap_bytes(value.second);
  } else if constexpr (IsArray<T>::value) {
    std::size_t bytes = 0;
    if constexpr (!std::is_trivially_copyable_v<typename T::value_type>) {
      for (const auto& element : value) bytes += heap_bytes(element);
    }
    return bytes;
  } else if constexpr (HasFields<T>) {
    Tally tally;
    T::fields(value, tally);
    return tally.bytes;
  } else if constexpr (HasRecord<T>) {
    Tally tally;
    Record<T>::fields(value, tally);
    return tally.bytes;
  } else {
    // Anything else must be plain bytes: a new field type that may own
    // memory needs its own rule above before it can weigh anything.
    static_assert(std::is_trivially_copyable_v<T>, "a message field whose heap bytes are unknown");
    return 0;
  }
}

}  // namespace

std::size_t message_weight(const ServerMessage& message) {
  return sizeof(ServerMessage) + std::visit([](const auto& kind) { return heap_bytes(kind); },
                                            static_cast<const ServerMessageVariant&>(message));
}

}  // namespace network::messages

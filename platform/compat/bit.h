#pragma once
// std::bit_cast arrived in libc++ 14; both compilers have had the builtin behind it for years.

#include <type_traits>

namespace sv {

template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "BitCast: the two types differ in size");
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>,
                  "BitCast: both types must be trivially copyable");
    return __builtin_bit_cast(To, from);
}

}  // namespace sv

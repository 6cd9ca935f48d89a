#pragma once
// The shortest text that reads back as the same number, exactly as std::to_chars(first, last,
// value) writes it ("95", "2.5", "0.001", "1e+30", "-0", "inf"): the snapshot and the logs
// must read the same in every build. libc++ before 14 has no floating-point std::to_chars, so
// it gets the portable writer below.

#include <charconv>

namespace sv {

std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value);

namespace detail {
// The portable writer: the fewest digits that the C library's reader turns back into `value`
// (the closest such when there are several), laid out as the standard's plain format, fixed or
// scientific, whichever is shorter (fixed on a tie). Every build compiles it, so the tests
// compare it with the library's own where there is one.
std::to_chars_result PortableToChars(char* first, char* last, float value);
std::to_chars_result PortableToChars(char* first, char* last, double value);
}  // namespace detail

}  // namespace sv

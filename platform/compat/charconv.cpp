#include "platform/compat/charconv.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace sv {

namespace {

std::to_chars_result Put(char* first, char* last, std::string_view text) {
    if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

template <class F>
F ReadBack(const char* text) {
    if constexpr (std::is_same_v<F, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// Whether mantissa × 10^exponent reads back as `value`.
template <class F>
bool RoundTrips(uint64_t mantissa, int exponent, F value) {
    char text[48];
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(mantissa),
                  exponent);
    return ReadBack<F>(text) == value;
}

// The shortest decimal of a finite positive value: digits (no trailing zeros) and the power of
// ten of the last one.
template <class F>
void ShortestDigits(F value, uint64_t& mantissa, int& exponent) {
    constexpr int kMaxDigits = std::numeric_limits<F>::max_digits10;
    for (int digits = 1; digits <= kMaxDigits; ++digits) {
        // The C library rounds correctly: this is the closest decimal of that many digits.
        char text[48];
        std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
        uint64_t m = 0;
        const char* p = text;
        for (; *p != 'e'; ++p)
            if (*p != '.') m = m * 10 + static_cast<uint64_t>(*p - '0');
        const int e = std::atoi(p + 1) - (digits - 1);
        // Just above a power of two the interval that reads back is half as wide below the
        // value as above it, so the closest decimal can fall outside while its neighbour on
        // the wide side is inside.
        for (uint64_t candidate : {m, m + 1, m - 1}) {
            if (candidate == 0 || !RoundTrips(candidate, e, value)) continue;
            mantissa = candidate;
            exponent = e;
            while (mantissa % 10 == 0) {
                mantissa /= 10;
                ++exponent;
            }
            return;
        }
    }
    // max_digits10 digits always read back: this is not reached.
    mantissa = 0;
    exponent = 0;
}

int DecimalLength(long long n) {
    int length = 1;
    while (n >= 10) {
        n /= 10;
        ++length;
    }
    return length;
}

template <class F>
std::to_chars_result Portable(char* first, char* last, F value) {
    const bool negative = std::signbit(value);
    if (std::isnan(value)) return Put(first, last, negative ? "-nan" : "nan");
    if (std::isinf(value)) return Put(first, last, negative ? "-inf" : "inf");
    if (value == 0) return Put(first, last, negative ? "-0" : "0");
    const F magnitude = std::fabs(value);

    uint64_t mantissa = 0;
    int exponent = 0;  // of the last digit
    ShortestDigits(magnitude, mantissa, exponent);
    char digits[24];
    const int n =
        std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(mantissa));
    const int scientificExponent = exponent + n - 1;
    const int exponentDigits = DecimalLength(std::abs(scientificExponent));
    const int scientificLength =
        n + (n > 1 ? 1 : 0) + 2 + (exponentDigits < 2 ? 2 : exponentDigits);
    const int fixedLength =
        exponent >= 0 ? n + exponent : (n + exponent > 0 ? n + 1 : 2 - exponent);

    char text[400];
    char* out = text;
    if (negative) *out++ = '-';
    if (fixedLength > scientificLength) {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, static_cast<size_t>(n - 1));
            out += n - 1;
        }
        out += std::snprintf(out, 8, "e%c%02d", scientificExponent < 0 ? '-' : '+',
                             std::abs(scientificExponent));
    } else if (exponent >= 0) {
        // A whole number: its exact value, which can differ from the shortest digits followed
        // by zeros past 2^53 (as printf writes it).
        out += std::snprintf(out, text + sizeof text - out, "%.0f", static_cast<double>(magnitude));
    } else if (n + exponent > 0) {
        const int whole = n + exponent;
        std::memcpy(out, digits, static_cast<size_t>(whole));
        out += whole;
        *out++ = '.';
        std::memcpy(out, digits + whole, static_cast<size_t>(n - whole));
        out += n - whole;
    } else {
        *out++ = '0';
        *out++ = '.';
        for (int zeros = -exponent - n; zeros > 0; --zeros)
            *out++ = '0';
        std::memcpy(out, digits, static_cast<size_t>(n));
        out += n;
    }
    return Put(first, last, std::string_view(text, static_cast<size_t>(out - text)));
}

}  // namespace

std::to_chars_result detail::PortableToChars(char* first, char* last, float value) {
    return Portable(first, last, value);
}

std::to_chars_result detail::PortableToChars(char* first, char* last, double value) {
    return Portable(first, last, value);
}

// The library's own writer where it has one (libstdc++, and libc++ once it reads them too).
#if defined(__cpp_lib_to_chars)
std::to_chars_result ToChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
#else
std::to_chars_result ToChars(char* first, char* last, float value) {
    return detail::PortableToChars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, double value) {
    return detail::PortableToChars(first, last, value);
}
#endif

}  // namespace sv

#include "platform/compat/charconv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/compat/bit.h"

namespace {

using sv::detail::PortableToChars;

template <class F>
std::string Portable(F v) {
    char buf[64];
    auto [end, ec] = PortableToChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(ec, std::errc());
    return std::string(buf, end);
}

template <class F>
std::string Build(F v) {
    char buf[64];
    auto [end, ec] = sv::ToChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(ec, std::errc());
    return std::string(buf, end);
}

// The build's writer (the library's own, or the portable one) and the portable one, on values
// whose text the snapshot and logs depend on: the plain format's switch between fixed and
// scientific, whole numbers past the mantissa, the ends of the range.
TEST(ToChars, WritesTheShortestPlainText) {
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {95, "95"},
        {2.5, "2.5"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.3, "0.3"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {123456.789, "123456.789"},
        {0.001, "0.001"},      // fixed on a tie with "1e-03"
        {0.0001, "1e-04"},     // scientific once shorter
        {0.00012, "0.00012"},  // ties "1.2e-04"
        {0.000012, "1.2e-05"},
        {10000, "10000"},  // ties "1e+04"
        {100000, "1e+05"},
        {120000, "120000"},
        {1200000, "1200000"},  // ties "1.2e+06"
        {12000000, "1.2e+07"},
        {1e21, "1e+21"},
        {1e22, "1e+22"},
        {1e23, "1e+23"},
        {1e100, "1e+100"},
        {1e-100, "1e-100"},
        {9007199254740993.0, "9007199254740992"},
        {123456789012345680000.0, "123456789012345683968"},  // the exact whole number
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
    };
    for (const auto& c : doubles) {
        EXPECT_EQ(Portable(c.value), c.text) << "portable, double " << c.text;
        EXPECT_EQ(Build(c.value), c.text) << "build, double " << c.text;
    }
    const struct {
        float value;
        const char* text;
    } floats[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {95, "95"},
        {0.1f, "0.1"},
        {1.0f / 3, "0.33333334"},
        {0.016666668f, "0.016666668"},
        {16777216.0f, "16777216"},
        {16777217.0f, "16777216"},
        {1e10f, "1e+10"},
        {123456790000.0f, "123456790528"},  // the exact whole number
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
    };
    for (const auto& c : floats) {
        EXPECT_EQ(Portable(c.value), c.text) << "portable, float " << c.text;
        EXPECT_EQ(Build(c.value), c.text) << "build, float " << c.text;
    }
}

TEST(ToChars, ReportsABufferTooSmall) {
    char buf[64];
    for (double v : {0.30000000000000004, -1e+100, -0.0}) {
        const size_t room = std::strlen(Portable(v).c_str()) - 1;
        auto portable = PortableToChars(buf, buf + room, v);
        EXPECT_EQ(portable.ec, std::errc::value_too_large) << v;
        EXPECT_EQ(portable.ptr, buf + room) << v;
        auto build = sv::ToChars(buf, buf + room, v);
        EXPECT_EQ(build.ec, std::errc::value_too_large) << v;
    }
}

// Where the library has its own writer, the portable one must write the same bytes: powers of
// two and their neighbours (where the interval that reads back is lopsided), short decimals (what
// games mostly print), and random bit patterns across the whole range.
template <class F, class Bits>
void CompareWithLibrary(int randomCount) {
#if defined(__cpp_lib_to_chars)
    std::vector<F> values;
    for (int e = std::numeric_limits<F>::min_exponent - std::numeric_limits<F>::digits;
         e <= std::numeric_limits<F>::max_exponent; ++e) {
        const F p = std::ldexp(F(1), e);
        values.insert(values.end(), {p, std::nextafter(p, F(0)),
                                     std::nextafter(p, std::numeric_limits<F>::infinity())});
    }
    for (int m = 1; m < 2000; m += 7)
        for (int k = -12; k <= 25; ++k)
            values.push_back(static_cast<F>(m * std::pow(10.0, k)));
    std::mt19937_64 random(7);
    for (int i = 0; i < randomCount; ++i)
        values.push_back(sv::BitCast<F>(static_cast<Bits>(random())));
    int mismatches = 0;
    for (F v : values) {
        char want[64], got[64];
        const auto w = std::to_chars(want, want + sizeof want, v);
        const auto g = PortableToChars(got, got + sizeof got, v);
        const std::string wanted(want, w.ptr), written(got, g.ptr);
        if (wanted != written && ++mismatches <= 10)
            ADD_FAILURE() << "library " << wanted << ", portable " << written;
    }
    EXPECT_EQ(mismatches, 0) << "of " << values.size();
#else
    (void)randomCount;
    GTEST_SKIP() << "this standard library has no floating-point to_chars to compare with";
#endif
}

TEST(ToChars, PortableWriterMatchesTheLibraryForDoubles) {
    CompareWithLibrary<double, uint64_t>(60000);
}

TEST(ToChars, PortableWriterMatchesTheLibraryForFloats) {
    CompareWithLibrary<float, uint32_t>(100000);
}

}  // namespace

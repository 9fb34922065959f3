// tests/engine/FloatCharsTest.cpp: the float to_chars/from_chars stand-ins that builds on libc++ 13 use
// write and read exactly what this build's standard library does.
#include "engine/compat/float_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace {

// Compares the engine's own float conversions with the standard library running beside them.
// Writing is checked by turning a value into text both ways and requiring the same characters,
// over hand-picked edge values and a large set of random bit patterns. Reading is checked on a
// list of good and bad texts for the same error, stopping point and value. A last test joins the
// two halves, reading back what was written and comparing bits, so an error shared by neither half
// alone still shows.
template <class T>
std::string Standard(T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <class T>
std::string Compat(T value) {
    char buffer[64];
    const auto result = engine::compat::ShortestToChars(buffer, buffer + sizeof buffer, value);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(result.ec, std::errc());
    return std::string(buffer, result.ptr);
}

template <class T>
void ExpectSameText(T value) {
    // Text is compared, not the number it stands for: a longer spelling that reads back to the
    // same value still fails. A fatal failure here leaves just this helper, so the calling loop
    // goes on to its next value.
    ASSERT_EQ(Compat(value), Standard(value))
        << "bits " << std::hex
        << std::bit_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(value);
}

} // namespace

TEST(FloatChars, WritesWhatTheStandardWritesForEveryKindOfFloat) {
    for (const float value : {0.0f,
                              -0.0f,
                              1.0f,
                              -1.0f,
                              0.1f,
                              13.39f,
                              12.5f,
                              1e-5f,
                              1e-4f,
                              100000.0f,
                              123456789.0f,
                              1e21f,
                              3e38f,
                              std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::min(),
                              std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              0.3f,
                              2.0f / 3.0f,
                              9.999999e-5f,
                              65536.0f}) {
        SCOPED_TRACE(value);
        ExpectSameText(value);
    }
    // Powers of two have the uneven gaps where the nearest digits of a length may not read back.
    for (int exponent = -149; exponent <= 127; ++exponent) {
        ExpectSameText(std::ldexp(1.0f, exponent));
        ExpectSameText(std::nextafter(std::ldexp(1.0f, exponent), 0.0f));
    }
    // A fixed seed makes a failure repeat on the next run with the same library.
    std::mt19937 random(2417);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 200000; ++i) {
        // Drawing bit patterns instead of values spreads the samples evenly over the exponents, so
        // tiny and subnormal floats are tried as often as their patterns occur. NaNs are skipped,
        // while infinities stay in.
        const float value = std::bit_cast<float>(bits(random));
        if (!std::isnan(value)) {
            ExpectSameText(value);
        }
    }
}

TEST(FloatChars, WritesWhatTheStandardWritesForDoubles) {
    // 1e22 is exactly representable as a double and 1e23 is not. 5e-324 and 1.7976931348623157e308
    // are the smallest and largest positive finite values.
    for (const double value : {0.0, 1.0, 0.1, 1e-7, 1e22, 1e23, 5e-324, 1.7976931348623157e308, 12.5}) {
        SCOPED_TRACE(value);
        ExpectSameText(value);
    }
    std::mt19937_64 random(2417);
    std::uniform_int_distribution<uint64_t> bits;
    for (int i = 0; i < 50000; ++i) {
        const double value = std::bit_cast<double>(bits(random));
        if (!std::isnan(value)) {
            ExpectSameText(value);
        }
    }
}

TEST(FloatChars, ReportsABufferTooSmall) {
    char buffer[4];
    // "13.39" takes five characters and the buffer has four. As with std::to_chars, the failure is
    // reported with the pointer at the end of the buffer.
    const auto result = engine::compat::ShortestToChars(buffer, buffer + sizeof buffer, 13.39f);
    EXPECT_EQ(result.ec, std::errc::value_too_large);
    EXPECT_EQ(result.ptr, buffer + sizeof buffer);
}

TEST(FloatChars, ReadsWhatTheStandardReads) {
    // Accepted, partly read, refused and out of range, each as the standard library answers.
    for (const std::string_view text : {"12.5",
                                        "-0",
                                        "0.1",
                                        "1e-05",
                                        "3e+38",
                                        "1E5",
                                        ".5",
                                        "5.",
                                        "007",
                                        "1e",
                                        "1e+",
                                        "2.5e-3x",
                                        "inf",
                                        "-Infinity",
                                        "infinit",
                                        "nan",
                                        "nan(123)",
                                        "nan(",
                                        "+1",
                                        " 1",
                                        "",
                                        "-",
                                        ".",
                                        "e5",
                                        "0x10",
                                        "1e39",
                                        "-1e39",
                                        "1e-50",
                                        "1e-40",
                                        "0e-999",
                                        "123456789012345678901234567890",
                                        "0.000000000000000000001"}) {
        SCOPED_TRACE(text);
        const char* first = text.data();
        const char* last = text.data() + text.size();
        float expected = -7.0f;
        float actual = -7.0f;
        const auto standard = std::from_chars(first, last, expected);
        const auto compat = engine::compat::GeneralFromChars(first, last, actual);
        EXPECT_EQ(compat.ec, standard.ec);
        // The offset tells how much was consumed: "2.5e-3x" stops before the x, after 6
        // characters, and "1e" stops after the 1 because no exponent digits follow.
        EXPECT_EQ(compat.ptr - first, standard.ptr - first);
        // NaN does not equal itself, so here it is enough that both are NaN; the sign and payload
        // are not compared.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(actual));
        } else {
            // Comparing bits keeps -0 apart from 0, which == would treat as equal.
            EXPECT_EQ(std::bit_cast<uint32_t>(actual), std::bit_cast<uint32_t>(expected));
        }
    }
}

TEST(FloatChars, ReadsBackEveryTextItWrites) {
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 100000; ++i) {
        const float value = std::bit_cast<float>(bits(random));
        // Infinities and NaNs are left out; the check below is for finite values, negative zero
        // and subnormals included.
        if (!std::isfinite(value)) {
            continue;
        }
        const std::string text = Compat(value);
        float read = 0.0f;
        const auto result = engine::compat::GeneralFromChars(text.data(), text.data() + text.size(), read);
        ASSERT_EQ(result.ec, std::errc()) << text;
        // The whole text must be consumed, otherwise a reader that stopped early could pass
        // whenever the remaining digits did not change the value.
        ASSERT_EQ(result.ptr, text.data() + text.size()) << text;
        ASSERT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(value)) << text;
    }
}

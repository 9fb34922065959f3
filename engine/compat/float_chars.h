// engine/compat/float_chars.h: std::to_chars and std::from_chars for float and double, in the standard's
// default forms, for C++ libraries that lack them (libc++ 13: engine/compat/libcxx13/charconv).
//
// ShortestToChars writes the shortest decimal that reads back as the same value, in printf's fixed or
// exponent form, whichever is shorter (fixed on a tie): 0.1f is "0.1", 1e-5f is "1e-05", 3e+38f is
// "3e+38". GeneralFromChars reads what from_chars(first, last, value) reads: an optional '-', digits with
// an optional point and exponent, or inf, infinity, nan; no leading '+', blank or hex prefix. A number
// out of range leaves `value` as it was and answers result_out_of_range. Both use the C library's
// correctly rounded printf and strtod in the "C" locale, the only one the programs use.
#pragma once

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace engine::compat {

namespace detail {

template <class T>
T ReadBack(const char* text) {
    if constexpr (std::is_same_v<T, float>) {
        return std::strtof(text, nullptr);
    } else {
        return std::strtod(text, nullptr);
    }
}

// Decimal digits (no trailing zeros, at least one) and the exponent of the first: value = 0.d1d2... ×
// 10^(e+1).
struct Decimal {
    std::array<char, 24> digits{};
    int count = 0;
    int exponent = 0;
};

// Parses printf's "%.*e" output of a positive number into `out`, every digit kept.
inline void ParseExponentForm(const char* text, Decimal& out) {
    out.count = 0;
    const char* p = text;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            out.digits[static_cast<size_t>(out.count++)] = *p;
        }
    }
    out.exponent = std::atoi(p + 1);
}

inline Decimal Trimmed(Decimal d) {
    while (d.count > 1 && d.digits[static_cast<size_t>(d.count - 1)] == '0') {
        --d.count;
    }
    return d;
}

// `d` written as "%.*e" writes it, for reading back.
inline void WriteExponentForm(const Decimal& d, char* text, size_t size) {
    std::string mantissa(d.digits.data(), static_cast<size_t>(d.count));
    if (d.count > 1) {
        mantissa.insert(1, ".");
    }
    std::snprintf(text, size, "%se%d", mantissa.c_str(), d.exponent);
}

// `d` moved one unit in its last digit (up or down); false where that would change its exponent.
inline bool StepLastDigit(Decimal& d, bool up) {
    int i = d.count - 1;
    const char wrapFrom = up ? '9' : '0';
    const char wrapTo = up ? '0' : '9';
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == wrapFrom) {
        d.digits[static_cast<size_t>(i--)] = wrapTo;
    }
    if (i < 0) {
        return false;
    }
    d.digits[static_cast<size_t>(i)] = static_cast<char>(d.digits[static_cast<size_t>(i)] + (up ? 1 : -1));
    return d.digits[0] != '0';
}

// The shortest digits that read back as `value` (positive, finite); among those of that length, the
// nearest, which printf's correct rounding gives unless a power of two's narrower lower gap puts it out.
template <class T>
Decimal ShortestDigits(T value) {
    constexpr int kMaxPrecision = std::is_same_v<T, float> ? 9 : 17;
    char text[48];
    Decimal d;
    for (int precision = 0; precision < kMaxPrecision; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(value));
        ParseExponentForm(text, d);
        if (ReadBack<T>(text) == value) {
            return Trimmed(d);
        }
        for (const bool up : {true, false}) {
            Decimal neighbour = d;
            if (StepLastDigit(neighbour, up)) {
                WriteExponentForm(neighbour, text, sizeof text);
                if (ReadBack<T>(text) == value) {
                    return Trimmed(neighbour);
                }
            }
        }
    }
    std::snprintf(text, sizeof text, "%.*e", kMaxPrecision - 1, static_cast<double>(value));
    ParseExponentForm(text, d);
    return Trimmed(d);
}

inline std::to_chars_result Put(char* first, char* last, const std::string& text) {
    if (static_cast<size_t>(last - first) < text.size()) {
        return {last, std::errc::value_too_large};
    }
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

inline bool StartsWithNoCase(const char* first, const char* last, const char* word) {
    const size_t length = std::strlen(word);
    if (static_cast<size_t>(last - first) < length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        const char c = first[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != word[i]) {
            return false;
        }
    }
    return true;
}

} // namespace detail

template <class T>
std::to_chars_result ShortestToChars(char* first, char* last, T value) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) {
        return detail::Put(first, last, text + "nan");
    }
    if (std::isinf(value)) {
        return detail::Put(first, last, text + "inf");
    }
    if (value == 0) {
        return detail::Put(first, last, text + "0");
    }
    const detail::Decimal d = detail::ShortestDigits(std::fabs(value));
    const std::string digits(d.digits.data(), static_cast<size_t>(d.count));

    std::string exponentForm = digits.substr(0, 1);
    if (d.count > 1) {
        exponentForm += "." + digits.substr(1);
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    exponentForm += exponent;

    std::string fixedForm;
    if (d.exponent < 0) {
        fixedForm = "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + digits;
    } else if (d.count <= d.exponent + 1) {
        // A whole number is written with all its digits, as printf's "%.0f" does, not padded with zeros.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
        fixedForm = whole;
    } else {
        fixedForm = digits.substr(0, static_cast<size_t>(d.exponent + 1)) + "." +
                    digits.substr(static_cast<size_t>(d.exponent + 1));
    }
    return detail::Put(first, last,
                       text + (fixedForm.size() <= exponentForm.size() ? fixedForm : exponentForm));
}

template <class T>
std::from_chars_result GeneralFromChars(const char* first, const char* last, T& value) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    const char* p = first;
    const bool negative = p != last && *p == '-';
    p += negative ? 1 : 0;
    if (detail::StartsWithNoCase(p, last, "inf")) {
        p += detail::StartsWithNoCase(p, last, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return {p, std::errc()};
    }
    if (detail::StartsWithNoCase(p, last, "nan")) {
        p += 3;
        // An optional (n-char-sequence) belongs to the NaN only when it is closed.
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (detail::IsDigit(*q) || *q == '_' || (*q >= 'a' && *q <= 'z') ||
                                 (*q >= 'A' && *q <= 'Z'))) {
                ++q;
            }
            if (q != last && *q == ')') {
                p = q + 1;
            }
        }
        value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
        return {p, std::errc()};
    }
    bool nonZero = false;
    int digits = 0;
    const auto takeDigits = [&] {
        for (; p != last && detail::IsDigit(*p); ++p) {
            ++digits;
            nonZero = nonZero || *p != '0';
        }
    };
    takeDigits();
    if (p != last && *p == '.') {
        ++p;
        takeDigits();
    }
    if (digits == 0) {
        return {first, std::errc::invalid_argument};
    }
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        q += (q != last && (*q == '+' || *q == '-')) ? 1 : 0;
        if (q != last && detail::IsDigit(*q)) {
            while (q != last && detail::IsDigit(*q)) {
                ++q;
            }
            p = q;
        }
    }
    const std::string text(first, p);
    errno = 0;
    const T read = detail::ReadBack<T>(text.c_str());
    if (std::isinf(read) || (read == 0 && nonZero)) {
        return {p, std::errc::result_out_of_range};
    }
    value = read;
    return {p, std::errc()};
}

} // namespace engine::compat

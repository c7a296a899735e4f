#include "engine/base/chars.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && _GLIBCXX_RELEASE >= 11)
#define HOTEL_HAVE_FLOAT_TO_CHARS 1
#endif

namespace engine {

namespace {
char* put(char* first, char* last, const std::string& s) {
    size_t n = std::min(s.size(), size_t(last - first));
    std::memcpy(first, s.data(), n);
    return first + n;
}

template <class T> bool readsBack(const char* text, T v) {
    if constexpr (sizeof(T) == sizeof(float)) return std::strtof(text, nullptr) == v;
    else return std::strtod(text, nullptr) == v;
}

// Fewest significant digits that read back (the nearest such decimal), as
// digits and the decimal exponent of the first one.
template <class T> std::string shortest(T v) {
    const bool neg = std::signbit(v);
    double a = neg ? -double(v) : double(v);
    if (a == 0) return neg ? "-0" : "0";
    char buf[64];
    int digits = 1;
    for (; digits < 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, a);
        if (readsBack(buf, T(a))) break;   // the magnitude: the sign is put back below
    }
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, a);
    std::string mant;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') mant += *p;
    int exp = std::atoi(p + 1);
    while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
    const int n = int(mant.size());

    std::string sci = mant.substr(0, 1);
    if (n > 1) sci += "." + mant.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    sci += e;

    std::string fixed;
    if (exp >= n - 1) {
        // A whole number: its exact digits, as the standard library writes them (same length).
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", a);
        fixed = whole;
    }
    else if (exp >= 0) fixed = mant.substr(0, size_t(exp + 1)) + "." + mant.substr(size_t(exp + 1));
    else fixed = "0." + std::string(size_t(-exp - 1), '0') + mant;

    std::string out = fixed.size() <= sci.size() ? fixed : sci;
    return neg ? "-" + out : out;
}
} // namespace

char* shortestCharsPortable(char* first, char* last, double v) { return put(first, last, shortest(v)); }
char* shortestCharsPortable(char* first, char* last, float v) { return put(first, last, shortest(v)); }

char* fixedCharsPortable(char* first, char* last, double v, int precision) {
    int n = std::snprintf(nullptr, 0, "%.*f", precision, v);
    std::string s(size_t(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), "%.*f", precision, v);
    s.pop_back();
    return put(first, last, s);
}

#ifdef HOTEL_HAVE_FLOAT_TO_CHARS
char* shortestChars(char* first, char* last, double v) { return std::to_chars(first, last, v).ptr; }
char* shortestChars(char* first, char* last, float v) { return std::to_chars(first, last, v).ptr; }
char* fixedChars(char* first, char* last, double v, int precision) {
    return std::to_chars(first, last, v, std::chars_format::fixed, precision).ptr;
}
#else
char* shortestChars(char* first, char* last, double v) { return shortestCharsPortable(first, last, v); }
char* shortestChars(char* first, char* last, float v) { return shortestCharsPortable(first, last, v); }
char* fixedChars(char* first, char* last, double v, int precision) { return fixedCharsPortable(first, last, v, precision); }
#endif

} // namespace engine

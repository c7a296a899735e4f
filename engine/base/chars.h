// Numbers as text, the same digits on every platform: std::to_chars where the
// standard library has it for floating point, else a portable fallback (the
// browser build's libc++ lacks it) that writes the same characters.
#pragma once
#include <charconv>

namespace engine {

// The shortest text that reads back as `v` ("%f" or "%e" form, whichever is
// shorter, "%f" on a tie), as std::to_chars(first, last, v). `v` is finite.
char* shortestChars(char* first, char* last, double v);
char* shortestChars(char* first, char* last, float v);
// "%.*f" of `v`, as std::to_chars(first, last, v, std::chars_format::fixed, precision).
char* fixedChars(char* first, char* last, double v, int precision);

// The fallbacks themselves, used by the above where std::to_chars is missing.
char* shortestCharsPortable(char* first, char* last, double v);
char* shortestCharsPortable(char* first, char* last, float v);
char* fixedCharsPortable(char* first, char* last, double v, int precision);

} // namespace engine

// The system's own printf for 16-bit text. Numbers go through the platform's wide swprintf, one
// conversion at a time; texts ("%s" takes a const char16_t*), single units ("%c") and "%%" are copied here.
// Every write is bounded by the destination's capacity (cut to 511 units) and the result is terminated
// whenever the capacity is at least 1.
#pragma once

#include <cstdarg>

constexpr int kFormatMaxCapacity = 511;

int fb_swprintf(char16_t* dest, int capacity, const char16_t* format, va_list args);
int Str_Format(char16_t* dest, int capacity, const char16_t* format, ...);
int Str_FormatV(char16_t* dest, int capacity, const char16_t* format, va_list args);

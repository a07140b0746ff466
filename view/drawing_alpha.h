// The alpha (0 transparent to 255 opaque) that the drawing layer puts into every colour it makes; set
// through Gdi_SetAlpha.
#pragma once

#include <cstdint>

constexpr int kOpaqueAlpha = 255;

extern uint8_t CurrentAlpha;

// Storage of the drawing alpha; drawing starts opaque.
#include "view/drawing_alpha.h"

uint8_t CurrentAlpha = kOpaqueAlpha;

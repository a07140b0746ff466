// The path of the picture file just opened or received: the file in work that the progress window names.
#pragma once

#include "foundation/files/paths.h"

extern char16_t PageFileName[kPathCapacity];

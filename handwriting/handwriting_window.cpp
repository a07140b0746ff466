// Storage of the handwriting window reference.
#include "handwriting/handwriting_window.h"

void* HandwritingWindow = nullptr;

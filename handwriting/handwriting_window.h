// The handwriting mode's window reference; null while the mode has no window.
#pragma once

extern void* HandwritingWindow;

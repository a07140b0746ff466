// Storage of the shell's mouse tracker state.
#include "shell/mouse_tracker.h"

MouseTrackerState MouseTracker;

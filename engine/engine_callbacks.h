// The callbacks through which the engine's long passes report progress and ask whether to go on.
#pragma once

// Takes the percent of the current operation's share of work done.
using EngineProgressFn = void (*)(int percent);
// Takes 1 (always) and answers non-zero to go on, 0 when the user asked to stop.
using EnginePollFn = int (*)(int);

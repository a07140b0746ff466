// The short name of a stave: a known instrument name inside the stave's name is replaced by that
// instrument's short form from the instrument name lists; a name without one has every word cut to three
// characters and a point.
#pragma once

// The short form of a 0-terminated name, in one static buffer that the next call overwrites.
const char16_t* StaveName_Standardise(const char16_t* name);

// Collation order of 16-bit texts on the root collation, never the C locale's byte order.
// kIgnoreCase ignores case, width and composition and keeps punctuation significant; kCase ignores
// only width and composition; kDefault is the collator's own default order (every difference counts).
#pragma once

#include <cstddef>

enum class CollationKind { kDefault, kIgnoreCase, kCase };

// -1, 0 or 1; texts the collator holds equivalent answer 0.
int TextCollation_Compare(CollationKind kind, const char16_t* a, size_t lengthA, const char16_t* b,
                          size_t lengthB);

// Routines that count set bits many times over a page. The processors this program meets have an
// instruction that counts the bits of a word, which the baseline it is built for lacks, so std::popcount
// there becomes a call into the compiler's library: a routine marked so gets a second copy built for that
// instruction, chosen once when the program starts. Not under the thread checker: its instrumented
// chooser would run before the checker has started.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define TESSARELLE_COUNTS_BITS __attribute__((target_clones("popcnt", "default")))
#else
#define TESSARELLE_COUNTS_BITS
#endif

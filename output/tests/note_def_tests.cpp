// Spelled pitches and intervals: their arithmetic, the enharmonic policy, and reading and writing the
// pitch bytes of chord heads, key signatures and chord symbols.
#include <gtest/gtest.h>

#include <vector>

#include "output/note_def.h"
#include "score/items/chord_symbol_codec.h"
#include "score/streams/score_items.h"
#include "view/niff_writer_error.h"

namespace {

// Steps count from C = 0, so a note's diatonic number is octave * 7 + step.
enum { C, D, E, F, G, A, B };

// Compares the spelling, not the pitch: D sharp does not match E flat. The shown flag is not
// looked at, so tests check it separately.
bool Spelled(const CNoteDef& note, int32_t step, int32_t alteration, int32_t octave) {
    return note.Step() == step && note.Alteration() == alteration && note.Octave() == octave;
}

TEST(NoteDef, StepsOctavesAndSemitones) {
    EXPECT_EQ(CNoteDef(C, 0, 0, false).Semitones(), 0);
    // B in octave -1 is 6 - 7 = -1 steps from the reference C. The split must round down to give
    // step 6, octave -1; rounding toward zero would give step -1, octave 0.
    const CNoteDef bBelow(B, 0, -1, false);
    EXPECT_EQ(bBelow.Diatonic(), -1);
    EXPECT_EQ(bBelow.Step(), B);
    EXPECT_EQ(bBelow.Octave(), -1);
    EXPECT_EQ(bBelow.Semitones(), -1);
    EXPECT_EQ(bBelow.PitchClass(), 11);
    EXPECT_EQ(CNoteDef(A, 1, 2, false).Semitones(), 9 + 1 + 24);
    // C flat is semitone -1, which has to wrap to 11 and not stay negative.
    EXPECT_EQ(CNoteDef(C, -1, 0, false).PitchClass(), 11);

    // Intervals split toward zero, unlike notes, so that step and octave share a sign: -9 is -7 -
    // 2, a third and an octave down, or -4 - 12 = -16 semitones.
    const CInterval downThird(-2, 0);
    EXPECT_EQ(downThird.Step(), -2);
    EXPECT_EQ(downThird.Octave(), 0);
    EXPECT_EQ(downThird.Semitones(), -4);
    const CInterval downTenth(-9, 0);
    EXPECT_EQ(downTenth.Step(), -2);
    EXPECT_EQ(downTenth.Octave(), -1);
    EXPECT_EQ(downTenth.Semitones(), -16);
    EXPECT_EQ(CInterval().Semitones(), 0);

    // Far below the range the original forms are exact for: still sound.
    const CNoteDef deep(D, 0, -20, false);
    EXPECT_EQ(deep.Step(), D);
    EXPECT_EQ(deep.Octave(), -20);

    // The shown flag does not count for sameness, but the spelling does: D sharp and E flat sound
    // alike and still differ.
    EXPECT_TRUE(CNoteDef::SameNote(CNoteDef(E, -1, 1, true), CNoteDef(E, -1, 1, false)));
    EXPECT_FALSE(CNoteDef::SameNote(CNoteDef(D, 1, 1, true), CNoteDef(E, -1, 1, true)));
}

TEST(NoteDef, AddingIntervalsKeepsSpellings) {
    const CInterval majorThird(2, 0);
    // The step moves by the interval's steps and the alteration makes up the semitones: E + 2
    // steps is G (7), but 4 + 4 = 8, hence G sharp. The next third gives B sharp (12), which only
    // Respell turns into C of the next octave.
    CNoteDef note(E, 0, 0, false);
    note.AddInterval(majorThird, false);
    EXPECT_TRUE(Spelled(note, G, 1, 0));
    EXPECT_FALSE(note.Shown());
    note.AddInterval(majorThird, true);
    EXPECT_TRUE(Spelled(note, B, 1, 0));
    EXPECT_TRUE(note.Shown());
    note.Respell();
    EXPECT_TRUE(Spelled(note, C, 0, 1));

    CNoteDef c(C, 0, 0, false);
    // No steps and three semitones would leave a triple sharp on C; the sum is moved on to D (2) +
    // 1 instead.
    c.AddInterval(CInterval(0, 3), false);
    EXPECT_TRUE(Spelled(c, D, 1, 0));

    // A falling interval crosses the octave.
    CNoteDef d(D, 0, 1, false);
    d.AddInterval(CInterval(-2, 0), false);  // down a major third
    EXPECT_TRUE(Spelled(d, B, -1, 0));
    EXPECT_EQ(d.Semitones(), 12 + 2 - 4);
}

TEST(NoteDef, LimitAlterationAndRespell) {
    CNoteDef sharp3(C, 3, 0, false);
    // Excess alteration is traded for a step at the same pitch: C + 3 is 3 semitones, which is D
    // (2) + 1.
    sharp3.LimitAlteration(1);
    EXPECT_TRUE(Spelled(sharp3, D, 1, 0));
    CNoteDef flat3(E, -3, 0, false);
    flat3.LimitAlteration(2);
    EXPECT_TRUE(Spelled(flat3, D, -1, 0));
    CNoteDef stray(C, 1, 0, false);
    stray.LimitAlteration(0);  // no fixed point at 0: treated as 1
    EXPECT_TRUE(Spelled(stray, C, 1, 0));

    struct Case {
        int32_t step, alteration, octave;
        int32_t toStep, toAlteration, toOctave;
    };
    // The policy in full: D, G and A sharp become flats, while C and F sharp, D and G flat stay.
    // Spellings of a natural become that natural, over the octave line if need be: B sharp 0 is
    // semitone 12, so C 1.
    const Case kCases[] = {
        {B, 1, 0, C, 0, 1},   {C, -1, 1, B, 0, 0},  {E, 1, 0, F, 0, 0},   {F, -1, 0, E, 0, 0},
        {D, 1, 0, E, -1, 0},  {G, 1, 0, A, -1, 0},  {A, 1, 0, B, -1, 0},  {C, 1, 0, C, 1, 0},
        {D, -1, 0, D, -1, 0}, {F, 1, 0, F, 1, 0},   {G, -1, 0, G, -1, 0}, {C, 2, 0, D, 0, 0},
        {B, -2, 0, A, 0, 0},  {E, 2, -1, F, 1, -1}, {C, 0, 0, C, 0, 0},
    };
    for (const Case& c : kCases) {
        CNoteDef note(c.step, c.alteration, c.octave, false);
        const int32_t pitch = note.Semitones();
        note.Respell();
        EXPECT_TRUE(Spelled(note, c.toStep, c.toAlteration, c.toOctave))
            << c.step << " " << c.alteration << " -> " << note.Step() << " " << note.Alteration();
        // Respelling must never change what sounds.
        EXPECT_EQ(note.Semitones(), pitch);
    }

    CNoteDef fSharp(F, 1, 0, false);
    fSharp.TransposeAndRespell(CInterval(1, 0));  // up a major second: G sharp, respelled A flat
    EXPECT_TRUE(Spelled(fSharp, A, -1, 0));
}

TEST(NoteDef, IntervalsBetweenNotes) {
    const CNoteDef c(C, 0, 0, false);
    const CNoteDef eFlat(E, -1, 0, false);
    // C to E flat is two steps and 3 semitones; a plain third has 4, so the alteration is -1.
    const CInterval up = CNoteDef::IntervalTo(c, eFlat);
    EXPECT_EQ(up.Diatonic(), 2);
    EXPECT_EQ(up.Alteration(), -1);
    // The alteration is signed by pitch, not by size: two steps down is -4, and the real distance
    // of -3 needs +1.
    const CInterval down = CNoteDef::IntervalBetween(eFlat, c);
    EXPECT_EQ(down.Diatonic(), -2);
    EXPECT_EQ(down.Alteration(), 1);
    // Adding the interval gets back to the target exactly.
    CNoteDef note = c;
    note.AddInterval(up, false);
    EXPECT_TRUE(CNoteDef::SameNote(note, eFlat));
    const CInterval octave = CNoteDef::IntervalTo(CNoteDef(G, 0, 0, false), CNoteDef(G, 0, 1, false));
    EXPECT_EQ(octave.Diatonic(), 7);
    EXPECT_EQ(octave.Alteration(), 0);
}

TEST(NoteDef, ChordHeads) {
    // A chord of three heads: natural at 10, sharp at 14, no accidental at 20.
    uint8_t chord[8] = {0x1C, 0x14, 0, 0, 0, (1 << 5) | 10, (2 << 5) | 14, 20};
    CNoteDef note;
    // A head byte holds the accidental code in its top three bits and the position in the low
    // five. The third argument is added to the position: 10 - 12 = -2.
    note.ReadHead(chord, 8, -12, 0);
    EXPECT_EQ(note.Diatonic(), -2);
    EXPECT_EQ(note.Alteration(), 0);
    EXPECT_TRUE(note.Shown());
    note.ReadHead(chord, 8, -12, 1);
    EXPECT_EQ(note.Alteration(), 1);
    note.ReadHead(chord, 8, -12, 2);
    EXPECT_EQ(note.Diatonic(), 8);
    EXPECT_FALSE(note.Shown());

    // Codes 6 and 7 name no accidental and read like 0, unaltered and not shown.
    const int kIndices[] = {0, 1, 2, 3, 4, 5, 6, 7};
    const int32_t kAlterations[] = {0, 0, 1, -1, 2, -2, 0, 0};
    const bool kShown[] = {false, true, true, true, true, true, false, false};
    for (int i : kIndices) {
        note.SetFromSpelling(3, i);
        EXPECT_EQ(note.Alteration(), kAlterations[i]) << i;
        EXPECT_EQ(note.Shown(), kShown[i]) << i;
    }

    // Written back whole, clamped to positions 1..31.
    CNoteDef high(C, -2, 5, true);  // 35 steps above the reference 0
    // Position 35 does not fit five bits; unclamped, it would spill into the accidental code.
    high.WriteHead(chord, 8, 0, 0);
    EXPECT_EQ(chord[5], (5 << 5) | 31);
    CNoteDef low(C, 1, -1, true);
    low.WriteHead(chord, 8, 0, 1);
    EXPECT_EQ(chord[6], (2 << 5) | 1);
    CNoteDef hidden(E, 1, 0, false);
    // A hidden accidental is written as code 0, so the sharp itself is not stored in the head.
    hidden.WriteHead(chord, 8, 0, 2);
    EXPECT_EQ(chord[7], 2);
    CNoteDef triple(E, 3, 0, true);
    // There is no code for a triple sharp, so even a shown one is written as 0.
    triple.WriteHead(chord, 8, 0, 2);
    EXPECT_EQ(chord[7], 2);

    // Heads beyond the chord or the stream fail the check.
    EXPECT_THROW(note.ReadHead(chord, 8, 0, 3), CNiffWriterError);
    // Head 2 lies in byte 5 + 2 = 7, just past a stream of 7 bytes, though the chord does claim
    // three heads.
    EXPECT_THROW(note.ReadHead(chord, 7, 0, 2), CNiffWriterError);
    EXPECT_THROW(high.WriteHead(chord, 8, 0, -1), CNiffWriterError);
}

TEST(NoteDef, KeySignatures) {
    struct Case {
        uint8_t byte;
        int32_t step, alteration;
    };
    // Bits 4-6 count the accidentals and bit 3 marks sharps: 0x32 is three flats, E flat. With a
    // count of 0 the sharp bit makes no difference.
    const Case kCases[] = {
        {0x0A, C, 0}, {0x02, C, 0}, {0x2A, D, 0}, {0x32, E, -1}, {0x72, C, -1},
        {0x7A, C, 1}, {0x12, F, 0}, {0x1A, G, 0}, {0x6A, F, 1},  {0x62, G, -1},
    };
    for (const Case& c : kCases) {
        const CNoteDef tonic = CNoteDef::KeyTonic(&c.byte);
        EXPECT_EQ(tonic.Step(), c.step) << std::hex << int(c.byte);
        EXPECT_EQ(tonic.Alteration(), c.alteration) << std::hex << int(c.byte);
    }

    struct Write {
        CNoteDef tonic;
        uint8_t byte;
    };
    const Write kWrites[] = {
        {CNoteDef(D, 0, 0, false), 0x2A},  {CNoteDef(F, 0, 0, false), 0x12},
        {CNoteDef(C, 0, 0, false), 0x8A},  {CNoteDef(E, -1, 2, false), 0x32},
        {CNoteDef(D, -1, 0, false), 0x52}, {CNoteDef(C, 1, 0, false), 0x7A},
        {CNoteDef(B, 0, 0, false), 0x5A},  {CNoteDef(F, 1, 0, false), 0x6A},
        {CNoteDef(A, -1, 0, false), 0x42}, {CNoteDef(B, -1, 0, false), 0x22},
    };
    for (const Write& w : kWrites) {
        // Starting from a hidden key shows what becomes of bit 7: it is clear after a key with
        // accidentals, and set after C major (0x8A). The tonic's octave has no effect, as E flat
        // in octave 2 shows.
        uint8_t byte = 0x82;  // hidden, kind 2
        CNoteDef::WriteKey(w.tonic, &byte);
        EXPECT_EQ(byte, w.byte) << w.tonic.Step() << " " << w.tonic.Alteration();
    }
}

TEST(NoteDef, ChordSymbolRoots) {
    // The stream version is global, so it is put back at the end for the tests that follow.
    const uint8_t saved = StreamVersion();
    SetStreamVersion(kStreamVersionCurrent);
    // Kind 7, sub-kind 14, body of 7: offsets, flags, and root 13 (A) over bass 10 (G), quality 5.
    std::vector<uint8_t> item = {0x77, 7, 0, 0, 0, 0x02, 0, 0, 13 | (5 << 5), (10 << 3)};
    const int32_t size = static_cast<int32_t>(item.size());
    CNoteDef root;
    // The last argument picks the note: 0 the root, 1 the bass. Both come back in octave 0.
    root.ReadChordRoot(item.data(), size, 0);
    EXPECT_TRUE(Spelled(root, A, 0, 0));
    EXPECT_TRUE(root.Shown());
    CNoteDef bass;
    bass.ReadChordRoot(item.data(), size, 1);
    EXPECT_TRUE(Spelled(bass, G, 0, 0));

    // C flat is written as B, never as index -1; the quality and the other note stay.
    CNoteDef(C, -1, 0, false).WriteChordRoot(item.data(), size, 0);
    int r = 0, b = 0, q = 0;
    ChordSymbol_Fields(item.data(), size, &r, &b, &q);
    EXPECT_EQ(r, 16);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(q, 5);
    CNoteDef(D, 1, 0, false).WriteChordRoot(item.data(), size, 1);  // D sharp respelled E flat
    ChordSymbol_Fields(item.data(), size, &r, &b, &q);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(item[5], 0x02);

    // A root index beyond 16 fails the check.
    item[8] = 20;
    EXPECT_THROW(root.ReadChordRoot(item.data(), size, 0), CNiffWriterError);
    SetStreamVersion(saved);
}

}  // namespace

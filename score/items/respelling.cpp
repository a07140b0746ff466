// Re-spelling after a change of clef, key or instrument. Each head's sounding pitch is worked out under
// the old interpretation (clef, variant, running accidentals, key) and spelt again under the new one; the
// walk over a stave keeps both interpretations in step through bar lines, clefs and key signatures.
#include "score/items/respelling.h"

#include <cstdlib>
#include <cstring>

#include "documents/page_store/page_buffer.h"
#include "foundation/messages/messages.h"
#include "score/items/chord_item.h"
#include "score/items/chord_stems.h"
#include "score/staves/instruments.h"

namespace {

// Rewrites the head bytes of chords in place so that position and accidental fit a new reading of
// the stave. ScoreStream_RespellFrom checks the stream, takes the starting state from
// ScoreStream_StateAt and then visits the items in order. Bars, clefs and counted key signatures
// rebuild two running-accidental tables, one per reading, and each chord goes to
// ChordItem_Respell, which reads and updates both. The order matters: a head without an accidental
// of its own depends on the heads before it in the bar.
constexpr int kTrebleClef = 1;
constexpr int kLastPitchedClef = 7;  // 8 and 9 tablature, 10 percussion
constexpr int kAlertTextCapacity = 256;

// Alteration of each head accidental code (0: the running accidental applies).
constexpr int kCodeAlteration[8] = {0, 0, 1, -1, 2, -2, 1, -1};

// Sounding pitch of the natural note at position code k under clef code c (0 to 7) and its variant.
int NaturalPitch(int clef, int variant, int k) {
    // Seven positions make an octave, so k / 7 counts octaves and q picks the step. The
    // comparisons take back a semitone where the scale has a half step. In clef 1, k = 10 gives q
    // = 3 and base 12, so 12 + 43 + 6 - 1 = 60.
    const int q = k % 7;
    const int base = (k / 7) * 12;
    int pitch = base;
    switch (clef) {
        case 0:
            pitch += 47 + 2 * q - 2 + (q == 0) + (q <= 3);
            break;
        case 1:
            pitch += 43 + 2 * q - (q >= 3) - (q == 6);
            break;
        case 2:
            pitch += 40 + 2 * q - 2 + (q == 0) + (q <= 4);
            break;
        case 3:
            pitch += 36 + 2 * q - (q >= 3);
            break;
        case 4:
            pitch += 33 + 2 * q - (q > 1) - (q > 4);
            break;
        case 5:
            pitch += 29 + 2 * q - (q >= 4);
            break;
        case 6:
            pitch += 26 + 2 * q - (q > 1) - (q == 6);
            break;
        default:
            pitch += 23 + 2 * q - 2 + (q == 0) + (q <= 3);
            break;
    }
    switch (variant) {
        case 1:
            return pitch - 12;
        case 2:
            return pitch + 12;
        case 3:
            return pitch - 24;
        case 4:
            return pitch + 24;
        default:
            return pitch;
    }
}

// The accidental code that shows an alteration against the running accidental r of its position.
int AccidentalCode(int alteration, int r) {
    // Code 0 means the running accidental already says it. An alteration of 0 needs code 1 to
    // cancel a running one. Stepping down from a double to a single takes code 6 or 7 instead of 2
    // or 3: alteration 1 against r = 2 gives 6. kCodeAlteration reads both forms back as the same
    // alteration.
    switch (alteration) {
        case 0:
            return r != 0 ? 1 : 0;
        case 1:
            return r == 1 ? 0 : (r == 2 ? 6 : 2);
        case 2:
            return r == 2 ? 0 : 4;
        case -2:
            return r == -2 ? 0 : 5;
        case -1:
            return r == -1 ? 0 : (r == -2 ? 7 : 3);
        default:
            return 0;
    }
}

// The sign of key travels as a flag and its size as a count, so key -3 is passed as false and 3.
void BuildTable(int16_t table[kPositionCodeCount], int key, int clef) {
    KeySig_StepAccidentals(table, key > 0, std::abs(key), clef);
}

// Bits 4 to 6 hold the count and bit 3 the sign: with bit 3 set a count of 3 gives 3, without it
// -3. The low three bits play no part.
int KeyOfItem(const ScoreItem* item) {
    const int count = (item[0] >> 4) & 7;
    return (item[0] & 0x08) ? count : -count;
}

bool KeyItemHidden(const ScoreItem* item) {
    return (item[0] & 0x80) != 0;
}

void ReportDamagedStream() {
    char16_t text[kAlertTextCapacity];
    Msgs_Lookup(kErrStreamTruncated, text, kAlertTextCapacity);
    Error_ReportText(nullptr, text);
}

}  // namespace

void ChordItem_Respell(ScoreStream stream, int32_t used, int32_t position, bool fixStems, int semitones,
                       int oldClef, int oldVariant, int16_t oldAccidentals[kPositionCodeCount], int oldKey,
                       int interval, int newClef, int newVariant, int16_t newAccidentals[kPositionCodeCount],
                       int newKey) {
    if (oldClef < 0 || oldClef > kLastPitchedClef || newClef < 0 || newClef > kLastPitchedClef)
        return;
    // A length of 0 means that no whole item lies at position, so the item must not be read before
    // this test.
    if (stream == nullptr || ScoreStream_ItemLength(stream, used, position) == 0)
        return;
    ScoreItem* chord = stream + position;
    if (ScoreItem_Kind(chord) != kItemChord)
        return;

    const int heads = ChordItem_HeadCount(chord);
    for (int h = 0; h < heads; ++h) {
        // A head byte holds the position code in its low five bits and the accidental code in the
        // top three.
        uint8_t& head = chord[kChordHeadSize + h];
        const int k = head & 0x1F;
        if (k == 0)
            continue;  // no such position: leave the head as it is
        const int code = head >> 5;
        const int pitch = NaturalPitch(oldClef, oldVariant, k);
        // The table is indexed by k - 1, which is why position code 0 has to be skipped above.
        int alteration = oldAccidentals[k - 1];
        if (code != 0) {
            alteration = kCodeAlteration[code];
            // Later heads at this position, in this chord or the next ones, inherit the alteration
            // until the table is rebuilt.
            oldAccidentals[k - 1] = int16_t(alteration);
        }

        int newAlteration;
        int newCode;
        // A note that fits the old key is spelt afresh from its sounding pitch, so the new key
        // decides its step and alteration. Other notes take the second path, which also hands over
        // the old alteration.
        if (Pitch_FitsKey(pitch + alteration, alteration != 0, oldKey)) {
            // With semitones -2 and interval 0, a written 62 becomes 60, which the target sounds
            // unchanged.
            const int sounding = pitch + alteration + semitones - interval;
            newAlteration = Pitch_AccidentalInKey(sounding, newKey);
            // The spelling functions number clefs from 1, while the codes here start at 0.
            newCode = Pitch_StepInOctave(sounding, newKey, newClef + 1, newVariant);
        } else {
            // The written note moves, alteration and all, by the whole difference of the two
            // transpositions. Moving the pitch by the stave's transposition first and judging the
            // alteration by the target's alone would keep a stale alteration whenever the target's is
            // whole octaves (from an instrument in B flat to one in C) and change the note's sound.
            const int written = pitch + alteration;
            const int move = semitones - interval;
            newAlteration = Pitch_AlterAfterTranspose(written, alteration, move);
            newCode = Pitch_SpellTransposed(written, alteration, move, newClef + 1, newVariant);
        }
        // newCode must lie between 1 and 31: it indexes the table less one and shares the head
        // byte with the accidental code. Position 10 with alteration 1 against a running 0 gives
        // code 2 and the byte 10 | 64 = 74.
        const int r = newAccidentals[newCode - 1];
        head = uint8_t(newCode | (AccidentalCode(newAlteration, r) << 5));
        // Stored only after the code was chosen against the previous value; a second head with the
        // same position and alteration then gets code 0.
        newAccidentals[newCode - 1] = int16_t(newAlteration);
        if (fixStems)
            ChordItem_Rearrange(stream, used, position);
    }
}

bool ScoreStream_StateAt(int stave, int32_t position, int8_t* key, int32_t* clef, int32_t* variant,
                         const PageBuffer* page) {
    const PageBuffer& buffer = page != nullptr ? *page : MainPageBuffer;
    int stateKey = 0;
    int stateClef = kTrebleClef;
    int stateVariant = 0;
    bool ok = stave >= 0 && stave < kStreamSlots && buffer.streams != nullptr;
    if (ok) {
        const ScoreItem* stream = buffer.streams->base[stave];
        // A stave without a stream counts as empty: the loop does not run and the starting state
        // is answered with true.
        const int32_t used = stream != nullptr ? buffer.streams->used[stave] : 0;
        int32_t pos = 0;
        // Only items that begin before position count, so a clef or key standing at position
        // itself is not yet in force.
        while (pos < position && pos < used) {
            const int32_t length = ScoreStream_ItemLength(stream, used, pos);
            // Stopping here also keeps the loop from standing still on a zero step.
            if (length == 0) {
                ok = false;
                break;
            }
            const ScoreItem* item = stream + pos;
            if (item[0] == kEndOfStream)
                break;
            if (ScoreItem_Kind(item) == kItemClef) {
                stateClef = ClefItem_Code(item);
                stateVariant = ClefItem_Variant(item);
            } else if (ScoreItem_Kind(item) == kItemKey && !KeyItemHidden(item)) {
                stateKey = KeyOfItem(item);
            }
            pos += length;
        }
    }
    if (key != nullptr)
        *key = int8_t(stateKey);
    if (clef != nullptr)
        *clef = stateClef;
    if (variant != nullptr)
        *variant = stateVariant;
    return ok;
}

bool ScoreStream_RespellFrom(int stave, int32_t position, bool fixStems, bool transposeKeys,
                             int targetTransposition, int32_t* clef, int32_t* variant, int8_t* key,
                             int8_t* oldKey, int32_t* oldClef, int32_t* oldVariant, PageBuffer* page) {
    PageBuffer& buffer = page != nullptr ? *page : MainPageBuffer;
    if (stave < 0 || stave >= kStreamSlots || buffer.streams == nullptr)
        return false;
    if (buffer.tablatureFlags[stave] != 0)
        return true;
    // kRespellKeep is 100 and would itself pass for an unpitched clef, hence the separate test.
    if (*clef != kRespellKeep && *clef > kLastPitchedClef)
        return true;
    StreamTable& table = *buffer.streams;
    ScoreStream stream = table.base[stave];
    if (stream == nullptr)
        return true;
    // Check the whole stream first, so that a damaged one is refused before anything changes.
    if (ScoreStream_Check(stream, table.used[stave], nullptr) != nullptr) {
        ReportDamagedStream();
        return false;
    }

    int8_t keyThen = 0;
    int32_t clefThen = kTrebleClef;
    int32_t variantThen = 0;
    ScoreStream_StateAt(stave, position, &keyThen, &clefThen, &variantThen, &buffer);
    // The caller's old state wins over the one found in the stream, which lets it describe a state
    // the stream no longer shows.
    int oldK = oldKey != nullptr ? *oldKey : keyThen;
    int oldC = oldClef != nullptr ? *oldClef : clefThen;
    int oldV = oldVariant != nullptr ? *oldVariant : variantThen;

    // The stored name need not end within its 128 units.
    char16_t name[kStaveNameUnits + 1] = {};
    std::memcpy(name, buffer.staveNames[stave], sizeof buffer.staveNames[stave]);
    int8_t instrumentTransposition = 0;
    Instrument_Lookup(name, &instrumentTransposition, stave, nullptr, nullptr, nullptr);
    const int transposition = instrumentTransposition;
    const int target = targetTransposition == kRespellKeep ? transposition : targetTransposition;
    int newC = *clef == kRespellKeep ? oldC : *clef;
    int newV = *variant == kRespellKeep ? oldV : *variant;
    const bool allowTranspose = *key == kRespellKeepTransposeKeys || transposeKeys;
    int newK = (*key == kRespellKeep || *key == kRespellKeepTransposeKeys) ? oldK : *key;
    // Key signatures are rewritten only when the transposition really changes and the caller
    // allows it; otherwise they are just read.
    const bool keysFollowInstrument = target != transposition && allowTranspose;

    int16_t newTable[kPositionCodeCount];
    int16_t oldTable[kPositionCodeCount];
    // The lambda captures by reference, so it must be called after the clef and key variables have
    // been updated.
    auto rebuild = [&]() {
        BuildTable(newTable, newK, newC);
        BuildTable(oldTable, oldK, oldC);
    };
    rebuild();

    int32_t pos = position < 0 ? 0 : position;
    while (pos < table.used[stave]) {
        const int32_t used = table.used[stave];
        const int32_t length = ScoreStream_ItemLength(stream, used, pos);
        if (length == 0 || stream[pos] == kEndOfStream)
            break;
        ScoreItem* item = stream + pos;
        switch (ScoreItem_Kind(item)) {
            case kItemBar:  // accidentals do not carry over a bar
                rebuild();
                break;
            case kItemClef:
                // A clef in the stream replaces both readings, so a requested clef lasts only up
                // to the next clef item. After a clef code above 7, ChordItem_Respell leaves the
                // chords alone until a pitched clef follows.
                newC = oldC = ClefItem_Code(item);
                newV = oldV = ClefItem_Variant(item);
                rebuild();
                break;
            case kItemKey: {
                const int t = KeyOfItem(item);
                if (!keysFollowInstrument) {
                    // This break leaves only the switch; the walk still steps past the item.
                    if (KeyItemHidden(item))
                        break;
                    // As with clefs, a requested key gives way to the next visible signature.
                    newK = oldK = t;
                } else {
                    // While the old key is 0, a hidden signature is handled like a visible one.
                    if (KeyItemHidden(item) && oldK != 0)
                        break;
                    // The old reading keeps the signature as it stood, because the chords that
                    // follow are still written in it.
                    oldK = t;
                    // The key passes through the stave's own transposition first, and that result
                    // through the target's.
                    newK = KeySig_Transpose(KeySig_Transpose(t, -transposition, true), -target, false);
                    item[0] = uint8_t((item[0] & 7) | (newK > 0 ? 0x08 : 0) | ((std::abs(newK) & 7) << 4));
                }
                rebuild();
                break;
            }
            case kItemChord:
                // The stave's transposition goes in as semitones and the target as interval, so
                // equal values leave the sounding pitch unmoved.
                ChordItem_Respell(stream, used, pos, fixStems, transposition, oldC, oldV, oldTable, oldK,
                                  target, newC, newV, newTable, newK);
                break;
            default:
                break;
        }
        // The length was measured before the item was changed, and the changes made here to key
        // items stay within their first byte.
        pos += length;
    }

    if (oldKey != nullptr)
        *oldKey = int8_t(oldK);
    if (oldClef != nullptr)
        *oldClef = oldC;
    if (oldVariant != nullptr)
        *oldVariant = oldV;
    *clef = newC;
    *variant = newV;
    *key = int8_t(newK);
    return true;
}

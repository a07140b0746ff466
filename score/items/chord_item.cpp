// Decoding the packed chord for the score readers, the fret view of a tablature chord and its rewrite in
// place. Every read of a head byte is bounded by the chord's own head count and by the bytes the caller
// says are available, so a damaged count never takes a decoder past the end of a stream.
#include "score/items/chord_item.h"

#include <cstring>
#include <vector>

#include "foundation/messages/check_or_throw.h"
#include "output/note_def.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_tables.h"

namespace {

// The exporters catch the check and report their own export failure.
void ExportCheck(bool ok) {
    CheckFailure failure;
    CheckFailure_Make(&failure, 0, 0);
    CheckOrThrow(ok, failure);
}

// Accidental codes 0 to 7 of a head byte: NIFF shape and its second byte.
constexpr uint8_t kAccidentalShape[8] = {0, 3, 4, 2, 5, 1, 7, 6};
// Only the two compound accidentals have a second byte, and it is the NIFF shape of the sign after
// the natural. Code 6 gives shape 7 (natural-sharp) with second byte 4 (sharp); code 7 gives shape
// 6 (natural-flat) with second byte 2 (flat).
constexpr uint8_t kAccidentalSecond[8] = {0, 0, 0, 0, 0, 0, 4, 2};

// Byte 2 bits 5-7: fermata (codes 1 to 4), staccato, staccatissimo.
constexpr int32_t kMarkCodeFlags[8] = {
    0, kMarkFermata, kMarkFermata, kMarkFermata, kMarkFermata, kMarkStaccato, kMarkStaccatissimo, 0};
// Byte 3 bits 0-6 in order, moved to their flag bits.
constexpr int32_t kMarkByteFlags[7] = {kMarkAccent,  kMarkStrongAccent, kMarkTenuto, kMarkUpBow,
                                       kMarkDownBow, kMarkOpenString,   kMarkStopped};

// Indexed by the bit number of a ChordMarkFlag, so the order must follow that enum. Bits 8 and 9
// have no flag and hold empty words to keep bits 10 and 11 in place.
constexpr const char* kMarkWords[12] = {
    "strong-accent/", "accent/",  "tenuto/", "staccato/", "down-bow/", "up-bow/",
    "open-string/",   "fermata/", "",        "",          "stopped/",  "staccatissimo/"};
// Indexed by NIFF shape, not by the accidental code of a head byte: code 1 must first go through
// kAccidentalShape to become shape 3, the natural.
constexpr const char* kAccidentalWords[8] = {"",      "double-flat",  "flat",         "natural",
                                             "sharp", "double-sharp", "natural-flat", "natural-sharp"};

// Open strings as semitone numbers from a C, lowest string first: E A D G for four strings, E A D G B E
// for six.
constexpr int kTuningFour[4] = {4, 9, 14, 19};
constexpr int kTuningSix[6] = {16, 21, 26, 31, 35, 40};

// Every line count other than 4 is read as six strings, the same split as in TabOpenString. The
// two must agree, because this count is the bound that keeps a string number inside the tuning
// table.
int TabStringCount(const ChordStave& stave) {
    return stave.lines == 4 ? 4 : 6;
}

// The string must already be below TabStringCount: a head byte has three string bits and can say 0
// to 7, which is more than either table holds.
int TabOpenString(const ChordStave& stave, int string) {
    return stave.lines == 4 ? kTuningFour[string] : kTuningSix[string];
}

constexpr int kMinTabSteps = 1;
constexpr int kMaxTabSteps = 42;
constexpr int kMaxPositionCode = 31;

}  // namespace

const char* ChordMark_MusicXmlWord(int bit) {
    return bit >= 0 && bit < 12 ? kMarkWords[bit] : "";
}

const char* Accidental_MusicXmlWord(int niffShape) {
    return niffShape >= 1 && niffShape <= 7 ? kAccidentalWords[niffShape] : "";
}

// The head size is tested first because the count is itself read from the item. A count of 3 needs
// 5 + 3 = 8 bytes. The item kind is not looked at, so the caller must know that it has a chord.
bool ChordItem_Fits(const ScoreItem* item, int32_t available) {
    if (item == nullptr || available < kChordHeadSize)
        return false;
    return kChordHeadSize + ChordItem_HeadCount(item) <= available;
}

bool ChordItem_Decode(const ScoreItem* item, int32_t available, const ChordStave& stave, int* voice,
                      CBeatCounter* length, int* headShape, int* value, int* dots, int* headCount,
                      bool* sharesColumn, bool* stemDown, bool* small, bool* noTime) {
    if (!ChordItem_Fits(item, available))
        return false;
    *value = ChordItem_Value(item);
    // The four-bit field can hold 9 to 15. The check stands before the value is used for the head
    // shape and the length.
    ExportCheck(*value <= kChordMaxValue);
    *dots = ChordItem_Dots(item);
    *headShape = ChordItem_HeadShape(*value, ChordItem_HeadStyle(item));
    *voice = ChordItem_Voice(item);
    length->Assign(NoteValue_Length(*value, *dots));
    *headCount = ChordItem_HeadCount(item);
    *sharesColumn = (item[1] & 0x01) != 0;
    *stemDown = ChordItem_StemDown(item);
    *small = (item[3] & 0x80) != 0;
    *noTime = ChordItem_NoTime(item);
    return true;
}

int ChordItem_HeadShape(int value, int style) {
    ExportCheck(style >= 0 && style <= 2);
    ExportCheck(value >= 0 && value <= kChordMaxValue);
    // Values up to 5 (quarter and shorter) share one shape per style; half, whole and breve share
    // the other in styles 1 and 2, while style 0 gives each of the three its own.
    if (style == 1)
        return value <= 5 ? 7 : 8;
    if (style == 2)
        return value <= 5 ? 6 : 5;
    if (value <= 5)
        return 4;
    return 9 - value;  // half 3, whole 2, breve 1
}

bool ChordItem_MarkFlags(const ScoreItem* item, int32_t available, int32_t* flags) {
    if (!ChordItem_Fits(item, available))
        return false;
    // The three-bit code holds one mark at a time, so a fermata, a staccato and a staccatissimo
    // exclude each other, while the bits of byte 3 combine freely. Byte 2 = 0xA0 is code 5,
    // staccato (8); byte 3 = 0x05 adds accent (2) and tenuto (4), giving flags 14.
    int32_t result = kMarkCodeFlags[item[2] >> 5];
    // Stops before bit 7, which is the small-chord flag and not a mark.
    for (int bit = 0; bit < 7; ++bit) {
        if (item[3] & (1 << bit))
            result |= kMarkByteFlags[bit];
    }
    *flags = result;
    return true;
}

bool ChordItem_BeamState(const ScoreItem* item, int32_t available, const ChordStave& stave, int voice,
                         ScoreReadAhead* reader, bool* groupStart, bool* beamed, int* groupSize) {
    if (!ChordItem_Fits(item, available))
        return false;
    if (groupSize != nullptr)
        *groupSize = 0;
    // A grace chord never takes part in a beam.
    if (ChordItem_NoTime(item)) {
        *beamed = false;
        *groupStart = false;
        return true;
    }
    *beamed = ChordItem_Beamed(item);
    *groupStart = *beamed && ChordItem_StartsBeam(item);
    // The walk is made only from the chord that starts the group. A later chord of the group keeps
    // its beamed flag and reports size 0.
    if (groupSize != nullptr && *groupStart && reader != nullptr) {
        *groupSize = reader->ReadBeam(item, stave.slot, voice);
        if (*groupSize < 2) {
            *beamed = false;
            *groupStart = false;
        }
    }
    return true;
}

bool ChordItem_HeadPitch(const ScoreItem* item, int32_t available, const ChordStave& stave, int head,
                         int voice, ScoreReadAhead* reader, int* position, int* accidental, int* accidental2,
                         bool* tie) {
    if (!ChordItem_Fits(item, available) || head < 0 || head >= ChordItem_HeadCount(item))
        return false;
    ExportCheck(!stave.tablature);
    // The low five bits are the position code, the high three the accidental code. Byte 0x50 has
    // code 16, so position 4, and accidental code 2, so shape 4, a sharp.
    uint8_t byte = item[kChordHeadSize + head];
    *position = (byte & 0x1F) - 12;
    *accidental = kAccidentalShape[byte >> 5];
    *accidental2 = kAccidentalSecond[byte >> 5];
    if (tie != nullptr)
        *tie = reader != nullptr && reader->FindTieEnd(item, stave.slot, *position, voice);
    return true;
}

bool ChordItem_HeadTab(const ScoreItem* item, int32_t available, const ChordStave& stave, int head, int voice,
                       ScoreReadAhead* reader, int* position, int* accidental, int* fret, int* string,
                       bool* tie, bool cap) {
    if (!ChordItem_Fits(item, available) || head < 0 || head >= ChordItem_HeadCount(item))
        return false;
    ExportCheck(stave.tablature);
    uint8_t byte = item[kChordHeadSize + head];
    *fret = byte & 0x1F;
    *string = byte >> 5;
    // Must come before the tuning lookup below, which does not check its index.
    ExportCheck(*string < TabStringCount(stave));
    // Spell the sounding pitch as the note class does: the plainest sharp or flat.
    CNoteDef note(0, 0, 0, false);
    note.AddInterval(CInterval(0, *fret + TabOpenString(stave, *string)), false);
    note.Respell();
    int steps = note.Diatonic();
    ExportCheck(steps >= kMinTabSteps && steps <= kMaxTabSteps);
    // With 42 steps the code is 43 and the position 31; with cap the code becomes 31 and the
    // position 19. The accidental is not affected by the cap.
    int code = steps + 1;
    if (cap && code > kMaxPositionCode)
        code = kMaxPositionCode;
    *position = code - 12;
    *accidental = note.Alteration() + 3;  // -2 to +2 give the shapes 1 to 5
    // On a tablature stave the tie walk is given the string; ChordItem_HeadPitch gives it the
    // staff position.
    if (tie != nullptr)
        *tie = reader != nullptr && reader->FindTieEnd(item, stave.slot, *string, voice);
    return true;
}

bool ChordItem_Heads(const ScoreItem* item, int32_t available, const ChordStave& stave, int headCount,
                     int voice, ScoreReadAhead* reader, HeadRecord* records, bool wantTies) {
    // The caller sized the records by headCount, so a count that differs from the chord's is
    // refused before a record is written.
    if (!ChordItem_Fits(item, available) || headCount != ChordItem_HeadCount(item))
        return false;
    for (int i = 0; i < headCount; ++i) {
        HeadRecord& record = records[i];
        bool tie = false;
        int position = 0;
        int accidental = 0;
        if (stave.tablature) {
            int fret = 0;
            int string = 0;
            // The result needs no test: the fit is checked above and i stays below the head count.
            // Without the cap the position reaches at most 31, which still fits the record's
            // int8_t.
            ChordItem_HeadTab(item, available, stave, i, voice, reader, &position, &accidental, &fret,
                              &string, wantTies ? &tie : nullptr, false);
            record.string = uint8_t(string);
            record.fret = uint8_t(fret);
            record.accidental2 = 0;
        } else {
            int accidental2 = 0;
            ChordItem_HeadPitch(item, available, stave, i, voice, reader, &position, &accidental,
                                &accidental2, wantTies ? &tie : nullptr);
            record.string = 0xFF;
            record.fret = 0;
            record.accidental2 = uint8_t(accidental2);
        }
        record.position = int8_t(position);
        record.accidental = uint8_t(accidental);
        record.tie = wantTies && tie ? 1 : 0;
    }
    // Exchange sort, highest position first. Heads at the same position may end up in another
    // order than in the item, so a record's index does not lead back to its head byte.
    for (int i = 0; i < headCount; ++i) {
        for (int j = i + 1; j < headCount; ++j) {
            if (records[j].position > records[i].position) {
                HeadRecord swap = records[i];
                records[i] = records[j];
                records[j] = swap;
            }
        }
    }
    return true;
}

int TabHead_MidiPitch(const ScoreItem* item, int32_t available, const ChordStave& stave, int head) {
    if (!ChordItem_Fits(item, available) || head < 0 || head >= ChordItem_HeadCount(item))
        return -1;
    uint8_t byte = item[kChordHeadSize + head];
    int string = byte >> 5;
    if (string >= TabStringCount(stave))
        return -1;
    return (byte & 0x1F) + TabOpenString(stave, string) + 12;
}

bool ChordItem_TabFrets(const ScoreItem* item, int32_t available, int frets[kTabMaxStrings],
                        bool played[kTabMaxStrings], int stringCount, bool* headStyleOk) {
    if (!ChordItem_Fits(item, available))
        return false;
    ExportCheck(stringCount == 4 || stringCount == 6);
    int heads = ChordItem_HeadCount(item);
    ExportCheck(heads <= stringCount);
    // Clears all six entries even for four strings, so that the caller never reads stale values in
    // the last two.
    for (int s = 0; s < kTabMaxStrings; ++s) {
        frets[s] = 0;
        played[s] = false;
    }
    for (int i = 0; i < heads; ++i) {
        uint8_t byte = item[kChordHeadSize + i];
        int string = byte >> 5;
        ExportCheck(string < stringCount);
        // If two heads name the same string, the later one sets the fret, and fewer strings are
        // played than the chord has heads.
        played[string] = true;
        frets[string] = byte & 0x1F;
    }
    *headStyleOk = ChordItem_HeadStyle(item) != 1;
    return true;
}

bool ChordItem_Encode(ScoreItem* item, const int frets[kTabMaxStrings], const bool played[kTabMaxStrings],
                      int stringCount, int playedCount, int stave) {
    // All checks on the arguments come before the first write, so a failed check leaves the stream
    // as it was.
    ExportCheck(stringCount == 4 || stringCount == 6);
    int flagged = 0;
    for (int s = 0; s < stringCount; ++s) {
        if (played[s]) {
            ExportCheck(frets[s] >= 0 && frets[s] <= kChordMaxFret);
            ++flagged;
        }
    }
    // The new item is built from the flags: a count that disagrees with them cannot be written.
    ExportCheck(playedCount == flagged);

    if (stave < 0 || stave >= kStreamSlots)
        return false;
    ScoreStream base = ScoreStreamTable.base[stave];
    int32_t used = ScoreStreamTable.used[stave];
    if (base == nullptr || item == nullptr || item < base || item >= base + used)
        return false;
    // Kept as an offset because the reserve further down may move the stream and leave item
    // pointing into the old memory.
    const int32_t offset = int32_t(item - base);
    if (!ChordItem_Fits(item, used - offset))
        return false;

    if (playedCount == 0) {
        item[4] = uint8_t((item[4] & ~3) | 1);  // cross noteheads; the heads stay as they were
        return true;
    }

    const int32_t oldLength = kChordHeadSize + ChordItem_HeadCount(item);
    const int32_t newLength = kChordHeadSize + playedCount;
    std::vector<uint8_t> rewritten(size_t(newLength), 0);
    std::memcpy(rewritten.data(), item, kChordHeadSize);
    // Keeps the low three bits and replaces the count above them: kind 4 with three played strings
    // gives 4 | 24 = 0x1C.
    rewritten[0] = uint8_t((item[0] & 7) | (playedCount << 3));
    int at = kChordHeadSize;
    for (int s = 0; s < stringCount; ++s) {
        // Heads are written in ascending string order. String 2, fret 5 becomes 64 + 5 = 0x45; the
        // fret check above keeps a fret from spilling into the string bits.
        if (played[s])
            rewritten[size_t(at++)] = uint8_t((s << 5) + frets[s]);
    }

    // Negative when strings were dropped. Going from two heads to four changes the length from 7
    // to 9, a delta of 2.
    const int32_t delta = newLength - oldLength;
    if (delta > 0) {
        if (!ScoreStream_Reserve(stave, delta))
            return false;
        // From here on only base and offset are valid; item may be stale.
        base = ScoreStreamTable.base[stave];
    }
    const int32_t tail = offset + oldLength;
    // The tail moves first, since a longer chord would otherwise overwrite the item behind it. The
    // ranges overlap, hence memmove.
    std::memmove(base + tail + delta, base + tail, size_t(used - tail));
    std::memcpy(base + offset, rewritten.data(), size_t(newLength));
    ScoreStreamTable.used[stave] = used + delta;

    // The pages of this stave that begin after the chord begin delta bytes later or earlier now.
    int pages = PageStartTable.pageCount;
    if (pages > kMaxScorePages)
        pages = kMaxScorePages;
    for (int p = 1; p < pages; ++p) {
        // A page that begins with this very chord has a start equal to offset and stays; only
        // starts behind the chord move.
        if (PageStartTable.rows[p][stave] > offset)
            PageStartTable.rows[p][stave] += delta;
    }
    return true;
}

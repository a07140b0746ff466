// Packing and unpacking of the chord-symbol text item (sub-kind 14): flags, frame base fret and six 3-bit
// string values across p0 to p2, root and quality in p3, the rest of the quality and the bass in p4.
// The text of the symbol is built elsewhere, when it is drawn or exported.
#include "score/items/chord_symbol_codec.h"

#include "foundation/messages/check_or_throw.h"

namespace {

// The exporters catch the check and report their own export failure.
void ExportCheck(bool ok) {
    CheckFailure failure;
    CheckFailure_Make(&failure, 0, 0);
    CheckOrThrow(ok, failure);
}

constexpr uint8_t kChordSymbolByte0 = 0x77;  // kind 7, sub-kind 14
constexpr uint8_t kChordSymbolBody = 7;      // two offset bytes and five payload bytes
constexpr int kPayloadShortHeader = 4;
constexpr int kPayloadLongHeader = 5;
constexpr int kPayloadSize = 5;

constexpr uint8_t kFlagFrame = 0x01;
constexpr uint8_t kFlagName = 0x02;

// Spelling of the 17 note indices.
constexpr char kNoteLetters[kChordSymbolNotes + 1] = "CCDDDEEFFGGGAAABB";
constexpr int kNoteAlterations[kChordSymbolNotes] = {0, 1, -1, 0, 1, -1, 0, 0, 1, -1, 0, 1, -1, 0, 1, -1, 0};

// Bit position of each frame string's 3-bit value within p0..p2 read as one 24-bit number.
constexpr int kStringShift[kChordFrameStrings] = {6, 9, 12, 15, 18, 21};

uint32_t FrameBits(const uint8_t* p) {
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

void StoreFrameBits(uint8_t* p, uint32_t bits) {
    p[0] = uint8_t(bits);
    p[1] = uint8_t(bits >> 8);
    p[2] = uint8_t(bits >> 16);
}

int StringValue(const uint8_t* p, int string) {
    return int((FrameBits(p) >> kStringShift[string]) & 7);
}

// Packs base fret and strings, keeping the two flag bits of p0.
void PackFrame(uint8_t* p, int baseFret, const int values[kChordFrameStrings]) {
    uint32_t bits = FrameBits(p) & (kFlagFrame | kFlagName);
    bits |= uint32_t(baseFret & 0x0F) << 2;
    for (int s = 0; s < kChordFrameStrings; ++s)
        bits |= uint32_t(values[s] & 7) << kStringShift[s];
    StoreFrameBits(p, bits);
}

void PackChord(uint8_t* p, int root, int quality, int bass) {
    p[3] = uint8_t((root & 0x1F) | ((quality & 7) << 5));
    p[4] = uint8_t(((bass & 0x1F) << 3) | ((quality >> 3) & 7));
}

// The exporters' view: the payload found through the header size, checked to lie inside the item and
// inside the stream.
const uint8_t* ExportPayload(const ScoreItem* item, int32_t available) {
    int header = TextItemHeaderSize();
    bool ok = item != nullptr && available >= header;
    if (ok) {
        int32_t body = Kind7Item_BodyLength(item);
        ok = body >= kChordSymbolBody && header + body <= available;
    }
    ExportCheck(ok);
    return item + header + 2;
}

}  // namespace

int ChordSymbolItem(const ScoreItem* item) {
    if (item[0] != kChordSymbolByte0 || item[1] != kChordSymbolBody)
        return 0;
    return StreamHasLongTexts() ? kPayloadLongHeader : kPayloadShortHeader;
}

int ChordSymbolItem_Root(const ScoreItem* item) {
    int at = ChordSymbolItem(item);
    return at == 0 ? 0 : item[at + 3] & 0x1F;
}

int ChordSymbolItem_Quality(const ScoreItem* item) {
    int at = ChordSymbolItem(item);
    return at == 0 ? 0 : (item[at + 3] >> 5) | ((item[at + 4] & 7) << 3);
}

int ChordSymbolItem_Bass(const ScoreItem* item) {
    int at = ChordSymbolItem(item);
    return at == 0 ? 0 : item[at + 4] >> 3;
}

int ChordSymbolItem_HasFrame(const ScoreItem* item) {
    int at = ChordSymbolItem(item);
    return at == 0 ? 0 : item[at] & kFlagFrame;
}

int ChordSymbolItem_Flag2(const ScoreItem* item) {
    int at = ChordSymbolItem(item);
    return at == 0 ? 0 : (item[at] & kFlagName) >> 1;
}

int ChordSymbolItem_GetFrame(const ScoreItem* item, uint8_t frame[7]) {
    int at = ChordSymbolItem(item);
    if (at == 0)
        return 0;
    const uint8_t* p = item + at;
    frame[0] = uint8_t((p[0] >> 2) & 0x0F);
    for (int s = 0; s < kChordFrameStrings; ++s)
        frame[s + 1] = uint8_t(StringValue(p, s));
    return at;
}

int ChordSymbolItem_SetFrame(ScoreItem* item, bool hasFrame, const uint8_t frame[7]) {
    int at = ChordSymbolItem(item);
    if (at == 0)
        return 0;
    uint8_t* p = item + at;
    int values[kChordFrameStrings];
    for (int s = 0; s < kChordFrameStrings; ++s)
        values[s] = frame[s + 1];
    PackFrame(p, frame[0], values);
    p[0] = uint8_t(hasFrame ? (p[0] | kFlagFrame) : (p[0] & ~kFlagFrame));
    return at;
}

int ChordSymbolItem_SetChord(ScoreItem* item, bool showName, int root, int quality, int bass) {
    int at = ChordSymbolItem(item);
    if (at == 0)
        return 0;
    uint8_t* p = item + at;
    p[0] = uint8_t(showName ? (p[0] | kFlagName) : (p[0] & ~kFlagName));
    PackChord(p, root, quality, bass);
    return at;
}

void ChordSymbol_Fields(const ScoreItem* item, int32_t available, int* root, int* bass, int* quality) {
    const uint8_t* p = ExportPayload(item, available);
    *root = p[3] & 0x1F;
    *bass = p[4] >> 3;
    *quality = (p[3] >> 5) | ((p[4] & 7) << 3);
}

void ChordSymbol_Root(const ScoreItem* item, int32_t available, char* rootLetter, int* rootAlteration,
                      char* bassLetter, int* bassAlteration, int* quality) {
    int root = 0;
    int bass = 0;
    ChordSymbol_Fields(item, available, &root, &bass, quality);
    ExportCheck(root <= kChordSymbolMaxNote && bass <= kChordSymbolMaxNote);
    *rootLetter = kNoteLetters[root];
    *rootAlteration = kNoteAlterations[root];
    *bassLetter = kNoteLetters[bass];
    *bassAlteration = kNoteAlterations[bass];
}

int ChordSymbolItem_ReadFrame(const ScoreItem* item, int32_t available, int frets[kChordFrameStrings],
                              bool played[kChordFrameStrings], int* baseFret) {
    const uint8_t* p = ExportPayload(item, available);
    for (int s = 0; s < kChordFrameStrings; ++s) {
        int value = StringValue(p, s);
        played[s] = value != kChordFrameUnplayed;
        frets[s] = played[s] ? value : 0;
    }
    *baseFret = (p[0] >> 2) & 0x0F;
    return *baseFret;
}

void ChordSymbolItem_WriteFrame(ScoreItem* item, int32_t available, const int frets[kChordFrameStrings],
                                const bool played[kChordFrameStrings], int baseFret) {
    uint8_t* p = const_cast<uint8_t*>(ExportPayload(item, available));
    ExportCheck((p[0] & kFlagFrame) != 0);
    // A base fret beyond its four bits would spill into the first string's value.
    ExportCheck(baseFret >= 0 && baseFret <= 15);
    int values[kChordFrameStrings];
    for (int s = 0; s < kChordFrameStrings; ++s) {
        values[s] = played[s] ? frets[s] : kChordFrameUnplayed;
        ExportCheck(values[s] >= 0 && values[s] < 8);
    }
    PackFrame(p, baseFret, values);
}

void ChordSymbolItem_WriteChord(ScoreItem* item, int32_t available, int root, int bass, int quality) {
    uint8_t* p = const_cast<uint8_t*>(ExportPayload(item, available));
    ExportCheck(root >= 0 && root <= kChordSymbolMaxNote && bass >= 0 && bass <= kChordSymbolMaxNote);
    // The quality has six bits; a larger index would be stored as another chord.
    ExportCheck(quality >= 0 && quality < 64);
    PackChord(p, root, quality, bass);
}

bool ChordSymbolItem_HasChordName(const ScoreItem* item, int32_t available) {
    return (ExportPayload(item, available)[0] & kFlagName) != 0;
}

bool ChordSymbolItem_HasFrameBit(const ScoreItem* item, int32_t available) {
    return (ExportPayload(item, available)[0] & kFlagFrame) != 0;
}

// The list, chunk and tag writers and their readers. A chunk writer starts the chunk on the storage and
// writes its fixed part field by field; the chunk stays pending so that tags may follow, and the next
// start or end of the storage finishes it. Field layouts come from one table (NIFF 6b).
#include "output/niff/niff_writers.h"

#include <cstring>
#include <initializer_list>

namespace {

// Writes and reads the fixed parts of NIFF chunks and tags from layout strings in which each
// letter stands for one field. A public chunk or tag function only names an id and lists its
// values; the shared helpers start the item on the current storage, look up its layout and write
// the fields in order. The readers go through the same layouts, so a change to a layout changes
// both directions and must match the chunk length table. List functions only open and close
// nesting levels. All of them answer false on failure and leave the reaction to the caller.
struct ChunkLayout {
    const char id[5];
    const char* fields;
};

// Fixed parts of the chunks that have one; their lengths are those of the default chunk length table.
constexpr ChunkLayout kChunkLayouts[] = {
    {"acdl", "B"},     {"altg", "BO"},  {"arpg", "B"},    {"artc", "S"},       {"barl", "BBS"},
    {"beam", "BB"},    {"chrd", "O"},   {"clef", "BbB"},  {"cstg", "S"},       {"dflt", "FFFFFFBB"},
    {"dynm", "B"},     {"figb", "O"},   {"fing", "B"},    {"fntd", "OSSSB"},   {"font", "CSB"},
    {"gtgr", "BBO"},   {"gttb", "Bb"},  {"harp", "O"},    {"hrpn", "B"},       {"keyn", "B"},
    {"keys", "b"},     {"line", "B"},   {"lyrc", "OB"},   {"meas", "BBSFBBB"}, {"midi", "B"},
    {"nnfo", "VBBSS"}, {"note", "BbR"}, {"octv", "BBBO"}, {"ornm", "S"},       {"part", "SOOBbbb"},
    {"pdlo", "B"},     {"pdlp", "B"},   {"pren", "B"},    {"rept", "SB"},      {"rest", "BbR"},
    {"rhrs", "OB"},    {"ssep", "B"},   {"stfg", "BSS"},  {"text", "O"},       {"time", "bB"},
    {"timn", "B"},     {"tmlo", "BB"},  {"tmpn", "B"},    {"tmpo", "ORS"},     {"tmsl", "BR"},
};

// Data of tags 1 .. 48.
constexpr const char* kTagLayouts[49] = {
    nullptr, "SS", "B", "C", "B", "SS",  "SS", "S",    "FT", "S", "",  "S",   "S", "F", "R",   "S", "",
    "S",     "S",  "",  "",  "B", "BBB", "SB", "LLBB", "",   "",  "B", "S",   "B", "B", "bbb", "S", "BBBB",
    "S",     "S",  "",  "",  "",  "",    "",   "",     "b",  "S", "B", "RRB", "B", "S", "S"};

// Gives the stored width of one field: a rational is two 16-bit halves, V and T are fixed-width
// texts of 8 and 2 bytes. An unknown letter counts as 0 here, while WriteField and ReadFields
// refuse it.
int32_t FieldBytes(char kind) {
    switch (kind) {
        case 'B':
        case 'b':
            return 1;
        case 'S':
        case 'F':
        case 'T':
            return 2;
        case 'L':
        case 'O':
        case 'R':
        case 'C':
            return 4;
        case 'V':
            return 8;
        default:
            return 0;
    }
}

// Writes one field; texts come from `text`.
bool WriteField(NIFFIOFile* file, char kind, int64_t value, const char* text) {
    // Numbers are cut to the field's width without a range check, so callers must pass values that
    // fit: 300 in a B field would be stored as 44.
    switch (kind) {
        case 'B':
            return NIFFIOWriteBYTE(file, static_cast<uint8_t>(value));
        case 'b':
            return NIFFIOWriteSIGNEDBYTE(file, static_cast<int8_t>(value));
        case 'S':
            return NIFFIOWriteSHORT(file, static_cast<int32_t>(value));
        case 'F':
            return NIFFIOWriteFONTIDX(file, static_cast<int32_t>(value));
        case 'L':
            return NIFFIOWriteLONG(file, static_cast<int32_t>(value));
        case 'O':
            return NIFFIOWriteSTROFFSET(file, static_cast<int32_t>(value));
        case 'R':
            return NIFFIOWriteRATIONAL(file, static_cast<uint32_t>(value));
        case 'C':
            return RIFFIOWriteFOURCC(file, static_cast<RIFFIOFOURCC>(value));
        case 'V':
        case 'T': {
            // Copied up to the field's width and filled with 0 bytes.
            const int32_t width = FieldBytes(kind);
            char bytes[8] = {};
            // A null text writes only 0 bytes. A text as long as the field or longer fills it with
            // no closing 0, so readers must go by the width: "6b" in a V field is two characters
            // and six 0 bytes.
            for (int32_t i = 0; text != nullptr && i < width && text[i] != 0; ++i) {
                bytes[i] = text[i];
            }
            // A partial write counts as a failure.
            return RIFFIOWrite(file, bytes, width) == width;
        }
        default:
            return false;
    }
}

// Writes the fields of a layout; a text field takes no value from the list.
bool WriteFields(NIFFIOFile* file, const char* layout, std::initializer_list<int64_t> values,
                 const char* text) {
    const int64_t* value = values.begin();
    for (const char* k = layout; *k != 0; ++k) {
        int64_t v = 0;
        // Text fields are skipped when values are handed out: for "VBBSS" the version comes from
        // `text` and the four values go to B, B, S and S.
        if (*k != 'V' && *k != 'T') {
            // Too few values end the write with false, but the fields before the gap are already
            // in the file. Values left over at the end are ignored, so argument lists must be kept
            // in step with the layout by hand.
            if (value == values.end()) {
                return false;
            }
            v = *value++;
        }
        if (!WriteField(file, *k, v, text)) {
            return false;
        }
    }
    return true;
}

// The array reference accepts only literals of four characters plus the closing 0, so an id of the
// wrong length does not compile. Chunk uses the same device.
bool List(RIFFIOFOURCC id, const char (&type)[5]) {
    RIFFIOChunk list;
    list.id = id;
    list.type = RIFFIOFOURCCOf(type);
    return NIFFIOStorageListStart(&list);
}

// The values are 64 bits wide so that signed 32-bit numbers as well as unsigned ids and packed
// rationals fit into the braces without narrowing.
bool Chunk(const char (&id)[5], std::initializer_list<int64_t> values = {}, const char* text = nullptr) {
    RIFFIOChunk chunk;
    chunk.id = RIFFIOFOURCCOf(id);
    if (!NIFFIOStorageChunkStart(&chunk)) {
        return false;
    }
    const char* layout = NiffChunkLayout(chunk.id);
    // An id without a layout is a chunk without a fixed part and counts as written once started.
    // Any values passed for it would be dropped, so a new chunk with fields needs its row in
    // kChunkLayouts.
    return layout == nullptr || WriteFields(NIFFIOStorageGetFile(), layout, values, text);
}

bool Tag(uint8_t id, std::initializer_list<int64_t> values = {}, const char* text = nullptr) {
    NIFFIOTag tag;
    tag.id = id;
    if (!NIFFIOStorageTagStart(&tag)) {
        return false;
    }
    const char* layout = NiffTagLayout(id);
    // Unlike for chunks, a missing layout is a failure here, because ids 1 to 48 all have one. An
    // empty layout is valid and writes a tag without data.
    return layout != nullptr && WriteFields(NIFFIOStorageGetFile(), layout, values, text);
}

// Fills the values in layout order and answers false at the first field that cannot be read; the
// fields read up to then stay set. A rational takes two places, so "BbR" gives four values, with
// numerator and denominator at indexes 2 and 3.
bool ReadFields(NIFFIOFile* file, const char* layout, NIFFIOFields* fields) {
    *fields = NIFFIOFields();
    for (const char* k = layout; *k != 0; ++k) {
        // Two free places are asked for before any field, since a rational needs both. The longest
        // layout, the eight values of "dflt", reaches its last field with count 7, so kMaxValues
        // must be at least 9.
        if (fields->count + 2 > NIFFIOFields::kMaxValues) {
            return false;
        }
        int32_t* out = &fields->value[fields->count];
        bool ok = false;
        switch (*k) {
            case 'B': {
                uint8_t v = 0;
                ok = NIFFIOReadBYTE(file, &v);
                *out = v;
                break;
            }
            case 'b': {
                int8_t v = 0;
                ok = NIFFIOReadSIGNEDBYTE(file, &v);
                *out = v;
                break;
            }
            case 'S':
            case 'F': {
                // Read back as signed: 40000 written to an S field returns as 40000 - 65536 =
                // -25536.
                int16_t v = 0;
                ok = NIFFIOReadSHORT(file, &v);
                *out = v;
                break;
            }
            case 'L':
            case 'O':
                ok = NIFFIOReadLONG(file, out);
                break;
            case 'R': {
                int16_t n = 0;
                int16_t d = 0;
                ok = NIFFIOReadRATIONAL(file, &n, &d);
                out[0] = n;
                out[1] = d;
                // Counts the numerator's place; the increment after the switch counts the
                // denominator's.
                ++fields->count;
                break;
            }
            case 'C': {
                RIFFIOFOURCC id = 0;
                ok = RIFFIOReadFOURCC(file, &id);
                *out = static_cast<int32_t>(id);
                break;
            }
            case 'V':
            case 'T': {
                const int32_t width = FieldBytes(*k);
                ok = RIFFIORead(file, fields->text, width) == width;
                // The stored text may fill its whole width, so the closing 0 is put behind it. The
                // buffer needs nine bytes for a V field.
                fields->text[width] = 0;
                // Cancels the increment after the switch, because a text takes no place among the
                // values.
                --fields->count;
                break;
            }
            default:
                return false;
        }
        if (!ok) {
            return false;
        }
        ++fields->count;
    }
    return true;
}

}  // namespace

// ---- Primitives -------------------------------------------------------------------------------------

bool NIFFIOWriteBYTE(NIFFIOFile* file, uint8_t value) {
    return RIFFIOWrite8(file, value);
}
bool NIFFIOWriteSIGNEDBYTE(NIFFIOFile* file, int8_t value) {
    return RIFFIOWrite8(file, static_cast<uint8_t>(value));
}
bool NIFFIOWriteSHORT(NIFFIOFile* file, int32_t value) {
    // Keeps the low 16 bits, so negative numbers are stored in two's complement: -5 becomes
    // 0xFFFB.
    return RIFFIOWrite16(file, static_cast<uint16_t>(value & 0xFFFF));
}
bool NIFFIOWriteFONTIDX(NIFFIOFile* file, int32_t value) {
    return NIFFIOWriteSHORT(file, value);
}
bool NIFFIOWriteLONG(NIFFIOFile* file, int32_t value) {
    return RIFFIOWrite32(file, static_cast<uint32_t>(value));
}
bool NIFFIOWriteSTROFFSET(NIFFIOFile* file, int32_t value) {
    return NIFFIOWriteLONG(file, value);
}
bool NIFFIOWriteRATIONAL(NIFFIOFile* file, uint32_t value) {
    // The low half is the numerator and is written first: a quarter, packed as 0x00040001, is
    // stored as 1 and then 4.
    return NIFFIOWriteSHORT(file, static_cast<int32_t>(value & 0xFFFF)) &&
           NIFFIOWriteSHORT(file, static_cast<int32_t>(value >> 16));
}
bool NIFFIOWriteCLTEntry(NIFFIOFile* file, RIFFIOFOURCC id, int32_t length) {
    // An entry takes eight bytes, id and length. The length -1, for chunks that allow no tags, is
    // stored as 0xFFFFFFFF.
    return RIFFIOWriteFOURCC(file, id) && NIFFIOWriteLONG(file, length);
}

bool NIFFIOReadBYTE(NIFFIOFile* file, uint8_t* value) {
    return RIFFIORead8(file, value);
}
// Like the 16-bit and 32-bit readers below, this assigns the output even when the read fails, so
// callers must look at the result before using the value.
bool NIFFIOReadSIGNEDBYTE(NIFFIOFile* file, int8_t* value) {
    uint8_t v = 0;
    const bool ok = RIFFIORead8(file, &v);
    *value = static_cast<int8_t>(v);
    return ok;
}
bool NIFFIOReadSHORT(NIFFIOFile* file, int16_t* value) {
    uint16_t v = 0;
    const bool ok = RIFFIORead16(file, &v);
    *value = static_cast<int16_t>(v);
    return ok;
}
bool NIFFIOReadFONTIDX(NIFFIOFile* file, int16_t* value) {
    return NIFFIOReadSHORT(file, value);
}
bool NIFFIOReadLONG(NIFFIOFile* file, int32_t* value) {
    uint32_t v = 0;
    const bool ok = RIFFIORead32(file, &v);
    *value = static_cast<int32_t>(v);
    return ok;
}
bool NIFFIOReadSTROFFSET(NIFFIOFile* file, int32_t* value) {
    return NIFFIOReadLONG(file, value);
}
bool NIFFIOReadRATIONAL(NIFFIOFile* file, int16_t* numerator, int16_t* denominator) {
    // The order matches NIFFIOWriteRATIONAL. When the numerator cannot be read, the denominator is
    // left untouched.
    return NIFFIOReadSHORT(file, numerator) && NIFFIOReadSHORT(file, denominator);
}
bool NIFFIOReadCLTEntry(NIFFIOFile* file, RIFFIOFOURCC* id, int32_t* length) {
    return RIFFIOReadFOURCC(file, id) && NIFFIOReadLONG(file, length);
}

// ---- Lists ------------------------------------------------------------------------------------------

bool NIFFIOStartNiff() {
    // The outermost list has the RIFX id, the big-endian form of RIFF; the other lists in this
    // group are LIST chunks told apart by their type.
    return List(kFourccRIFX, "NIFF");
}
bool NIFFIOStartSetupSection() {
    return List(kFourccLIST, "setp");
}
bool NIFFIOStartParts() {
    return List(kFourccLIST, "prts");
}
bool NIFFIOStartDataSection() {
    return List(kFourccLIST, "data");
}
bool NIFFIOStartPage() {
    return List(kFourccLIST, "page");
}
bool NIFFIOStartSystem() {
    return List(kFourccLIST, "syst");
}
bool NIFFIOStartStaff() {
    return List(kFourccLIST, "staf");
}
bool NIFFIOStartGraphics() {
    return List(kFourccLIST, "grph");
}
bool NIFFIOStartFontDescs() {
    return List(kFourccLIST, "fnts");
}
bool NIFFIOStartGroupings() {
    return List(kFourccLIST, "grup");
}
bool NIFFIOStartInfo() {
    return List(kFourccLIST, "INFO");
}
// Each end closes the innermost open list, whatever its type.
bool NIFFIOEndNiff() {
    return NIFFIOStorageListEnd();
}
bool NIFFIOEndSetupSection() {
    return NIFFIOStorageListEnd();
}
bool NIFFIOEndParts() {
    return NIFFIOStorageListEnd();
}
bool NIFFIOEndDataSection() {
    return NIFFIOStorageListEnd();
}
bool NIFFIOEndPage() {
    return NIFFIOStorageListEnd();
}
bool NIFFIOEndSystem() {
    // With a staff still open inside the system, this call would close the staff and leave the
    // system open. Ends must therefore mirror the starts in reverse order.
    return NIFFIOStorageListEnd();
}
bool NIFFIOEndStaff() {
    return NIFFIOStorageListEnd();
}
bool NIFFIOEndGraphics() {
    return NIFFIOStorageListEnd();
}
bool NIFFIOEndFontDescs() {
    return NIFFIOStorageListEnd();
}
bool NIFFIOEndGroupings() {
    return NIFFIOStorageListEnd();
}
bool NIFFIOEndInfo() {
    return NIFFIOStorageListEnd();
}

// ---- Chunks -----------------------------------------------------------------------------------------

bool NIFFIOchunkAugDot() {
    // Has no fixed part, like the other chunks up to the tuplet; details such as voice or
    // placement can only follow as tags.
    return Chunk("augd");
}
bool NIFFIOchunkChunkLengthTable() {
    // The blank belongs to the id, which must have four characters; "tie " below is built the same
    // way. This only starts the chunk, and its entries are written separately.
    return Chunk("clt ");
}
bool NIFFIOchunkEpsGraphic() {
    return Chunk("epsg");
}
bool NIFFIOchunkGlissando() {
    return Chunk("glis");
}
bool NIFFIOchunkPageHeader() {
    return Chunk("pghd");
}
bool NIFFIOchunkPortamento() {
    return Chunk("port");
}
bool NIFFIOchunkPsType1Font() {
    return Chunk("pst1");
}
bool NIFFIOchunkPsType3Font() {
    return Chunk("pst3");
}
bool NIFFIOchunkSlur() {
    return Chunk("slur");
}
bool NIFFIOchunkStaffHeader() {
    return Chunk("sthd");
}
bool NIFFIOchunkStem() {
    return Chunk("stem");
}
bool NIFFIOchunkStringTable() {
    // Only starts the chunk; the texts have to be written while it is still pending.
    return Chunk("stbl");
}
bool NIFFIOchunkSystemHeader() {
    return Chunk("syhd");
}
bool NIFFIOchunkTagActivate() {
    return Chunk("taga");
}
bool NIFFIOchunkTagInactivate() {
    return Chunk("tagi");
}
bool NIFFIOchunkTie() {
    return Chunk("tie ");
}
bool NIFFIOchunkTuplet() {
    return Chunk("tupl");
}

bool NIFFIOchunkAccidental(uint8_t shape) {
    return Chunk("acdl", {shape});
}
bool NIFFIOchunkAltEndingGraphic(uint8_t a, int32_t text) {
    // Text arguments of the chunk functions are byte offsets into the string table, not
    // characters, so the table's layout must be settled before the chunks are written.
    return Chunk("altg", {a, text});
}
bool NIFFIOchunkArpeggio(uint8_t shape) {
    return Chunk("arpg", {shape});
}
bool NIFFIOchunkArticulation(int32_t shape) {
    return Chunk("artc", {shape});
}
bool NIFFIOchunkBarline(uint8_t type, uint8_t extendsTo, int32_t staves) {
    // The staff count is a 16-bit field after two single bytes, four bytes in all.
    return Chunk("barl", {type, extendsTo, staves});
}
bool NIFFIOchunkBeam(uint8_t left, uint8_t right) {
    return Chunk("beam", {left, right});
}
bool NIFFIOchunkChordSymbol(int32_t text) {
    return Chunk("chrd", {text});
}
bool NIFFIOchunkClef(uint8_t shape, int8_t staffStep, uint8_t octave) {
    // The step is signed and may lie below the staff's zero step; shape and octave are unsigned.
    return Chunk("clef", {shape, staffStep, octave});
}
bool NIFFIOchunkCustomGraphic(int32_t value) {
    return Chunk("cstg", {value});
}
bool NIFFIOchunkDefaultValues(int32_t f1, int32_t f2, int32_t f3, int32_t f4, int32_t f5, int32_t f6,
                              uint8_t b1, uint8_t b2) {
    // The six 16-bit fields come first, then the two bytes: 6 * 2 + 2 = 14 bytes.
    return Chunk("dflt", {f1, f2, f3, f4, f5, f6, b1, b2});
}
bool NIFFIOchunkDynamic(uint8_t code) {
    return Chunk("dynm", {code});
}
bool NIFFIOchunkFiguredBass(int32_t text) {
    return Chunk("figb", {text});
}
bool NIFFIOchunkFingering(uint8_t value) {
    return Chunk("fing", {value});
}
bool NIFFIOchunkFontDescription(int32_t name, int32_t size, int32_t spaceHeight, int32_t where,
                                uint8_t style) {
    // The name is a string table offset of four bytes; with three 16-bit fields and the style byte
    // the fixed part is 4 + 6 + 1 = 11 bytes.
    return Chunk("fntd", {name, size, spaceHeight, where, style});
}
bool NIFFIOchunkFontSymbol(RIFFIOFOURCC id, int32_t value, uint8_t byte) {
    return Chunk("font", {id, value, byte});
}
bool NIFFIOchunkGuitarGrid(uint8_t strings, uint8_t frets, int32_t text) {
    return Chunk("gtgr", {strings, frets, text});
}
bool NIFFIOchunkGuitarTabNumber(uint8_t number, int8_t step) {
    return Chunk("gttb", {number, step});
}
bool NIFFIOchunkHarpPedal(int32_t text) {
    return Chunk("harp", {text});
}
bool NIFFIOchunkHairpin(uint8_t direction) {
    return Chunk("hrpn", {direction});
}
bool NIFFIOchunkKeySigNonstandard(uint8_t count) {
    return Chunk("keyn", {count});
}
bool NIFFIOchunkKeySignature(int8_t standardCode) {
    // The code is signed, sharps positive and flats negative: three flats are -3, stored as the
    // byte 0xFD.
    return Chunk("keys", {standardCode});
}
bool NIFFIOchunkLine(uint8_t shape) {
    return Chunk("line", {shape});
}
bool NIFFIOchunkLyric(int32_t text, uint8_t verse) {
    return Chunk("lyrc", {text, verse});
}
bool NIFFIOchunkMeasureNumbering(uint8_t a, uint8_t b, int32_t c, int32_t font, uint8_t d, uint8_t e,
                                 uint8_t f) {
    // The font index is the fourth field and shares the 16-bit width of the third, so swapping c
    // and font would go unnoticed by the layout.
    return Chunk("meas", {a, b, c, font, d, e, f});
}
bool NIFFIOchunkMidiDataStream(uint8_t value) {
    return Chunk("midi", {value});
}
bool NIFFIOchunkNiffInfo(const char* version, uint8_t programType, uint8_t standardUnits,
                         int32_t absoluteUnits, int32_t midiClocksPerQuarter) {
    // The version is the first field of the chunk but is passed last, as text; it is cut or filled
    // to eight bytes. The four numbers bring the fixed part to 14 bytes.
    return Chunk("nnfo", {programType, standardUnits, absoluteUnits, midiClocksPerQuarter}, version);
}
bool NIFFIOchunkNotehead(uint8_t shape, int8_t staffStep, uint32_t duration) {
    // The duration is a packed rational with the numerator in the low half, so a quarter is
    // 0x00040001, not a count of ticks.
    return Chunk("note", {shape, staffStep, duration});
}
bool NIFFIOchunkOctaveSign(uint8_t a, uint8_t b, uint8_t c, int32_t text) {
    return Chunk("octv", {a, b, c, text});
}
bool NIFFIOchunkOrnament(int32_t shape) {
    return Chunk("ornm", {shape});
}
bool NIFFIOchunkPart(int32_t partId, int32_t name, int32_t abbreviation, uint8_t staves, int8_t midiChannel,
                     int8_t midiCable, int8_t transposition) {
    // Name and abbreviation are string table offsets. The last three bytes are signed, so a
    // negative transposition keeps its sign when read back.
    return Chunk("part", {partId, name, abbreviation, staves, midiChannel, midiCable, transposition});
}
bool NIFFIOchunkPedalOrgan(uint8_t value) {
    return Chunk("pdlo", {value});
}
bool NIFFIOchunkPedalPiano(uint8_t value) {
    return Chunk("pdlp", {value});
}
bool NIFFIOchunkParenthesis(uint8_t value) {
    return Chunk("pren", {value});
}
bool NIFFIOchunkRepeatSign(int32_t graphical, uint8_t logical) {
    // The first field is 16 bits wide and the second a single byte, three bytes together.
    return Chunk("rept", {graphical, logical});
}
bool NIFFIOchunkRest(uint8_t shape, int8_t staffStep, uint32_t duration) {
    return Chunk("rest", {shape, staffStep, duration});
}
bool NIFFIOchunkRehearsalMark(int32_t text, uint8_t enclosure) {
    return Chunk("rhrs", {text, enclosure});
}
bool NIFFIOchunkSystemSeparator(uint8_t value) {
    return Chunk("ssep", {value});
}
bool NIFFIOchunkStaffGrouping(uint8_t type, int32_t first, int32_t last) {
    return Chunk("stfg", {type, first, last});
}
bool NIFFIOchunkText(int32_t text) {
    return Chunk("text", {text});
}
bool NIFFIOchunkTimeSignature(int8_t top, uint8_t bottom) {
    // The top number is a signed byte and the bottom one unsigned, so the two have different
    // ranges: up to 127 and up to 255.
    return Chunk("time", {top, bottom});
}
bool NIFFIOchunkTimeSigNonstandard(uint8_t value) {
    return Chunk("timn", {value});
}
bool NIFFIOchunkTremolo(uint8_t a, uint8_t b) {
    return Chunk("tmlo", {a, b});
}
bool NIFFIOchunkTempoMarkingNonstandard(uint8_t value) {
    return Chunk("tmpn", {value});
}
bool NIFFIOchunkTempoMarking(int32_t text, uint32_t beat, int32_t beatsPerMinute) {
    // The beat is a packed rational between the text offset and the 16-bit rate: 4 + 4 + 2 = 10
    // bytes.
    return Chunk("tmpo", {text, beat, beatsPerMinute});
}
bool NIFFIOchunkTimeSlice(uint8_t type, uint32_t startTime) {
    // The start time is a packed rational, so the fixed part is 1 + 4 = 5 bytes. The writer passes
    // type 1 at bar lines and type 2 for events.
    return Chunk("tmsl", {type, startTime});
}

// ---- Tags -------------------------------------------------------------------------------------------

bool NIFFIOtag1(int32_t horizontal, int32_t vertical) {
    // Both distances are signed 16-bit values, so offsets to either side can be stored; larger
    // ones lose their upper bits.
    return Tag(1, {horizontal, vertical});
}
bool NIFFIOtag2(uint8_t value) {
    return Tag(2, {value});
}
bool NIFFIOtag3(RIFFIOFOURCC anchor) {
    // Carries a chunk id of four characters as its data, not a number.
    return Tag(3, {anchor});
}
bool NIFFIOtag4(uint8_t value) {
    return Tag(4, {value});
}
bool NIFFIOtag5(int32_t a, int32_t b) {
    return Tag(5, {a, b});
}
bool NIFFIOtag6(int32_t a, int32_t b) {
    return Tag(6, {a, b});
}
bool NIFFIOtag7(int32_t value) {
    return Tag(7, {value});
}
bool NIFFIOtag8(int32_t font, const char* text) {
    // The font index comes from the value list and the text through the pointer. Only the first
    // two bytes of the text are kept.
    return Tag(8, {font}, text);
}
bool NIFFIOtag9(int32_t value) {
    return Tag(9, {value});
}
bool NIFFIOtag10() {
    // Has no data: its presence behind a chunk is the whole message. The other tags without
    // arguments work alike.
    return Tag(10);
}
bool NIFFIOtag11(int32_t value) {
    return Tag(11, {value});
}
bool NIFFIOtag12(int32_t value) {
    return Tag(12, {value});
}
bool NIFFIOtag13(int32_t font) {
    return Tag(13, {font});
}
bool NIFFIOtag14(uint32_t grace) {
    // Takes a packed rational, so 0/1 has to be passed as 0x00010000; a plain 0 would store 0/0.
    return Tag(14, {grace});
}
bool NIFFIOtag15(int32_t value) {
    return Tag(15, {value});
}
bool NIFFIOtag16() {
    return Tag(16);
}
bool NIFFIOtag17(int32_t value) {
    return Tag(17, {value});
}
bool NIFFIOtag18(int32_t value) {
    return Tag(18, {value});
}
bool NIFFIOtag19() {
    return Tag(19);
}
bool NIFFIOtag20() {
    return Tag(20);
}
bool NIFFIOtag21(uint8_t value) {
    return Tag(21, {value});
}
bool NIFFIOtag22(uint8_t a, uint8_t b, uint8_t c) {
    return Tag(22, {a, b, c});
}
bool NIFFIOtag23(int32_t a, uint8_t b) {
    return Tag(23, {a, b});
}
bool NIFFIOtag24(int32_t a, int32_t b, uint8_t c, uint8_t d) {
    // The first two values keep their full 32 bits, the only use of the L field in either table.
    // The data is 4 + 4 + 1 + 1 = 10 bytes.
    return Tag(24, {a, b, c, d});
}
bool NIFFIOtag25() {
    return Tag(25);
}
bool NIFFIOtag26() {
    return Tag(26);
}
bool NIFFIOtag27(uint8_t value) {
    return Tag(27, {value});
}
bool NIFFIOtag28(int32_t value) {
    return Tag(28, {value});
}
bool NIFFIOtag29(uint8_t lines) {
    return Tag(29, {lines});
}
bool NIFFIOtag30(uint8_t value) {
    return Tag(30, {value});
}
bool NIFFIOtag31(int8_t a, int8_t b, int8_t c) {
    // The three bytes are signed, so negative values survive a round trip, unlike in the unsigned
    // bytes of tag 22.
    return Tag(31, {a, b, c});
}
bool NIFFIOtag32(int32_t partId) {
    return Tag(32, {partId});
}
bool NIFFIOtag33(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return Tag(33, {a, b, c, d});
}
bool NIFFIOtag34(int32_t value) {
    return Tag(34, {value});
}
bool NIFFIOtag35(int32_t value) {
    return Tag(35, {value});
}
bool NIFFIOtag36() {
    return Tag(36);
}
bool NIFFIOtag37() {
    return Tag(37);
}
bool NIFFIOtag38() {
    return Tag(38);
}
bool NIFFIOtag39() {
    return Tag(39);
}
bool NIFFIOtag40() {
    return Tag(40);
}
bool NIFFIOtag41() {
    return Tag(41);
}
bool NIFFIOtag42(int8_t value) {
    return Tag(42, {value});
}
bool NIFFIOtag43(int32_t value) {
    return Tag(43, {value});
}
bool NIFFIOtag44(uint8_t value) {
    return Tag(44, {value});
}
bool NIFFIOtag45(uint32_t first, uint32_t second, uint8_t grouping) {
    // Two packed rationals and a byte give nine data bytes. A reader gets five values, since each
    // rational splits into two.
    return Tag(45, {first, second, grouping});
}
bool NIFFIOtag46(uint8_t value) {
    return Tag(46, {value});
}
bool NIFFIOtag47(int32_t voice) {
    // The voice is cut to 16 bits; a missing voice should be left out by the caller, as -1 would
    // be stored like a number.
    return Tag(47, {voice});
}
bool NIFFIOtag48(int32_t value) {
    // This is the last id in kTagLayouts. A higher one needs a new table entry, a larger array and
    // a wider range in NiffTagLayout.
    return Tag(48, {value});
}

// ---- Layouts and readers ----------------------------------------------------------------------------

const char* NiffChunkLayout(RIFFIOFOURCC id) {
    // Searches the table from the front and answers null for an unlisted id. Chunk takes null as
    // having no fixed part, while NIFFIOReadChunkFields refuses it.
    for (const ChunkLayout& layout : kChunkLayouts) {
        if (RIFFIOFOURCCOf(layout.id) == id) {
            return layout.fields;
        }
    }
    return nullptr;
}

const char* NiffTagLayout(uint8_t id) {
    // The range check keeps the index inside the 49 entries. Null means an unknown tag, an empty
    // string a known tag without data.
    return id >= 1 && id <= 48 ? kTagLayouts[id] : nullptr;
}

int32_t NiffLayoutBytes(const char* layout) {
    int32_t bytes = 0;
    // A null layout counts as 0 bytes, the same as an empty one, so callers that must tell them
    // apart test for null first.
    for (const char* k = layout; k != nullptr && *k != 0; ++k) {
        bytes += FieldBytes(*k);
    }
    return bytes;
}

bool NIFFIOReadChunkFields(NIFFIOFile* file, const RIFFIOChunk* chunk, NIFFIOFields* fields) {
    const char* layout = NiffChunkLayout(chunk->id);
    // The chunk's size also covers its tags, so it may be larger than the fixed part but not
    // smaller. The file must stand at the start of the chunk's data; after success it stands just
    // behind the fixed part.
    if (layout == nullptr || static_cast<uint32_t>(NiffLayoutBytes(layout)) > chunk->size) {
        return false;
    }
    return ReadFields(file, layout, fields);
}

bool NIFFIOReadTagFields(NIFFIOFile* file, const NIFFIOTag* tag, NIFFIOFields* fields) {
    const char* layout = NiffTagLayout(tag->id);
    // The tag's size leaves out the pad byte. A tag 45 with 8 bytes is refused because its layout
    // needs 9; bytes beyond the layout are left unread.
    if (layout == nullptr || NiffLayoutBytes(layout) > tag->size) {
        return false;
    }
    return ReadFields(file, layout, fields);
}

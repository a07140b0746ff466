// Text descriptions: reading texts and positions from kind-7 items, and their MusicXML forms (words,
// dynamics, metronome marks, lyrics, wedges and chord symbols).
#include "output/niff/text_descriptions.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/messages/check_or_throw.h"
#include "foundation/messages/messages.h"
#include "foundation/text/text_conversion.h"
#include "output/musicxml/chord_harmony.h"
#include "output/musicxml/musicxml_writer.h"
#include "output/musicxml/text_item_fields.h"
#include "output/niff/niff_writers.h"
#include "score/items/chord_symbol_codec.h"
#include "score/staves/playback_words.h"

namespace {

void Check(bool ok) {
    CheckFailure failure;
    CheckFailure_Make(&failure, 0, 0);
    CheckOrThrow(ok, failure);
}

// The position in this list plus one is the dynamic's code, which also goes into the NIFF chunk.
// The two tables below use the same order, so an entry inserted in one place shifts the codes and
// must be matched there. Codes 16 to 19 are the words without a MusicXML dynamics element.
constexpr const char16_t* kDynamics[19] = {
    u"pppp", u"ppp", u"pp",  u"p",  u"mp", u"mf",    u"f",         u"ff",  u"fff",       u"ffff",
    u"sp",   u"sf",  u"sfz", u"fz", u"fp", u"cresc", u"crescendo", u"dim", u"diminuendo"};
// The trailing slash turns the tag that WriteOpenTag writes into an empty element, so no end tag
// may follow.
constexpr const char* kDynamicElements[15] = {"pppp/", "ppp/",  "pp/", "p/",  "mp/",  "mf/", "f/", "ff/",
                                              "fff/",  "ffff/", "sp/", "sf/", "sfz/", "fz/", "fp/"};
// Covers codes 1 to 10 only, pppp to ffff; mf, code 6, gives 83.
constexpr int kDynamicSounds[10] = {11, 26, 40, 54, 69, 83, 98, 112, 127, 141};

// "sp" is no dynamics element of the MusicXML 2.0 vocabulary; it goes out as other-dynamics.
constexpr int kDynamicSp = 11;

// Leaves both "direction" and "direction-type" open. CloseDirection ends only the inner one, so
// that a caller can still add elements such as "sound" before it ends "direction" itself.
void OpenDirection(CMXMLWriter& writer) {
    writer.BeginElementWithValue("direction placement", "above", "", "");
    writer.BeginElement("direction-type");
}

void CloseDirection(CMXMLWriter& writer, bool offset) {
    writer.EndElement("direction-type");
    if (offset) {
        writer.WriteNumberElement("offset", 0);
    }
}

// Metronome texts keep their markup: units 1 to 7 are the note symbols (thirty-second to whole, and the
// dot). Units 0x13 and 0x15 open an invisible formatting run, 0x14 and 0x16 close it.
constexpr int kNoteWordCount = 5;
constexpr int kNoteWordCapacity = 64;
constexpr size_t kShortBeatToken = 3;
// Stands for the removed mark while the words are filtered; it never occurs in a text.
constexpr char16_t kMarkPlace = 0xFFFF;

bool IsNoteSymbol(char16_t unit) {
    return unit >= 1 && unit <= 7;
}

bool IsRunMarker(char16_t unit) {
    return unit >= 0x13 && unit <= 0x16;
}

bool IsSpace(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == 0xA0;
}

bool IsDigit(char16_t unit) {
    return unit >= u'0' && unit <= u'9';
}

// The word before "=" names the beat: a note symbol, a word for a note value, or the few units that text
// recognition makes of a note symbol ("J", "ol"). A longer word is a tempo word and stays.
bool IsBeatToken(const std::u16string& token) {
    // Up to three units are accepted unseen, which covers misread symbols such as "J" or "ol"; the
    // checks below matter only for longer tokens.
    if (token.size() <= kShortBeatToken) {
        return true;
    }
    for (char16_t unit : token) {
        if (IsNoteSymbol(unit)) {
            return true;
        }
    }
    for (int k = 0; k < kNoteWordCount; ++k) {
        // Cleared on every pass, so that a string resource that fails to load leaves an empty
        // word, which is skipped, and not the word of the pass before.
        char16_t word[kNoteWordCapacity] = {};
        LoadStringW(nullptr, kNoteWordResourceFirst + k, word, kNoteWordCapacity);
        if (word[0] != 0 && Str_CompareNoCase(token.c_str(), word) == 0) {
            return true;
        }
    }
    return false;
}

// Spaces at either end go, and a run of spaces inside becomes one: the note symbols left out of the
// words would otherwise leave two spaces where they stood.
std::u16string Trimmed(const std::u16string& text) {
    std::u16string out;
    bool space = false;
    for (char16_t unit : text) {
        if (IsSpace(unit)) {
            // A space is only noted here and written once another visible unit follows. Leading
            // spaces are thus never noted and trailing ones never written; tabs and no-break
            // spaces inside become plain spaces.
            space = !out.empty();
            continue;
        }
        if (space) {
            out += u' ';
            space = false;
        }
        out += unit;
    }
    return out;
}

// The span [start, end) of the mark in a text whose metronome number parsed: the number (its last run of
// digits), before it "=" with the beat or "ca.", and the brackets around them.
void FindMarkSpan(const std::u16string& text, size_t* start, size_t* end) {
    // The search runs backwards from the number, widening the span step by step. For "Adagio (J =
    // ca. 66)" the digits start at 16, "ca." moves the start to 12, "=" to 10, "J" to 8 and the
    // bracket to 7; the closing bracket moves the end from 18 to 19. The span is [7, 19), and
    // "Adagio" is left.
    size_t e = text.size();
    while (e > 0 && !IsDigit(text[e - 1])) {
        --e;
    }
    size_t s = e;
    while (s > 0 && IsDigit(text[s - 1])) {
        --s;
    }
    auto skipSpaceBack = [&](size_t p) {
        while (p > 0 && IsSpace(text[p - 1])) {
            --p;
        }
        return p;
    };
    // Stops at a bracket or "=" as well as at a space, so "(J" yields just "J" and the bracket is
    // left for the last step. The token is empty when "=" stands directly before p.
    auto tokenBefore = [&](size_t p) {
        size_t q = p;
        while (q > 0 && !IsSpace(text[q - 1]) && text[q - 1] != u'(' && text[q - 1] != u'=') {
            --q;
        }
        return q;
    };
    size_t p = skipSpaceBack(s);
    size_t q = tokenBefore(p);
    const std::u16string about = text.substr(q, p - q);
    if (about == u"ca." || about == u"c." || about == u"ca") {
        s = q;
        p = skipSpaceBack(q);
    }
    if (p > 0 && text[p - 1] == u'=') {
        // The "=" belongs to the mark even if the word before it does not: where "Andantino"
        // matches no note word, "Andantino = 60" loses "= 60" and keeps the word.
        s = p - 1;
        p = skipSpaceBack(p - 1);
        q = tokenBefore(p);
        if (q < p && IsBeatToken(text.substr(q, p - q))) {
            s = q;
            p = skipSpaceBack(q);
        }
    } else if (p > 0 && IsNoteSymbol(text[p - 1])) {
        // A beat symbol written without "=".
        while (p > 0 && IsNoteSymbol(text[p - 1])) {
            // Takes the whole row of symbols, since a dotted beat is a note symbol followed by the
            // dot's own unit.
            --p;
        }
        s = p;
        p = skipSpaceBack(p);
    }
    // The closing bracket joins the span only when nothing but spaces separates it from the
    // number.
    if (p > 0 && text[p - 1] == u'(') {
        s = p - 1;
        size_t r = e;
        while (r < text.size() && IsSpace(text[r])) {
            ++r;
        }
        if (r < text.size() && text[r] == u')') {
            e = r + 1;
        }
    }
    *start = s;
    *end = e;
}

// The visible words of a metronome text without its mark (all of them when the mark is not written).
std::u16string MetronomeWords(const std::u16string& text, bool markWritten) {
    // Nothing is cut out here, but hidden runs and control units are still filtered away.
    if (!markWritten) {
        return Trimmed(FilterText16(text.c_str(), static_cast<int32_t>(text.size())));
    }
    size_t start = 0;
    size_t end = 0;
    FindMarkSpan(text, &start, &end);
    // The run markers inside the mark stay, so that what the runs hide stays hidden.
    std::u16string rest = text.substr(0, start);
    // If a run opens inside the mark and closes after it, dropping the opening marker would bring
    // its hidden text into the words.
    for (size_t i = start; i < end; ++i) {
        if (IsRunMarker(text[i])) {
            rest += text[i];
        }
    }
    // Filtering shifts positions, so `start` is useless afterwards; the placeholder shows where
    // the mark stood.
    rest += kMarkPlace;
    rest += text.substr(end);
    const std::u16string shown = FilterText16(rest.c_str(), static_cast<int32_t>(rest.size()));
    const size_t place = shown.find(kMarkPlace);
    // The mark lay inside a hidden run and the placeholder went with it, so there are no two sides
    // to join.
    if (place == std::u16string::npos) {
        return Trimmed(shown);
    }
    const std::u16string before = Trimmed(shown.substr(0, place));
    const std::u16string after = Trimmed(shown.substr(place + 1));
    // The joining space is added only between two non-empty sides, so "Adagio" followed by a mark
    // gets no trailing space.
    if (before.empty() || after.empty()) {
        return before + after;
    }
    return before + u" " + after;
}

}  // namespace

// ---- Reading ----------------------------------------------------------------------------------------

void CNiffDescriptionText::Read(const ScoreItem* item, int32_t stamp, bool filter) {
    // Subclasses steer the reading through ReadText, TextStart and TextLength. The stamp becomes
    // the text's offset, which the chunk writers later pass on as the place of the string.
    ReadText(item, filter);
    text.offset = stamp;
}

void CNiffDescriptionText::ReadText(const ScoreItem* item, bool filter) {
    SetText(CopyItemText(item + TextStart(item), TextLength(item), filter));
}

void CNiffDescriptionTextAbsolute::Read(const ScoreItem* item, int32_t stamp, bool filter) {
    CNiffDescriptionText::Read(item, stamp, filter);
    // An item too short to hold a position leaves x and y as they were.
    if (TextItemLength(item) >= 4) {
        ReadAbsolutePosition(item, &x, &y);
    }
}

int32_t CNiffDescriptionTextAbsolute::TextStart(const ScoreItem*) const {
    return AbsoluteTextStart(0);
}

int32_t CNiffDescriptionTextAbsolute::TextLength(const ScoreItem* item) const {
    return AbsoluteTextUnits(item);
}

void CNiffDescriptionTextAbsolute::ReadPlaced(const ScoreItem* item, int32_t stamp) {
    Read(item, stamp, true);
}

void CNiffDescriptionTextLabel::SetLabelText(int32_t barCount, int32_t stamp) {
    // A 32-bit number needs at most 11 characters and the terminator. They are all ASCII, so each
    // can be widened unit by unit.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(barCount));
    std::u16string label;
    for (const char* p = digits; *p != 0; ++p) {
        label += static_cast<char16_t>(*p);
    }
    SetText(label);
    text.offset = stamp;
}

void CNiffDescriptionTextRelative::Read(const ScoreItem* item, int32_t stamp, bool) {
    // The caller's filter flag is ignored: relative texts are always filtered. The metronome,
    // which needs the raw units, calls the base Read directly instead.
    CNiffDescriptionText::Read(item, stamp, true);
    if (TextItemLength(item) >= 2) {
        ReadRelativeOffset(item, &x, &y);
    }
}

int32_t CNiffDescriptionTextRelative::TextStart(const ScoreItem*) const {
    return RelativeTextStart(0);
}

int32_t CNiffDescriptionTextRelative::TextLength(const ScoreItem* item) const {
    return RelativeTextUnits(item);
}

void CNiffDescriptionTextGuitarChord::ReadText(const ScoreItem* item, bool) {
    const int32_t available = itemLength(item);
    // Without a chord name the text stays unset, and `hasName` keeps the NIFF writers from using
    // it.
    hasName = ChordSymbolItem_HasChordName(item, available);
    if (hasName) {
        SetText(NiffChordText(item, available));
    }
}

void CNiffDescriptionTextGuitarChordForMXML::ReadText(const ScoreItem* item, bool) {
    const int32_t available = itemLength(item);
    hasName = ChordSymbolItem_HasChordName(item, available);
    if (!hasName) {
        return;
    }
    SetText(MusicXmlChordText(item, available));
    // The decoder fills plain char and int variables, which are then copied into fields of other
    // types; C without alteration is the starting value for root and bass.
    char root = 'C';
    char bass = 'C';
    int rootAlteration = 0;
    int bassAlteration = 0;
    int kind = 0;
    ChordSymbol_Root(item, available, &root, &rootAlteration, &bass, &bassAlteration, &kind);
    rootStep = static_cast<char16_t>(root);
    rootAlter = rootAlteration;
    bassStep = bass;
    bassAlter = bassAlteration;
    kindCode = kind;
}

void CNiffDescriptionTextGuitarGrid::ReadText(const ScoreItem* item, bool) {
    // The grid size is fixed at six strings by six frets; only the fingering comes from the item.
    strings = 6;
    frets = 6;
    SetText(ChordFrameFingering(item, itemLength(item)));
}

void CNiffDescriptionMetronome::Read(const ScoreItem* item, int32_t stamp, bool) {
    // Read unfiltered, because the note symbols name the beat for Tempo_ParseMark and the run
    // markers are needed later by MetronomeWords. This bypasses the relative class's Read, so the
    // position is read here again.
    CNiffDescriptionText::Read(item, stamp, false);
    if (TextItemLength(item) >= 2) {
        ReadRelativeOffset(item, &x, &y);
    }
    int32_t value = 0;
    int32_t beat = 0;
    if (Tempo_ParseMark(Text().c_str(), &value, &beat)) {
        tempo = value;
        noteValue = static_cast<uint8_t>(beat);
    } else {
        // A tempo of 0 means that no mark was found, and MarkWritten tests for it. `noteValue`
        // keeps its earlier value and must not be used on its own.
        tempo = 0;
    }
}

// The fields are filled even when decoding fails, so the caller has to look at the result. `type`
// is not read here either; it must be 1 or 2 before WriteXmlWedge starts a wedge.
bool CNiffDescriptionHairpin::Read(const uint8_t* item, int32_t available) {
    int sx = 0, sy = 0, ex = 0, ey = 0, opening = 0;
    const bool ok = Kind7Item_DecodeLine(item, available, &length, &sx, &sy, &ex, &ey, &opening);
    startX = sx;
    startY = sy;
    endX = ex;
    endY = ey;
    spread = opening;
    length.Set(1, 1);
    return ok;
}

// ---- NIFF -------------------------------------------------------------------------------------------

void CNiffDescriptionText::WriteNiffChunk() const {
    NIFFIOchunkText(text.offset);
}

void CNiffDescriptionTextAbsolute::WriteNiff() const {
    WriteNiffChunk();
    // The first tag names the chunk type that the coordinates in the second refer to: "pghd" for
    // absolute texts, "tmsl" for relative ones.
    NIFFIOtag3(RIFFIOFOURCCOf("pghd"));
    NIFFIOtag1(x, y);
}

void CNiffDescriptionTextRelative::WriteNiff() const {
    WriteNiffChunk();
    NIFFIOtag3(RIFFIOFOURCCOf("tmsl"));
    // The sign of y flips for NIFF only; the MusicXML path passes the same y on unchanged.
    NIFFIOtag1(x, -y);
}

void CNiffDescriptionTextDynamic::WriteNiffChunk() const {
    // A known dynamic is stored by its code alone; any other text falls back to a text chunk that
    // refers to the string table. The position tags follow in both cases.
    const int code = Code();
    if (code == 0) {
        NIFFIOchunkText(text.offset);
    } else {
        NIFFIOchunkDynamic(static_cast<uint8_t>(code));
    }
}

void CNiffDescriptionTextLyric::WriteNiffChunk() const {
    NIFFIOchunkLyric(text.offset, static_cast<uint8_t>(line));
}

void CNiffDescriptionTextGuitarChord::WriteNiff() const {
    // The whole write is skipped, not just the chunk: tags belong to the chunk before them, so
    // position tags without their own chunk would attach to whatever was written last.
    if (hasName) {
        CNiffDescriptionTextRelative::WriteNiff();
    }
}

void CNiffDescriptionTextGuitarChord::WriteNiffChunk() const {
    if (hasName) {
        NIFFIOchunkChordSymbol(text.offset);
    }
}

void CNiffDescriptionTextGuitarGrid::WriteNiffChunk() const {
    NIFFIOchunkGuitarGrid(strings, frets, text.offset);
}

// ---- MusicXML ---------------------------------------------------------------------------------------

void CNiffDescriptionTextRelative::WriteXmlDirection(CMXMLWriter& writer) const {
    // The shared frame for relative texts: a subclass can replace the inner type or what follows
    // it. CloseDirection gets false because WriteXmlAfterType writes the offset, which would
    // otherwise appear twice.
    OpenDirection(writer);
    WriteXmlDirectionType(writer);
    CloseDirection(writer, false);
    WriteXmlAfterType(writer);
    writer.EndElement("direction");
}

void CNiffDescriptionTextRelative::WriteXmlDirectionType(CMXMLWriter& writer) const {
    const std::string name = "words " + writer.FormatPositionAttributes(x, y);
    // The first name carries the position attributes, so the bare element name is passed as well
    // for the end tag.
    writer.WriteTextElement(name.c_str(), Text().c_str(), "words");
}

void CNiffDescriptionTextRelative::WriteXmlAfterType(CMXMLWriter& writer) const {
    writer.WriteNumberElement("offset", 0);
}

// Returns the list position plus one for an exact match, so "mf" at index 5 gives 6; 0 means that
// the text is no known dynamic.
int DynamicCode(const std::u16string& text) {
    for (int i = 0; i < 19; ++i) {
        if (text == kDynamics[i]) {
            return i + 1;
        }
    }
    return 0;
}

void CNiffDescriptionTextDynamic::WriteXmlDirection(CMXMLWriter& writer) const {
    const int code = Code();
    // Leaves before anything is opened. Code 0 and the four words from "cresc" on have no entry in
    // the element table, so this test also keeps the index below in range.
    if (code < 1 || code > 15) {
        return;
    }
    OpenDirection(writer);
    const std::string name = "dynamics " + writer.FormatPositionAttributes(x, y);
    writer.BeginElement(name.c_str());
    if (code == kDynamicSp) {
        writer.WriteAsciiElement("other-dynamics", "sp");
    } else {
        writer.WriteOpenTag(kDynamicElements[code - 1], "\r\n");
    }
    writer.EndElement("dynamics");
    CloseDirection(writer, true);
    // Only the plain loudness levels have a sound value; "sp" to "fp", codes 11 to 15, would run
    // past the end of the table.
    if (code <= 10) {
        writer.WriteEmptyTagWithNumber("sound dynamics", kDynamicSounds[code - 1], "", "");
    }
    writer.EndElement("direction");
}

void CNiffDescriptionTextLyric::WriteXmlDirection(CMXMLWriter& writer) const {
    writer.BeginElementWithNumber("lyric number", line + 1, "", "");
    // The writer remembers the syllable state for four lyric lines. On any other line each
    // syllable is treated as if none came before it, and nothing is stored.
    const int slot = line >= 0 && line <= 3 ? line : -1;
    const int old = slot >= 0 ? writer.lyricSyllabic[slot] : 0;
    std::u16string shown = Text();
    int state = 0;
    if (!shown.empty() && shown.back() == u'-') {
        // Indexed by the previous state: 0 single, 1 begin, 2 middle, 3 end. A hyphen opens a word
        // after single or end and continues it after begin or middle. From state 0, "Glo-", "ri-",
        // "a" give 1, 2 and 3, that is begin, middle, end.
        static const int kNext[4] = {1, 2, 2, 1};
        state = old >= 0 && old <= 3 ? kNext[old] : 0;
        // The hyphen is dropped from the text because the syllabic element already expresses it.
        shown.pop_back();
    } else {
        state = (old == 1 || old == 2) ? 3 : 0;
    }
    static const char* kSyllabic[4] = {"single", "begin", "middle", "end"};
    writer.WriteAsciiElement("syllabic", kSyllabic[state]);
    writer.WriteTextElement("text", shown.c_str());
    if (slot >= 0) {
        // The next syllable of this line depends on this value, so the syllables of a line must be
        // written in their sung order.
        writer.lyricSyllabic[slot] = static_cast<uint8_t>(state);
    }
    writer.EndElement("lyric");
}

void CNiffDescriptionTextGuitarChordForMXML::WriteXmlDirection(CMXMLWriter& writer) const {
    const std::u16string& chord = Text();
    // The root letter takes one unit and an accidental a second; what follows is the suffix that
    // selects the harmony kind. A bare root leaves it empty.
    const size_t skip = rootAlter == 0 ? 1 : 2;
    const std::u16string suffix = chord.size() > skip ? chord.substr(skip) : std::u16string();
    const HarmonyKind& kind = HarmonyKindOf(suffix, kindCode);
    WriteHarmony(writer, rootStep, rootAlter, static_cast<char16_t>(bassStep), bassAlter, kind);
}

bool CNiffDescriptionMetronome::MarkWritten() const {
    // A metronome element needs its beat unit: a mark without one is not written as a mark.
    const bool known = noteValue == 1 || noteValue == 2 || noteValue == 3 || noteValue >= 7;
    // The accepted values are 1, 2, 3, 7, 8 and 9, the ones WriteXmlMetronome has a unit for. With
    // 4, for example, the whole text goes out as words. A new value has to be added in both
    // places.
    return tempo != 0 && known && noteValue <= 9;
}

void CNiffDescriptionMetronome::WriteXmlDirection(CMXMLWriter& writer) const {
    // The words beside the mark ("Adagio"), or the whole text when it holds no mark that can be written,
    // go out as words: a text on the page is never dropped from the export.
    const bool mark = MarkWritten();
    // The words depend on the same decision as the mark, so the number appears either in the
    // metronome element or in the words, not in both.
    const std::u16string words = MetronomeWords(Text(), mark);
    if (!mark && words.empty()) {
        return;
    }
    OpenDirection(writer);
    if (!words.empty()) {
        const std::string name = "words " + writer.FormatPositionAttributes(x, y);
        writer.WriteTextElement(name.c_str(), words.c_str(), "words");
    }
    if (!mark) {
        CloseDirection(writer, true);
        writer.EndElement("direction");
        return;
    }
    if (!words.empty()) {
        // MusicXML does not allow words and a metronome in one direction-type, so the mark gets a
        // second one within the same direction.
        writer.EndElement("direction-type");
        writer.BeginElement("direction-type");
    }
    WriteXmlMetronome(writer);
    writer.EndElement("direction-type");
    writer.EndElement("direction");
}

void CNiffDescriptionMetronome::WriteXmlMetronome(CMXMLWriter& writer) const {
    // The default stands for value 2. Unknown values would also come out as a quarter, so
    // MarkWritten has to be asked first.
    const char* unit = "quarter";
    bool dot = false;
    switch (noteValue) {
        case 1:
            unit = "half";
            break;
        case 3:
            unit = "eighth";
            break;
        case 7:
            unit = "whole";
            dot = true;
            break;
        case 8:
            unit = "half";
            dot = true;
            break;
        case 9:
            unit = "quarter";
            dot = true;
            break;
        default:
            break;
    }
    const std::string name = "metronome " + writer.FormatPositionAttributes(x, y);
    writer.BeginElement(name.c_str());
    writer.WriteAsciiElement("beat-unit", unit);
    if (dot) {
        writer.WriteOpenTag("beat-unit-dot/", "\r\n");
    }
    writer.WriteNumberElement("per-minute", tempo);
    writer.EndElement("metronome");
}

void CNiffDescriptionHairpin::WriteXmlWedge(CMXMLWriter& writer, bool stop) const {
    if (!stop) {
        // Checked before any output, so a bad type leaves no half-written direction. A stop needs
        // no check, since its tag is the same for both types.
        Check(type == 1 || type == 2);
    }
    int value = 0;
    // The spread belongs to the open end of the wedge: a crescendo (2) is open at its stop, a
    // diminuendo (1) at its start. The closed end gets 0.
    if ((type == 2 && stop) || (type == 1 && !stop)) {
        value = static_cast<int>(spread * writer.scale);
    }
    const char* name =
        stop ? "wedge type=\"stop\" spread"
             : (type == 2 ? "wedge type=\"crescendo\" spread" : "wedge type=\"diminuendo\" spread");
    char element[160];
    std::snprintf(element, sizeof element, "%s=\"%d\" %s/", name, value,
                  writer.FormatPositionAttributes(startX, startY).c_str());
    OpenDirection(writer);
    writer.WriteOpenTag(element, "\r\n");
    CloseDirection(writer, true);
    writer.EndElement("direction");
}

// Text descriptions: reading texts and positions from kind-7 items, and their MusicXML forms (words,
// dynamics, metronome marks, lyrics, wedges and chord symbols).
#include "output/niff/text_descriptions.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/check_or_throw.h"
#include "output/musicxml/chord_harmony.h"
#include "output/musicxml/musicxml_writer.h"
#include "output/musicxml/text_item_fields.h"
#include "output/niff/niff_writers.h"
#include "score/chord_symbol_codec.h"
#include "score/playback_words.h"

namespace {

void Check(bool ok) {
    CheckFailure failure;
    CheckFailure_Make(&failure, 0, 0);
    CheckOrThrow(ok, failure);
}

constexpr const char16_t* kDynamics[19] = {
    u"pppp", u"ppp", u"pp",  u"p",  u"mp", u"mf",    u"f",         u"ff",  u"fff",       u"ffff",
    u"sp",   u"sf",  u"sfz", u"fz", u"fp", u"cresc", u"crescendo", u"dim", u"diminuendo"};
constexpr const char* kDynamicElements[15] = {"pppp/", "ppp/",  "pp/", "p/",  "mp/",  "mf/", "f/", "ff/",
                                              "fff/",  "ffff/", "sp/", "sf/", "sfz/", "fz/", "fp/"};
constexpr int kDynamicSounds[10] = {11, 26, 40, 54, 69, 83, 98, 112, 127, 141};

// "sp" is no dynamics element of the MusicXML 2.0 vocabulary; it goes out as other-dynamics.
constexpr int kDynamicSp = 11;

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

}  // namespace

// ---- Reading ----------------------------------------------------------------------------------------

void CNiffDescriptionText::Read(const ScoreItem* item, int32_t stamp, bool filter) {
    ReadText(item, filter);
    text.offset = stamp;
}

void CNiffDescriptionText::ReadText(const ScoreItem* item, bool filter) {
    SetText(CopyItemText(item + TextStart(item), TextLength(item), filter));
}

void CNiffDescriptionTextAbsolute::Read(const ScoreItem* item, int32_t stamp, bool filter) {
    CNiffDescriptionText::Read(item, stamp, filter);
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
    strings = 6;
    frets = 6;
    SetText(ChordFrameFingering(item, itemLength(item)));
}

void CNiffDescriptionMetronome::Read(const ScoreItem* item, int32_t stamp, bool) {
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
        tempo = 0;
    }
}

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
    NIFFIOtag3(RIFFIOFOURCCOf("pghd"));
    NIFFIOtag1(x, y);
}

void CNiffDescriptionTextRelative::WriteNiff() const {
    WriteNiffChunk();
    NIFFIOtag3(RIFFIOFOURCCOf("tmsl"));
    NIFFIOtag1(x, -y);
}

void CNiffDescriptionTextDynamic::WriteNiffChunk() const {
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
    OpenDirection(writer);
    WriteXmlDirectionType(writer);
    CloseDirection(writer, false);
    WriteXmlAfterType(writer);
    writer.EndElement("direction");
}

void CNiffDescriptionTextRelative::WriteXmlDirectionType(CMXMLWriter& writer) const {
    const std::string name = "words " + writer.FormatPositionAttributes(x, y);
    writer.WriteTextElement(name.c_str(), Text().c_str(), "words");
}

void CNiffDescriptionTextRelative::WriteXmlAfterType(CMXMLWriter& writer) const {
    writer.WriteNumberElement("offset", 0);
}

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
    if (code <= 10) {
        writer.WriteEmptyTagWithNumber("sound dynamics", kDynamicSounds[code - 1], "", "");
    }
    writer.EndElement("direction");
}

void CNiffDescriptionTextLyric::WriteXmlDirection(CMXMLWriter& writer) const {
    writer.BeginElementWithNumber("lyric number", line + 1, "", "");
    const int slot = line >= 0 && line <= 3 ? line : -1;
    const int old = slot >= 0 ? writer.lyricSyllabic[slot] : 0;
    std::u16string shown = Text();
    int state = 0;
    if (!shown.empty() && shown.back() == u'-') {
        static const int kNext[4] = {1, 2, 2, 1};
        state = old >= 0 && old <= 3 ? kNext[old] : 0;
        shown.pop_back();
    } else {
        state = (old == 1 || old == 2) ? 3 : 0;
    }
    static const char* kSyllabic[4] = {"single", "begin", "middle", "end"};
    writer.WriteAsciiElement("syllabic", kSyllabic[state]);
    writer.WriteTextElement("text", shown.c_str());
    if (slot >= 0) {
        writer.lyricSyllabic[slot] = static_cast<uint8_t>(state);
    }
    writer.EndElement("lyric");
}

void CNiffDescriptionTextGuitarChordForMXML::WriteXmlDirection(CMXMLWriter& writer) const {
    const std::u16string& chord = Text();
    const size_t skip = rootAlter == 0 ? 1 : 2;
    const std::u16string suffix = chord.size() > skip ? chord.substr(skip) : std::u16string();
    const HarmonyKind& kind = HarmonyKindOf(suffix, kindCode);
    WriteHarmony(writer, rootStep, rootAlter, static_cast<char16_t>(bassStep), bassAlter, kind);
}

void CNiffDescriptionMetronome::WriteXmlDirection(CMXMLWriter& writer) const {
    if (tempo == 0) {
        return;
    }
    // A metronome mark needs its beat unit: without one the mark is not written at all.
    const bool known = noteValue == 1 || noteValue == 2 || noteValue == 3 || noteValue >= 7;
    if (!known || noteValue > 9) {
        return;
    }
    OpenDirection(writer);
    WriteXmlMetronome(writer);
    writer.EndElement("direction-type");
    writer.EndElement("direction");
}

void CNiffDescriptionMetronome::WriteXmlMetronome(CMXMLWriter& writer) const {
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
        Check(type == 1 || type == 2);
    }
    int value = 0;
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

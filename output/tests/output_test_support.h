// Helpers for the tests of the score readers and the MusicXML export: item makers for every kind the
// readers meet, a fixture whose open score is set up stave by stave (names, lines, tablature flags), and
// the outside checker of MusicXML files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/score_document/score_settings.h"
#include "documents/tests/score_document_test_support.h"
#include "foundation/text/wide_adapters.h"
#include "output/musicxml/musicxml_export.h"
#include "score/staves/instruments.h"
#include "score/streams/page_start_table.h"
#include "score/streams/score_items.h"
#include "score/streams/stream_tables.h"
#include "view/niff_writer_error.h"

namespace output_test {

using Bytes = std::vector<uint8_t>;
using score_document_test::Join;
using score_document_test::Le16;
using score_document_test::U16;

// ---- Items ----------------------------------------------------------------------------------------------
// Note values: 0 128th .. 4 eighth, 5 quarter, 6 half, 7 whole, 8 breve.
struct ChordSpec {
    std::vector<int> positions;  // position codes (12 = bottom line); on tablature string * 32 + fret
    int value = 5;
    int dots = 0;
    int voice = 0;
    std::vector<int> accidentals = {};  // per head: 0 none, 1 natural, 2 sharp, 3 flat, 4 x, 5 bb
    bool aligned = false;
    bool stemDown = false;
    bool small = false;
    bool grace = false;
    int beam = 0;  // 0 none, 1 beamed, 2 a beam group starts here
    int headStyle = 0;
    int markByte2 = 0;  // bits 5-7 of byte 2
    int markByte3 = 0;  // bits 0-6 of byte 3
};

inline Bytes Chord(const ChordSpec& c) {
    Bytes item = {
        static_cast<uint8_t>(4 | (c.positions.size() << 3)),
        static_cast<uint8_t>((c.aligned ? 1 : 0) | (c.value << 2) | (c.dots << 6)),
        static_cast<uint8_t>(c.markByte2 << 5), static_cast<uint8_t>((c.small ? 0x80 : 0) | c.markByte3),
        static_cast<uint8_t>(c.headStyle | (c.grace ? 4 : 0) | (c.voice << 3) | (c.stemDown ? 0x20 : 0) |
                             (c.beam == 1 ? 0x40 : 0) | (c.beam == 2 ? 0xC0 : 0))};
    for (size_t i = 0; i < c.positions.size(); ++i) {
        const int accidental = i < c.accidentals.size() ? c.accidentals[i] : 0;
        item.push_back(static_cast<uint8_t>(c.positions[i] | (accidental << 5)));
    }
    return item;
}
inline Bytes Note(int position, int value = 5, int voice = 0) {
    ChordSpec c;
    c.positions = {position};
    c.value = value;
    c.voice = voice;
    return Chord(c);
}
inline Bytes RestItem(int value = 5, int voice = 0, int dots = 0, bool aligned = false,
                      bool invisible = false) {
    return {static_cast<uint8_t>(5 | (value << 4) | (aligned ? 0x80 : 0)),
            static_cast<uint8_t>(dots | (invisible ? 0x20 : 0) | (voice << 6))};
}
inline Bytes MultiRest(int bars) {
    return {static_cast<uint8_t>(0x0D | ((bars & 0xF) << 4)), static_cast<uint8_t>((bars >> 4) & 0x3F)};
}
// Clef codes: 1 treble, 4 alto, 7 bass, 8 and 9 tablature, 10 percussion; variant 1 an octave down? (table)
inline Bytes Clef(int code, int variant = 0) {
    return {static_cast<uint8_t>(0x01 | (code << 3)), static_cast<uint8_t>(variant)};
}
// fifths: positive sharps, negative flats.
inline Bytes Key(int fifths, bool hidden = false) {
    const int count = fifths < 0 ? -fifths : fifths;
    return {static_cast<uint8_t>(0x02 | (fifths > 0 ? 0x08 : 0) | (count << 4) | (hidden ? 0x80 : 0))};
}
// Denominator codes: 5 quarter, 4 eighth, 6 half.
inline Bytes Time(int numerator, int denominatorCode, bool symbol = false, bool hidden = false) {
    return {static_cast<uint8_t>(0x03 | (numerator << 3)),
            static_cast<uint8_t>(denominatorCode | (symbol ? 0x20 : 0) | (hidden ? 0x80 : 0))};
}
inline Bytes Bar(int code = 0) {
    return {static_cast<uint8_t>(code << 3)};
}
// Tuplet: notes of value 1/(128 / (unit + 1)) (unit 15 = eighths), spanning length128 128ths.
inline Bytes Tuplet(int notes, int unit, int length128, int voice = 0) {
    return {0x06, static_cast<uint8_t>(length128 & 0xFF),
            static_cast<uint8_t>(((length128 >> 8) & 0x3F) | (voice << 6)), static_cast<uint8_t>(notes),
            static_cast<uint8_t>(unit)};
}
inline Bytes Slur(int length128, int voice = 0) {
    return {0x0E, static_cast<uint8_t>(length128 & 0xFF),
            static_cast<uint8_t>(((length128 >> 8) & 0x3F) | (voice << 6)), 0, 0};
}
inline Bytes TieMark(int voice = 0) {
    return {0x16, 0, static_cast<uint8_t>(voice << 6), 0, 0};
}
inline Bytes Span(int subType, int byte3) {
    return {static_cast<uint8_t>(6 | (subType << 3)), 0, 0, static_cast<uint8_t>(byte3), 0};
}
inline Bytes Text16(const std::u16string& text) {
    Bytes out;
    for (char16_t u : text) {
        out.push_back(static_cast<uint8_t>(u & 0xFF));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
    return out;
}
// A text placed from its note: two sign-magnitude offset bytes, then the characters.
inline Bytes RelativeText(int subKind, const std::u16string& text, uint8_t x = 0, uint8_t y = 0) {
    return score_document_test::TextItem(subKind, Join({{x, y}, Text16(text)}));
}
// A text placed on the page: x and y as 16-bit values, then the characters.
inline Bytes PageText(int subKind, const std::u16string& text, int x = 100, int y = 100) {
    return score_document_test::TextItem(subKind, Join({Le16(x), Le16(y), Text16(text)}));
}
inline Bytes Ending(int number, int bars) {
    return score_document_test::TextItem(
        kTextEnding, Join({{0, 0, static_cast<uint8_t>(bars)}, Text16(std::u16string(1, u'0' + number))}));
}
inline Bytes Hairpin(int subKind, int startX = 0, int opening = 3) {
    return score_document_test::TextItem(
        subKind, {static_cast<uint8_t>(startX), 0, 0, 40, 0, 0, static_cast<uint8_t>(opening)});
}
// A chord symbol: root and bass 0..16, quality 0..49; the name flag set.
inline Bytes ChordSymbol(int root, int quality, int bass) {
    Bytes body = {0,
                  0,
                  0x02,
                  0,
                  0,
                  static_cast<uint8_t>(root | ((quality & 7) << 5)),
                  static_cast<uint8_t>(((quality >> 3) & 7) | (bass << 3))};
    return score_document_test::TextItem(kTextChordSymbol, body);
}
const Bytes kSystemEnd = {kEndOfSystem};
const Bytes kPageEnd = {kPageBreak};
const Bytes kStreamEnd = {kEndOfStream};

// ---- Fixture --------------------------------------------------------------------------------------------
struct StaveSpec {
    Bytes items;
    std::u16string name = u"Piano";
    int lines = 5;
    bool tablature = false;
};

class OutputTest : public score_document_test::ScoreDocumentTest {
protected:
    void SetUp() override {
        ScoreDocumentTest::SetUp();
        Instrument_ResetTable();
        ScoreSettings.staveSize = 4;
        ScorePages.pageWidth = 2100;
        ScorePages.pageHeight = 2970;
    }
    void TearDown() override {
        Instrument_ResetTable();
        ScoreDocumentTest::TearDown();
    }

    // Slot 0 gets the page texts (an end code alone when none), slots 1 .. n the staves.
    void MakeScore(const std::vector<StaveSpec>& staves, const Bytes& pageTexts = kStreamEnd) {
        score_document_test::SetStream(0, pageTexts);
        for (size_t i = 0; i < staves.size(); ++i) {
            const int slot = static_cast<int>(i) + 1;
            score_document_test::SetStream(slot, staves[i].items);
            u16copy_bounded(MainPageBuffer.staveNames[slot], kStaveNameUnits, staves[i].name.c_str());
            MainPageBuffer.staveLineCounts[slot] = staves[i].lines;
            MainPageBuffer.tablatureFlags[slot] = staves[i].tablature ? 1 : 0;
        }
        MainPageBuffer.streamCount = static_cast<int32_t>(staves.size()) + 1;
        ASSERT_TRUE(ScorePages_Index());
    }
    void MakeStave(const Bytes& items, int lines = 5) { MakeScore({StaveSpec{items, u"Piano", lines}}); }

    std::string ExportText() {
        std::string xml;
        EXPECT_TRUE(ExportMusicXmlToString(&xml))
            << (LastMusicXmlExportError() ? LastMusicXmlExportError() : "");
        return xml;
    }
    std::string TempPath(const std::string& name) const { return Home() + "/" + name; }
};

inline std::string SourceDir() {
    return TESSARELLE_SOURCE_DIR;
}

// Runs the outside checker on a file; the checker's messages go to the test's log.
inline bool PassesCheckMusicXml(const std::string& path) {
    const std::string chosen = SourceDir() + "/tools/check_musicxml/bin/check-musicxml";
    const std::string command = chosen + " '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = pclose(pipe);
    if (status != 0) {
        ADD_FAILURE() << output;
    }
    return status == 0;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// How often a substring occurs.
inline int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace output_test

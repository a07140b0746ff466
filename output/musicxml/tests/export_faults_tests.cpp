// What MusicXML's DTD and 2.0 schema would refuse is never written, and bad input ends an export with
// "ER_exportmxml", leaving nothing at the path and an earlier file unchanged.
#include <fstream>
#include <random>

#include "output/tests/musicxml_reading.h"
#include "output/tests/output_test_support.h"

namespace output_test {
namespace {

class ExportFaultsTest : public OutputTest {
protected:
    std::string ExportChecked(const std::string& name) {
        const std::string path = TempPath(name);
        EXPECT_TRUE(ExportMusicXml(U16(path).c_str()));
        std::ifstream in(path, std::ios::binary);
        std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(PassesCheckMusicXml(path));
        return xml;
    }
};

TEST_F(ExportFaultsTest, OutputTheSchemaRefusesIsNotWritten) {
    ChordSpec cue;
    cue.positions = {16};
    cue.small = true;
    ChordSpec grace;
    grace.positions = {17};
    grace.grace = true;
    // Eight slurs over eight eighths, each starting one note later while the earlier ones are open.
    Bytes slurs;
    for (int i = 0; i < 8; ++i) {
        slurs = Join({slurs, Slur(128), Note(16, 4)});
    }
    MakeScore(
        {StaveSpec{Join(
             {Clef(1, 2), Time(4, 5), TieMark(), Chord(cue), Chord(cue), Span(kSpanPedal, 0), Note(16),
              RelativeText(kTextSegno, u"segno"), RelativeText(kTextMetronome, u"\u0002 = 90"), Chord(grace),
              Note(28), Bar(0), slurs, Bar(0),
              // A tuplet of three quarters in the time of two 1/12 notes has no normal type.
              Tuplet(3, 31, 64), Note(16), Note(16), Note(16), Note(16, 6), Bar(0), kSystemEnd, kStreamEnd})},
         StaveSpec{Join({Clef(10), Time(4, 5), Note(31, 7), Bar(0), Note(16, 7), Bar(0), Note(16, 7), Bar(0),
                         kSystemEnd, kStreamEnd}),
                   u"Drums"}});
    const std::string xml = ExportChecked("faults.xml");
    // A cue note has no tie elements.
    EXPECT_EQ(xml.find("<tie "), std::string::npos);
    // The pedal and the segno each have a direction-type of their own.
    EXPECT_NE(
        xml.find("<pedal type=\"start\"/>\r\n    </direction-type>\r\n    <direction-type>\r\n     <segno/>"),
        std::string::npos)
        << xml.substr(xml.find("<direction>") == std::string::npos ? 0 : xml.find("<direction>"), 300);
    // No metronome without a beat unit; at most six slurs, numbered 1 to 6.
    EXPECT_EQ(xml.find("<metronome"), std::string::npos);
    EXPECT_EQ(xml.find("number=\"7\"/>"), std::string::npos);
    EXPECT_EQ(Count(xml, "<slur type=\"start\""), 6);
    // Slot 31 has no declared instrument: its note names none.
    EXPECT_EQ(xml.find("<instrument id"), xml.find("<instrument id=\"P2-I"));
    EXPECT_EQ(Count(xml, "<instrument id="), 2);
    // A grace chord that is not small still says it is a grace note; no duration is 0.
    EXPECT_NE(xml.find("<grace/>"), std::string::npos);
    EXPECT_EQ(xml.find("<duration>0</duration>"), std::string::npos);
    EXPECT_EQ(xml.find("<normal-type></normal-type>"), std::string::npos);
}

// A metronome text's tempo words are a text on the page: they go out as words beside the mark, and
// the whole visible text goes out when there is no mark the export can write.
TEST_F(ExportFaultsTest, TempoWordsOfAMetronomeTextAreKept) {
    struct Case {
        std::u16string text;
        const char* words;  // the words element's content, or null for none
        bool metronome;
    };
    const Case kCases[] = {
        {u"Largo", "Largo", false},
        {u"Adagio (\u0004 = 100)", "Adagio", true},
        // What text recognition makes of a quarter-note symbol.
        {u"Adagio (ol = 100)", "Adagio", true},
        {u"Allegro \u0004. = ca. 132 molto", "Allegro molto", true},
        {u"\u0004 = 120", nullptr, true},
        // A formatting run stays hidden; the words keep what follows it.
        {u"\u0013Bold\u0014Lento \u0005 = 60", "Lento", true},
        // Tempo words before "=" are not taken for the beat.
        {u"Andante=72", "Andante", true},
        // A sixteenth as beat has no beat unit here: the text goes out as words, note symbol left out.
        {u"Presto \u0002 = 90", "Presto = 90", false},
        {u"\u0004 \u0007", nullptr, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.words ? c.words : "(no words)"));
        MakeStave(Join({Clef(1), Time(4, 5), Note(16, 7), RelativeText(kTextMetronome, c.text, 0, 10), Bar(0),
                        kSystemEnd, kStreamEnd}));
        const std::string xml = ExportChecked("tempo.xml");
        const size_t words = xml.find("<words ");
        if (c.words == nullptr) {
            EXPECT_EQ(words, std::string::npos);
        } else {
            ASSERT_NE(words, std::string::npos);
            const size_t open = xml.find('>', words) + 1;
            EXPECT_EQ(xml.substr(open, xml.find("</words>", open) - open), c.words);
        }
        EXPECT_EQ(xml.find("<metronome") != std::string::npos, c.metronome);
        // One direction holds the words and the mark, the words first.
        if (c.words != nullptr && c.metronome) {
            EXPECT_EQ(Count(xml, "<direction "), 1);
            EXPECT_LT(words, xml.find("<metronome"));
        }
    }
}

TEST_F(ExportFaultsTest, HighNotesOnAnOctaveClefHaveTheirPlace) {
    // D7 on a treble clef an octave up.
    MakeStave(Join({Clef(1, 2), Time(4, 5), Note(25, 7), Bar(0), kSystemEnd, kStreamEnd}));
    const std::string xml = ExportChecked("high.xml");
    EXPECT_EQ(NoteLines(xml), (std::vector<std::string>{"D7 1/1 v1"}));
}

// A clef that differs from the one in force only by its octave is a change: the same position on the
// stave sounds an octave apart, and both the clef element and the pitches must say so.
TEST_F(ExportFaultsTest, AnOctaveOnlyClefChangeIsWritten) {
    // Treble, treble an octave down, the same again (nothing new), then plain treble; one C5 a bar.
    MakeStave(Join({Clef(1), Time(4, 5), Note(17, 7), Bar(0), Clef(1, 1), Note(17, 7), Bar(0), Clef(1, 1),
                    Note(17, 7), Bar(0), Clef(1), Note(17, 7), Bar(0), kSystemEnd, kStreamEnd}));
    const std::string xml = ExportChecked("octave_clef.xml");
    EXPECT_EQ(NoteLines(xml), (std::vector<std::string>{"C5 1/1 v1", "C4 1/1 v1", "C4 1/1 v1", "C5 1/1 v1"}));
    EXPECT_EQ(Count(xml, "<clef number=\"1\">"), 3);
    EXPECT_EQ(Count(xml, "<clef-octave-change>-1</clef-octave-change>"), 1);
}

// A note tied from the bar before keeps its pitch over a key change, in the bar or at a new system, and
// the note after the tie is read in the new key. The key change used to give the tied note the new key's
// alteration, and the key a new system repeats the key's own.
TEST_F(ExportFaultsTest, ATiedNoteKeepsItsPitchOverASignature) {
    ChordSpec natural;
    natural.positions = {17};
    natural.value = 7;
    natural.accidentals = {1};
    ChordSpec sharp = natural;
    sharp.accidentals = {2};
    struct Case {
        const char* name;
        Bytes items;
        std::vector<std::string> notes;
    };
    const Case kCases[] = {
        // A C natural in two sharps, tied into a bar in six flats, then a plain C there.
        {"key change",
         Join({Clef(1), Key(2), Time(4, 5), TieMark(), Chord(natural), Bar(0), Key(-6), Note(17, 6),
               Note(17, 6), Bar(0), kSystemEnd, kStreamEnd}),
         {"C5 1/1 v1 tie-start", "C5 1/2 v1 tie-stop", "C-15 1/2 v1"}},
        // A C sharp in one sharp, tied over the system's end into seven flats.
        {"new system",
         Join({Clef(1), Key(1), Time(4, 5), TieMark(), Chord(sharp), Bar(0), kSystemEnd, Clef(1), Key(-7),
               Note(17, 6), Note(17, 6), Bar(0), kSystemEnd, kStreamEnd}),
         {"C15 1/1 v1 tie-start", "C15 1/2 v1 tie-stop", "C-15 1/2 v1"}},
        // A C sharp in one sharp tied into the next system, which repeats the key and does not print the
        // sharp again: the tied note keeps it, the plain C after it is natural.
        {"the key repeated at a new system",
         Join({Clef(1), Key(1), Time(4, 5), TieMark(), Chord(sharp), Bar(0), kSystemEnd, Clef(1), Key(1),
               Note(17, 6), Note(17, 6), Bar(0), kSystemEnd, kStreamEnd}),
         {"C15 1/1 v1 tie-start", "C15 1/2 v1 tie-stop", "C5 1/2 v1"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MakeStave(c.items);
        const std::string xml = ExportChecked("tied_over_key.xml");
        EXPECT_EQ(NoteLines(xml), c.notes);
    }
}

// A tie joins a note to the voice's very next chord. Of a chord of C sharp and E tied in part to a C, the
// E ends no tie: it used to be tied to the next E of the voice, a bar on, which took its place's state.
// A grace note between a tie's two notes is passed over.
TEST_F(ExportFaultsTest, ATieEndsOnTheVoicesNextChord) {
    ChordSpec pair;
    pair.positions = {17, 19};
    pair.value = 6;
    pair.accidentals = {2, 0};
    ChordSpec grace;
    grace.positions = {15};
    grace.grace = true;
    MakeStave(Join({Clef(1), Time(4, 5), TieMark(), Chord(pair), Note(17, 6), Bar(0), Note(19, 5), TieMark(),
                    Note(19, 5), Chord(grace), Note(19, 6), Bar(0), kSystemEnd, kStreamEnd}));
    const std::string xml = ExportChecked("tied_in_part.xml");
    EXPECT_EQ(NoteLines(xml), (std::vector<std::string>{
                                  "C15 1/2 v1 tie-start", "E5 1/2 v1 chord", "C15 1/2 v1 tie-stop",
                                  "E5 1/4 v1", "E5 1/4 v1 tie-start", "A4 grace v1", "E5 1/2 v1 tie-stop"}));
}

// A last system of a single bar is a new system like any other: its signature sets the bar's length, so
// none of its notes past the earlier length is lost, and it starts with its print element.
TEST_F(ExportFaultsTest, ALastSystemOfOneBarKeepsItsSignature) {
    struct Case {
        const char* name;
        Bytes time;  // the last system's own signature
    };
    const Case kCases[] = {
        {"visible", Time(6, 5)},
        // The length a page's finishing gives a bar without printing it.
        {"length only", Bytes{static_cast<uint8_t>(0x03 | (6 << 3)), 0x05 | 0x08}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MakeStave(Join({Clef(1), Time(4, 5), Note(17, 7), Bar(0), kSystemEnd, Clef(1), c.time, Note(17),
                        Note(18), Note(19), Note(20), Note(21), Note(22), Bar(0), kSystemEnd, kStreamEnd}));
        const std::string xml = ExportChecked("last_system.xml");
        EXPECT_EQ(NoteLines(xml, false),
                  (std::vector<std::string>{"C5 v1", "C5 v1", "D5 v1", "E5 v1", "F5 v1", "G5 v1", "A5 v1"}));
        EXPECT_EQ(Count(xml, "<print new-system=\"yes\"/>"), 1);
    }
}

// A part whose music starts with neither a clef nor a printed signature (a clef the reading missed, one
// the user deleted, a bar given its length without printing it) still has its notes written, read on the
// treble clef that a part without one is read on; they were all left out until the first attribute change.
TEST_F(ExportFaultsTest, NotesBeforeAnyClefOrSignatureAreWritten) {
    const Bytes kHiddenSixFour{static_cast<uint8_t>(0x03 | (6 << 3)), 0x05 | 0x08};
    struct Case {
        const char* name;
        Bytes stave;
        std::vector<std::string> notes;
    };
    const Case kCases[] = {
        {"nothing before the notes",
         Join({Note(16), Note(17), Note(18), Note(19), Bar(0), Note(16, 7), Bar(0), kSystemEnd, kStreamEnd}),
         {"B4 1/4 v1", "C5 1/4 v1", "D5 1/4 v1", "E5 1/4 v1", "B4 1/1 v1"}},
        {"a first bar of its own length, then 4/4",
         Join({kHiddenSixFour, Note(12), Note(13), Note(14), Note(15), Note(16), Note(17), Bar(0), Time(4, 5),
               Note(16, 7), Bar(0), kSystemEnd, kStreamEnd}),
         {"E4 1/4 v1", "F4 1/4 v1", "G4 1/4 v1", "A4 1/4 v1", "B4 1/4 v1", "C5 1/4 v1", "B4 1/1 v1"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MakeStave(c.stave);
        const std::string xml = ExportChecked("no_clef.xml");
        EXPECT_EQ(NoteLines(xml), c.notes);
        EXPECT_EQ(Count(xml, "<divisions>"), 1);
    }
}

TEST_F(ExportFaultsTest, AZeroSizeValueCountsAsOne) {
    MakeStave(Join({Clef(1), Note(16, 7), Bar(0), kSystemEnd, kStreamEnd}));
    ScoreSettings.staveSize = 0;
    const std::string xml = ExportChecked("size.xml");
    EXPECT_NE(xml.find("<millimeters>1</millimeters>"), std::string::npos);
    EXPECT_NE(xml.find("<page-width>84000</page-width>"), std::string::npos);
}

// Each note of the first measure as "step octave voice onset" (the onset in divisions), from the order of
// the notes, backups and forwards.
std::vector<std::string> Onsets(const std::string& xml) {
    const std::string measure = Blocks(xml, "measure").at(0);
    std::vector<std::string> out;
    long time = 0;
    long chordStart = 0;
    for (size_t at = measure.find('<'); at != std::string::npos; at = measure.find('<', at + 1)) {
        for (const char* name : {"note", "backup", "forward"}) {
            const std::string open = std::string("<") + name;
            if (measure.compare(at, open.size(), open) != 0 || std::isalpha(measure[at + open.size()])) {
                continue;
            }
            const std::string close = std::string("</") + name + ">";
            const std::string block = measure.substr(at, measure.find(close, at) - at);
            const long duration = std::stol("0" + Trim(ElementText(block, "duration")));
            if (open == "<backup") {
                time -= duration;
            } else if (open == "<forward") {
                time += duration;
            } else {
                const long start = HasElement(block, "chord") ? chordStart : time;
                out.push_back((HasElement(block, "rest")
                                   ? std::string("rest")
                                   : Trim(ElementText(block, "step")) + Trim(ElementText(block, "octave"))) +
                              " v" + Trim(ElementText(block, "voice")) + " " + std::to_string(start));
                chordStart = start;
                time = start + duration;
            }
        }
    }
    return out;
}

// The upper voice's dotted crotchet runs past the lower voice's second crotchet, and the quaver after it,
// set beside that crotchet, is marked as sounding with it: it starts after the dot, and no rest fills the
// voice (the quaver was written with the crotchet, over the dot, and a rest after it).
TEST_F(ExportFaultsTest, AQuaverBesideTheOtherVoiceComesAfterItsOwnVoicesDot) {
    const auto Heads = [](std::vector<int> positions, int value, int voice) {
        ChordSpec c;
        c.positions = std::move(positions);
        c.value = value;
        c.voice = voice;
        return c;
    };
    ChordSpec lowerHalf = Heads({14}, 6, 1);
    lowerHalf.aligned = true;
    ChordSpec dotted = Heads({18}, 5, 0);
    dotted.dots = 1;
    ChordSpec lowerBeside = Heads({15}, 5, 1);
    lowerBeside.aligned = true;
    ChordSpec quaver = Heads({17}, 4, 0);
    quaver.aligned = true;
    MakeStave(Join({Clef(1), Time(4, 5), Note(18, 6, 0), Chord(lowerHalf), Chord(dotted), Chord(lowerBeside),
                    Note(15, 5, 1), Chord(quaver), Bar(0), kSystemEnd, kStreamEnd}));
    const std::string xml = ExportChecked("dotted-beside.xml");
    EXPECT_EQ(ElementText(xml, "divisions"), "2");
    EXPECT_EQ(Onsets(xml),
              (std::vector<std::string>{"D5 v1 0", "G4 v2 0", "D5 v1 4", "A4 v2 4", "A4 v2 6", "C5 v1 7"}))
        << xml;
}

TEST_F(ExportFaultsTest, BadInputEndsTheExportAndKeepsTheOldFile) {
    struct Case {
        const char* what;
        std::vector<StaveSpec> staves;
    };
    const std::vector<Case> cases = {
        {"no end code", {StaveSpec{Join({Clef(1), Note(16, 7), Bar(0), kSystemEnd})}}},
        {"an item past the used length", {StaveSpec{Join({Clef(1), Bytes{0x1C, 0x14, 0, 0, 0}})}}},
        {"a clef code above 10", {StaveSpec{Join({Clef(11), Note(16, 7), Bar(0), kSystemEnd, kStreamEnd})}}},
        {"staves out of step",
         {StaveSpec{Join({Clef(1), Note(16, 7), Bar(0), kSystemEnd, kStreamEnd})},
          StaveSpec{Join({Clef(1), Note(16, 7), Bar(0), kSystemEnd, Note(16, 7), kSystemEnd, kStreamEnd})}}},
        {"no staves", {}},
    };
    const std::string path = TempPath("kept.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetScoreState();
        MakeScore(c.staves);
        WriteFile(path, "earlier");
        Headless().ClearLog();
        EXPECT_FALSE(ExportMusicXml(U16(path).c_str()));
        EXPECT_TRUE(Reported("ER_exportmxml"));
        std::ifstream in(path);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
                  "earlier");
        std::filesystem::remove(path);
        EXPECT_FALSE(ExportMusicXml(U16(path).c_str()));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(ExportFaultsTest, DamagedStreamsNeverCrash) {
    const std::string good = [] {
        const Bytes items = Join({Clef(1),
                                  Key(2),
                                  Time(3, 5),
                                  TieMark(),
                                  Note(16),
                                  Note(16),
                                  Tuplet(3, 15, 32),
                                  Note(14, 4),
                                  Note(14, 4),
                                  Note(14, 4),
                                  Bar(0),
                                  Slur(64),
                                  Note(18, 6),
                                  RelativeText(kTextLyric, u"la"),
                                  ChordSymbol(3, 18, 3),
                                  RestItem(5),
                                  Bar(3),
                                  Ending(1, 1),
                                  MultiRest(2),
                                  Bar(0),
                                  kSystemEnd,
                                  kStreamEnd});
        return std::string(items.begin(), items.end());
    }();
    const std::vector<std::string> copies = page_store_test::MutatedCopies(good, 1234, 80);
    int exported = 0;
    for (const std::string& copy : copies) {
        ResetScoreState();
        MakeStave(Bytes(copy.begin(), copy.end()));
        std::string xml;
        exported += ExportMusicXmlToString(&xml) ? 1 : 0;
    }
    // Some copies still export, the others are refused; none reads past its stream.
    EXPECT_GT(copies.size(), 0u);
    EXPECT_LE(exported, static_cast<int>(copies.size()));
}

}  // namespace
}  // namespace output_test

namespace output_test {
namespace {

class ExportDocumentTest : public OutputTest {};

TEST_F(ExportDocumentTest, TheExportedFileBecomesTheDocumentOnlyOnSuccess) {
    MakeStave(Join({Clef(1), Note(16, 7), Bar(0), kSystemEnd, kStreamEnd}));
    u16copy_bounded(ScoreDocumentServices.documentPath, kPathCapacity, u"/before.opt");
    // A folder that does not exist: the file cannot be made and nothing changes.
    EXPECT_FALSE(ExportMusicXml(U16(TempPath("missing/out.xml")).c_str()));
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentPath), u"/before.opt");
    // A device that takes no more: the score is whole, the file is what failed, and says so; the device
    // stays a device.
    if (std::filesystem::is_character_file("/dev/full")) {
        Headless().ClearLog();
        EXPECT_FALSE(ExportMusicXml(u"/dev/full"));
        EXPECT_TRUE(Reported("ER_nobytesstored"));
        EXPECT_FALSE(Reported("ER_exportmxml"));
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
        EXPECT_EQ(std::u16string(ScoreDocumentServices.documentPath), u"/before.opt");
    }
    const std::string path = TempPath("song.xml");
    ASSERT_TRUE(ExportMusicXml(U16(path).c_str()));
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentPath), U16(path));
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentName), u"song");
    uint32_t type = 0;
    uint32_t creator = 0;
    if (File_GetType(U16(path).c_str(), &type, &creator)) {
        EXPECT_EQ(type, FourCharCode("MXML"));
    }
}

}  // namespace
}  // namespace output_test

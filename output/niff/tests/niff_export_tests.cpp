// The NIFF export from end to end: scores built in the model are exported and the chunks the writer put
// into them are checked in order; the Python walker and `file` read every file of the table.
#include <cctype>
#include <filesystem>
#include <functional>

#include "foundation/files/paths.h"
#include "foundation/text/text_conversion.h"
#include "output/musicxml/text_item_fields.h"
#include "output/niff/niff_storage.h"
#include "output/niff/tests/niff_test_support.h"

namespace niff_test {
namespace {

// A text item that gives the system or staff its place on the page.
Bytes Place(int x, int y) {
    // Both coordinates are stored low byte first in the score stream, x before y. The exported
    // headers hold them high byte first, so 900 comes back as 0x03, 0x84.
    return score_document_test::TextItem(kTextPositionedMark, Join({Le16(x), Le16(y)}));
}

// Builds the plain chord that the cases then alter field by field. The default value 5 is a
// quarter, so one such chord fills a bar of Time(1, 5); value 4 is an eighth.
ChordSpec ChordOf(std::vector<int> positions, int value = 5) {
    ChordSpec c;
    c.positions = std::move(positions);
    c.value = value;
    return c;
}

// Reads two bytes of a chunk's fixed part as a signed number, high byte first, as a RIFX file
// stores them.
int16_t Short(const Bytes& b, size_t at = 0) {
    return Be16(b, at);
}

std::vector<const NiffItem*> Chunks(const NiffListing& f, const std::string& id) {
    return f.All(id);
}

// One row of the table: the score to build and what its exported file must hold.
// WriterCasesAndTheOutsideReaders builds, exports and checks the rows one after the other.
struct WriterCase {
    // Also the source of the exported file's name, so two rows must not share it, not even after
    // the punctuation has been replaced.
    const char* name;
    std::vector<StaveSpec> staves;
    // Runs on the listing of the exported file. An ASSERT_ macro in it returns from this function
    // alone, so the rows that follow still run.
    std::function<void(const NiffListing&)> check;
    // Stands last with a default so that a row can leave it out; the page text stream then holds
    // nothing but its end code.
    Bytes pageTexts = kStreamEnd;
};

std::vector<WriterCase> WriterCases() {
    std::vector<WriterCase> cases;
    // The same signature stands twice in front of the first note, and a single chunk may come of
    // it.
    cases.push_back({"one time signature a bar",
                     {StaveSpec{Join({Clef(1), Time(2, 5), Time(2, 5), Note(16), Note(16), Bar(0), kSystemEnd,
                                      kStreamEnd})}},
                     [](const NiffListing& f) { EXPECT_EQ(f.Count("time"), 1); }});
    cases.push_back({"articulations after the stem, before the heads",
                     {StaveSpec{Join({Clef(1), Time(1, 5),
                                      [] {
                                          ChordSpec c = ChordOf({16});
                                          // The strong accent (bit 0) and the staccato (bit 3).
                                          c.markByte3 = 0x02;
                                          c.markByte2 = 5;
                                          return Chord(c);
                                      }(),
                                      Bar(0), kSystemEnd, kStreamEnd})}},
                     [](const NiffListing& f) {
                         // The order in the file matters as well as the number: both articulations
                         // belong between the stem and the head they act on.
                         EXPECT_NE(f.Sequence().find("stem artc artc note"), std::string::npos)
                             << f.Sequence();
                         const auto artc = Chunks(f, "artc");
                         ASSERT_EQ(artc.size(), 2u);
                         EXPECT_EQ(Short(artc[0]->fixed), 1);
                         EXPECT_EQ(Short(artc[1]->fixed), 4);
                     }});
    cases.push_back({"accidental pairs",
                     {StaveSpec{Join({Clef(1), Time(3, 5),
                                      [] {
                                          ChordSpec c = ChordOf({16});
                                          c.accidentals = {6};
                                          return Chord(c);
                                      }(),
                                      [] {
                                          ChordSpec c = ChordOf({16});
                                          c.accidentals = {7};
                                          return Chord(c);
                                      }(),
                                      [] {
                                          ChordSpec c = ChordOf({16});
                                          c.accidentals = {2};
                                          return Chord(c);
                                      }(),
                                      Bar(0), kSystemEnd, kStreamEnd})}},
                     [](const NiffListing& f) {
                         std::vector<int> shapes;
                         for (const NiffItem* a : Chunks(f, "acdl")) {
                             shapes.push_back(a->fixed.at(0));
                         }
                         // Three notes give five chunks, since one accidental code can stand for
                         // two signs: 6 becomes 3 and 4, 7 becomes 3 and 2, and 2 becomes the
                         // single 4.
                         EXPECT_EQ(shapes, (std::vector<int>{3, 4, 3, 2, 4}));
                     }});
    // The position packs two numbers: 2 * 32 + 5 = 69 has 5 in its low five bits and 2 above them.
    // The chunk holds 5 first, and the 2 comes out as 4 on this stave of six.
    cases.push_back({"tablature number",
                     {StaveSpec{Join({Clef(8), Time(1, 5), Note(2 * 32 + 5), Bar(0), kSystemEnd, kStreamEnd}),
                                u"Guitar", 6, true}},
                     [](const NiffListing& f) {
                         const auto gttb = Chunks(f, "gttb");
                         ASSERT_EQ(gttb.size(), 1u);
                         EXPECT_EQ(gttb[0]->fixed, (Bytes{5, 4}));
                         // A tablature number must not pass through the code that writes
                         // accidentals for ordinary heads.
                         EXPECT_EQ(f.Count("acdl"), 0);
                         const auto sthd = Chunks(f, "sthd");
                         ASSERT_EQ(sthd.size(), 1u);
                         EXPECT_TRUE(sthd[0]->HasTag(0x10));
                         // The 6 handed to StaveSpec comes back in the staff header.
                         EXPECT_EQ(sthd[0]->TagData(0x1D), (Bytes{6}));
                     }});
    cases.push_back({"key signatures",
                     {StaveSpec{Join({Clef(1), Key(-3), Time(1, 5), Note(16), Bar(0), Key(4), Note(16),
                                      Bar(0), kSystemEnd, kStreamEnd})}},
                     [](const NiffListing& f) {
                         const auto keys = Chunks(f, "keys");
                         ASSERT_EQ(keys.size(), 2u);
                         // The fixed part is unsigned bytes, so -3 is stored as 253 and has to be
                         // cast back before the comparison.
                         EXPECT_EQ(static_cast<int8_t>(keys[0]->fixed.at(0)), -3);
                         EXPECT_EQ(keys[1]->fixed.at(0), 4);
                     }});
    cases.push_back({"end repeat",
                     {StaveSpec{Join({Clef(1), Time(1, 5), Note(16), Bar(3), kSystemEnd, kStreamEnd})}},
                     [](const NiffListing& f) {
                         const std::string s = f.Sequence();
                         // One repeat bar gives a repeat sign and two bar lines, and only then the
                         // time slice of the next measure.
                         EXPECT_NE(s.find("rept barl barl tmsl"), std::string::npos) << s;
                         const auto barl = Chunks(f, "barl");
                         ASSERT_EQ(barl.size(), 2u);
                         EXPECT_EQ(barl[0]->fixed, (Bytes{1, 1, 0, 1}));
                         EXPECT_EQ(barl[1]->fixed, (Bytes{2, 1, 0, 1}));
                         const auto rept = Chunks(f, "rept");
                         EXPECT_EQ(rept[0]->fixed, (Bytes{0, 10, 0}));
                         const auto tmsl = Chunks(f, "tmsl");
                         // The measure that the bar line opens starts a quarter into the score.
                         EXPECT_EQ(tmsl.back()->fixed, (Bytes{1, 0, 1, 0, 4}));
                     }});
    cases.push_back({"triplet",
                     {StaveSpec{Join({Clef(1), Time(1, 5), Tuplet(3, 15, 32), Note(16, 4), Note(16, 4),
                                      Note(16, 4), Bar(0), kSystemEnd, kStreamEnd})}},
                     [](const NiffListing& f) {
                         const auto tupl = Chunks(f, "tupl");
                         ASSERT_EQ(tupl.size(), 3u);
                         // Read as big-endian pairs, the tag says 3/8 in the time of 1/4: three
                         // eighths squeezed into one quarter.
                         EXPECT_EQ(tupl[0]->TagData(0x2D), (Bytes{0, 3, 0, 8, 0, 1, 0, 4, 1}));
                         EXPECT_EQ(tupl[0]->TagData(0x1C), (Bytes{0, 3}));
                         // Only the first note of the group carries the description; the later
                         // ones just belong to it.
                         EXPECT_FALSE(tupl[1]->HasTag(0x2D));
                         // The triplet fills the 1/4 bar exactly. If its notes were counted as too
                         // short, the writer would pad the bar with a rest.
                         EXPECT_EQ(f.Count("rest"), 0) << f.Sequence();
                     }});
    // Three ties with a chunk at either end make six. The third tie lies in the second bar and has
    // id 2, so the count starts at 0 and goes on across the bar line.
    cases.push_back({"tie ids count through the file",
                     {StaveSpec{Join({Clef(1), Time(4, 5), TieMark(), Note(16), Note(16), TieMark(), Note(18),
                                      Note(18), Bar(0), TieMark(), Note(20), Note(20), Note(14), Note(14),
                                      Bar(0), kSystemEnd, kStreamEnd})}},
                     [](const NiffListing& f) {
                         const auto ties = Chunks(f, "tie ");
                         ASSERT_EQ(ties.size(), 6u) << f.Sequence();
                         EXPECT_EQ(ties[0]->TagData(0x2C), (Bytes{2}));
                         // The first chunk of a tie tells how many chunks belong to it, here 2.
                         // The closing chunk leaves that out and is matched by its id.
                         EXPECT_EQ(ties[0]->TagData(0x1C), (Bytes{0, 2}));
                         EXPECT_FALSE(ties[1]->HasTag(0x1C));
                         EXPECT_EQ(ties[4]->TagData(0x12), (Bytes{0, 2}));
                         EXPECT_EQ(ties[5]->TagData(0x12), (Bytes{0, 2}));
                     }});
    cases.push_back({"slur and hairpin nodes",
                     {StaveSpec{Join({Clef(1), Time(4, 5), Slur(64), Hairpin(kTextCrescendo), Note(16),
                                      Note(18), Note(20), Note(21), Bar(0), kSystemEnd, kStreamEnd})}},
                     [](const NiffListing& f) {
                         const auto slurs = Chunks(f, "slur");
                         ASSERT_EQ(slurs.size(), 2u) << f.Sequence();
                         EXPECT_EQ(slurs[0]->TagData(0x2C), (Bytes{1}));
                         EXPECT_EQ(slurs[0]->TagData(0x1C), (Bytes{0, 2}));
                         // The two ends of the slur find each other by this shared id, as only the
                         // first end has the direction and the count.
                         EXPECT_EQ(slurs[1]->TagData(0x12), slurs[0]->TagData(0x12));
                         EXPECT_FALSE(slurs[1]->HasTag(0x2C));
                         // The hairpin spans a whole note: from the first quarter to the fourth.
                         const auto hairpins = Chunks(f, "hrpn");
                         ASSERT_EQ(hairpins.size(), 2u) << f.Sequence();
                         EXPECT_EQ(hairpins[0]->fixed, (Bytes{2}));
                         const std::string s = f.Sequence({"tmsl"});
                         // Equal positions mean that slur and hairpin both start at the first
                         // stem, the slur ahead of the hairpin and both ahead of the head.
                         EXPECT_EQ(s.find("stem slur hrpn note"), s.find("stem"));
                         // The first stem cannot match here, because a slur stands between it and
                         // the hairpin. A match is therefore a later stem, the one where the
                         // hairpin ends.
                         EXPECT_NE(s.rfind("stem hrpn note"), std::string::npos) << s;
                     }});
    // Four eighths under one beam: the first has beam code 2, which opens the group, and the
    // others have 1, which joins them to it.
    cases.push_back({"beam parts",
                     {StaveSpec{Join({Clef(1), Time(2, 5),
                                      [] {
                                          ChordSpec c = ChordOf({16}, 4);
                                          c.beam = 2;
                                          return Chord(c);
                                      }(),
                                      [] {
                                          ChordSpec c = ChordOf({17}, 4);
                                          c.beam = 1;
                                          return Chord(c);
                                      }(),
                                      [] {
                                          ChordSpec c = ChordOf({18}, 4);
                                          c.beam = 1;
                                          return Chord(c);
                                      }(),
                                      [] {
                                          ChordSpec c = ChordOf({19}, 4);
                                          c.beam = 1;
                                          return Chord(c);
                                      }(),
                                      Bar(0), kSystemEnd, kStreamEnd})}},
                     [](const NiffListing& f) {
                         std::vector<Bytes> parts;
                         for (const NiffItem* b : Chunks(f, "beam")) {
                             parts.push_back(b->fixed);
                         }
                         // Each pair counts the notes of the group before and after this one. The
                         // second of four has one before and two after, so {1, 2}, and each pair
                         // adds up to 3.
                         EXPECT_EQ(parts, (std::vector<Bytes>{{0, 3}, {1, 2}, {2, 1}, {3, 0}}));
                     }});
    // The comparison is case-sensitive. "mf" is found in the list and becomes a dynamic chunk with
    // a number, while "Mf" is not and is kept word for word as a text.
    cases.push_back(
        {"dynamics by their exact text",
         {StaveSpec{Join({Clef(1), Time(2, 5), Note(16), RelativeText(kTextDynamic, u"mf", 0x82, 10),
                          Note(16), RelativeText(kTextDynamic, u"Mf"), Bar(0), kSystemEnd, kStreamEnd})}},
         [](const NiffListing& f) {
             const auto dynm = Chunks(f, "dynm");
             ASSERT_EQ(dynm.size(), 1u);
             EXPECT_EQ(dynm[0]->fixed, (Bytes{6}));
             // The anchor is the time slice, so the offsets in tag 0x01 are measured from there
             // and not from the note written last.
             EXPECT_EQ(dynm[0]->TagData(0x03), (Bytes{'t', 'm', 's', 'l'}));
             // 10 to the left, 50 up: y points down in NIFF.
             EXPECT_EQ(dynm[0]->TagData(0x01), (Bytes{0xFF, 0xF6, 0xFF, 0xCE}));
             const auto text = Chunks(f, "text");
             ASSERT_EQ(text.size(), 1u);
             // A text chunk holds no characters. Its first four bytes are an offset into the
             // string table, which StringAt follows.
             EXPECT_EQ(f.StringAt(static_cast<int32_t>(Be32(text[0]->fixed, 0))), "Mf");
         }});
    // One item of the stream gives two chunks, the name as a string and the grid.
    cases.push_back(
        {"chord symbol with its grid",
         {StaveSpec{Join({Clef(1), Time(1, 5),
                          score_document_test::TextItem(kTextChordSymbol, {0, 0, 0x03, 0, 0, 0, 0}), Note(16),
                          Bar(0), kSystemEnd, kStreamEnd})}},
         [](const NiffListing& f) {
             const auto chrd = Chunks(f, "chrd");
             ASSERT_EQ(chrd.size(), 1u);
             EXPECT_EQ(f.StringAt(static_cast<int32_t>(Be32(chrd[0]->fixed, 0))), "C");
             const auto gtgr = Chunks(f, "gtgr");
             ASSERT_EQ(gtgr.size(), 1u);
             EXPECT_EQ(gtgr[0]->fixed.at(0), 6);
             EXPECT_EQ(gtgr[0]->fixed.at(1), 6);
             EXPECT_TRUE(gtgr[0]->tags.empty());
         }});
    cases.push_back({"lyrics wait for the bar line",
                     {StaveSpec{Join({Clef(1), Time(2, 5), Note(16), RelativeText(kTextLyric, u"la"), Bar(0),
                                      kSystemEnd, kStreamEnd})}},
                     [](const NiffListing& f) {
                         const std::string s = f.Sequence({"tmsl"});
                         // The lyric is written when the bar closes, yet ahead of the rest that
                         // fills the missing quarter, so it stays next to its note.
                         EXPECT_NE(s.find("note lyrc rest barl"), std::string::npos) << s;
                     }});
    cases.push_back({"grace and cue sizes",
                     {StaveSpec{Join({Clef(1), Time(1, 5),
                                      [] {
                                          ChordSpec c = ChordOf({16}, 4);
                                          c.small = true;
                                          c.grace = true;
                                          return Chord(c);
                                      }(),
                                      [] {
                                          ChordSpec c = ChordOf({16}, 5);
                                          c.small = true;
                                          return Chord(c);
                                      }(),
                                      Bar(0), kSystemEnd, kStreamEnd})}},
                     [](const NiffListing& f) {
                         const auto stems = Chunks(f, "stem");
                         const auto notes = Chunks(f, "note");
                         ASSERT_EQ(stems.size(), 2u);
                         ASSERT_EQ(notes.size(), 2u);
                         // Two big-endian numbers, 0 and 1: the grace note lasts 0/1 of a whole
                         // note. The stem and the head must both say so.
                         EXPECT_EQ(stems[0]->TagData(0x0E), (Bytes{0, 0, 0, 1}));
                         EXPECT_EQ(notes[0]->TagData(0x0E), (Bytes{0, 0, 0, 1}));
                         // The second chord is small without being a grace note. It gets the size
                         // tag and keeps its time, so it must not have tag 0x0E.
                         EXPECT_TRUE(stems[1]->HasTag(0x26));
                         EXPECT_TRUE(notes[1]->HasTag(0x26));
                         EXPECT_FALSE(notes[1]->HasTag(0x0E));
                     }});
    cases.push_back({"a bar short of a note is padded",
                     {StaveSpec{Join({Clef(1), Time(3, 5), Note(16), Bar(0), kSystemEnd, kStreamEnd})}},
                     [](const NiffListing& f) {
                         const auto rests = Chunks(f, "rest");
                         ASSERT_EQ(rests.size(), 2u);
                         // Of three quarters one is filled. The missing two are written as two
                         // rests of 1/4 each and not joined into a half rest; the last four bytes
                         // are the duration, 1 over 4.
                         EXPECT_EQ(rests[0]->fixed, (Bytes{4, 0, 0, 1, 0, 4}));
                     }});
    // The number over the rest is made by the writer and has no item of its own in the stream,
    // hence no placement to pass on as a tag.
    cases.push_back({"a multi-bar rest's count is a text without tags",
                     {StaveSpec{Join({Clef(1), Time(4, 5), MultiRest(12), Bar(0), kSystemEnd, kStreamEnd})}},
                     [](const NiffListing& f) {
                         const auto text = Chunks(f, "text");
                         ASSERT_EQ(text.size(), 1u);
                         EXPECT_EQ(f.StringAt(static_cast<int32_t>(Be32(text[0]->fixed, 0))), "12");
                         EXPECT_TRUE(text[0]->tags.empty());
                     }});
    cases.push_back(
        {"dynamics in the list need no string",
         {StaveSpec{Join({Clef(1), Time(2, 5), Note(16), RelativeText(kTextDynamic, u"cresc"), Note(16),
                          RelativeText(kTextDynamic, u"diminuendo"), Bar(0), kSystemEnd, kStreamEnd})}},
         [](const NiffListing& f) {
             const auto dynm = Chunks(f, "dynm");
             ASSERT_EQ(dynm.size(), 2u);
             EXPECT_EQ(dynm[0]->fixed, (Bytes{16}));
             EXPECT_EQ(dynm[1]->fixed, (Bytes{19}));
             // The stave's name and its standard form only.
             const auto stbl = Chunks(f, "stbl");
             ASSERT_EQ(stbl.size(), 1u);
             // Each string in the table ends with a zero byte, so counting the zeros counts the
             // strings. A dynamic that had also been stored as a string would raise the count
             // above 2.
             EXPECT_EQ(std::count(stbl[0]->fixed.begin(), stbl[0]->fixed.end(), 0), 2);
         }});
    // The first system is empty in both staves and disappears. If one stave had music there, the
    // system would stay and the other would get rests, as AStaveEmptyInASystemGetsWholeBarRests
    // shows.
    cases.push_back(
        {"a system without content is left out",
         {StaveSpec{Join({kSystemEnd, Clef(1), Time(1, 5), Note(16), Bar(0), kSystemEnd, kStreamEnd})},
          StaveSpec{Join({kSystemEnd, Clef(1), Time(1, 5), Note(16), Bar(0), kSystemEnd, kStreamEnd}),
                    u"Viola"}},
         [](const NiffListing& f) {
             EXPECT_EQ(f.Count("page"), 1);
             EXPECT_EQ(f.Count("syst"), 1);
             EXPECT_EQ(f.Count("staf"), 2);
         }});
    cases.push_back({"page texts in the first staff",
                     {StaveSpec{Join({Clef(1), Time(1, 5), Note(16), Bar(0), kSystemEnd, kStreamEnd})}},
                     [](const NiffListing& f) {
                         const auto text = Chunks(f, "text");
                         ASSERT_EQ(text.size(), 1u);
                         EXPECT_EQ(f.StringAt(static_cast<int32_t>(Be32(text[0]->fixed, 0))), "Title");
                         EXPECT_EQ(text[0]->TagData(0x03), (Bytes{'p', 'g', 'h', 'd'}));
                         // The page text was placed at 100, 50 and comes out doubled, as 200 and
                         // 100, measured from the page header named in tag 0x03.
                         EXPECT_EQ(text[0]->TagData(0x01), (Bytes{0, 200, 0, 100}));
                         // NIFF music hangs below the staff, and so do the page's own texts here:
                         // right after the first staff header, before any music.
                         EXPECT_EQ(f.Sequence().find("[staf] sthd text"), f.Sequence().find("[staf]"));
                     },
                     Join({PageText(kTextTitle, u"Title", 100, 50), kStreamEnd})});
    return cases;
}

class NiffExportTest : public NiffTest {};

TEST_F(NiffExportTest, WriterCasesAndTheOutsideReaders) {
    for (const WriterCase& c : WriterCases()) {
        SCOPED_TRACE(c.name);
        MakeScore(c.staves, c.pageTexts);
        std::string name = c.name;
        for (char& ch : name) {
            // Letters and digits stay and everything else becomes a dash, so "stem, before" ends
            // up as "stem--before". The cast matters because isalnum is undefined for negative
            // char values.
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
        }
        c.check(Export(name));
    }
    // The outside programs run once, after the loop, over all the files that the rows have left
    // behind.
    ExpectOutsideReadersAgree(written_);
}

TEST_F(NiffExportTest, OneStaveOfTwoSystems) {
    MakeStave(Join({Place(100, 200), Clef(1), Time(1, 5), Note(16), Bar(0), kSystemEnd, Place(100, 900),
                    Note(18), Bar(0), kSystemEnd, kStreamEnd}));
    const NiffListing f = Export();
    // The ids passed to Sequence are left out of its string, so this compares only the skeleton:
    // setup, then data, page, systems and staves in their nesting order.
    EXPECT_EQ(f.Sequence({"tmsl", "clef", "time", "stem", "note", "barl"}),
              "RIFX [setp] clt  nnfo [prts] part stbl [data] [page] pghd [syst] syhd [staf] sthd [syst] syhd "
              "[staf] sthd");
    const auto syhd = f.All("syhd");
    EXPECT_EQ(syhd[0]->TagData(0x01), (Bytes{0, 100, 0, 200}));
    EXPECT_EQ(syhd[1]->TagData(0x01), (Bytes{0, 100, 0x03, 0x84}));
    // A staff stands at its offset from its system.
    const auto sthd = f.All("sthd");
    EXPECT_EQ(sthd[1]->TagData(0x01), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(sthd[0]->TagData(0x20), (Bytes{0, 0}));
    const auto pghd = f.All("pghd");
    ASSERT_EQ(pghd.size(), 1u);
    // 0x0834 is 2100 and 0x0B9A is 2970, which matches an A4 page of 210 by 297 mm in tenths of a
    // millimetre.
    EXPECT_EQ(pghd[0]->TagData(0x30), (Bytes{0x08, 0x34}));
    EXPECT_EQ(pghd[0]->TagData(0x11), (Bytes{0x0B, 0x9A}));
    const auto nnfo = f.All("nnfo");
    EXPECT_EQ(nnfo[0]->fixed, (Bytes{'6', 'b', 0, 0, 0, 0, 0, 0, 2, 1, 0, 100, 0xFF, 0xFF}));
    // The document now is the NIFF file, with its type.
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentPath), U16(lastPath_));
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentName), u"score");
    uint32_t type = 0;
    uint32_t creator = 0;
    // The type is compared only where it can be read back, so a file system that cannot keep it
    // does not fail the test.
    if (File_GetType(U16(lastPath_).c_str(), &type, &creator)) {
        EXPECT_EQ(type, FourCharCode("NIFF"));
    }
}

// The lyric of the first stave comes after the last bar line of its system. No further bar line
// will release it, so the end of the staff has to, or it would be lost or slip onto the next page.
// Both staves and the page texts carry a page end, which keeps the three streams in step.
TEST_F(NiffExportTest, PagesAndTheLyricsAtTheEndOfAStaff) {
    MakeScore({StaveSpec{Join({Clef(1), Time(1, 5), Note(16), Bar(0), RelativeText(kTextLyric, u"end"),
                               kSystemEnd, kPageEnd, Note(18), Bar(0), kSystemEnd, kStreamEnd})},
               StaveSpec{Join({Clef(1), Time(1, 5), Note(16), Bar(0), kSystemEnd, kPageEnd, Note(18), Bar(0),
                               kSystemEnd, kStreamEnd}),
                         u"Bass"}},
              Join({PageText(kTextTitle, u"One"), kPageEnd, PageText(kTextPageNumber, u"2"), kStreamEnd}));
    const NiffListing f = Export();
    EXPECT_EQ(f.Count("page"), 2);
    EXPECT_EQ(f.Count("syst"), 2);
    const std::string s = f.Sequence({"tmsl", "clef", "time", "stem", "note", "barl", "syhd", "pghd"});
    EXPECT_EQ(
        s.substr(s.find("[data]")),
        "[data] [page] [syst] [staf] sthd text lyrc [staf] sthd [page] [syst] [staf] sthd text [staf] sthd")
        << s;
    const auto texts = f.All("text");
    ASSERT_EQ(texts.size(), 2u);
    // The second page's text comes from behind the page end in the text stream and lands in the
    // first staff of that page.
    EXPECT_EQ(f.StringAt(static_cast<int32_t>(Be32(texts[1]->fixed, 0))), "2");
    ExpectOutsideReadersAgree(written_);
}

TEST_F(NiffExportTest, APageWithoutMusicKeepsOnlyItsHeader) {
    MakeStave(Join({kSystemEnd, kPageEnd, Clef(1), Time(1, 5), Note(16), Bar(0), kSystemEnd, kStreamEnd}), 5);
    // Stream 0 holds the page texts and is replaced after the score was built, so the pages have
    // to be indexed again before the export.
    score_document_test::SetStream(
        0, Join({PageText(kTextTitle, u"Cover"), kPageEnd, PageText(kTextTitle, u"Music"), kStreamEnd}));
    ASSERT_TRUE(ScorePages_Index());
    const NiffListing f = Export();
    EXPECT_EQ(
        f.Sequence({"tmsl", "clef", "time", "stem", "note", "barl", "syhd", "sthd"})
            .substr(
                f.Sequence({"tmsl", "clef", "time", "stem", "note", "barl", "syhd", "sthd"}).find("[data]")),
        "[data] [page] pghd [page] pghd [syst] [staf] text");
    // Page texts are written into a staff. The first page has none, so "Cover" has nowhere to go
    // and only "Music" is left.
    const auto text = f.All("text");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(f.StringAt(static_cast<int32_t>(Be32(text[0]->fixed, 0))), "Music");
}

TEST_F(NiffExportTest, AStaveEmptyInASystemGetsWholeBarRests) {
    MakeScore({StaveSpec{Join({Clef(1), Time(2, 5), Note(16), Note(16), Bar(0), Note(16), Note(16), Bar(0),
                               Note(16), Note(16), Bar(0), kSystemEnd, kStreamEnd})},
               StaveSpec{Join({kSystemEnd, kStreamEnd}), u"Violin"}});
    // The second stave is drawn small: two thirds of the height.
    ScoreSettings.staveSize = 30;
    ScoreSettings.secondSize = 1500;
    // The index counts staves from 1, so 2 is the violin stave.
    ScoreSettings.smallStave[2] = 1;
    const NiffListing f = Export();
    const std::string s = f.Sequence({"tmsl"});
    const size_t second = s.rfind("[staf]");
    ASSERT_NE(second, std::string::npos);
    // The other stave has three bars, and the empty one must show the same three bar lines with
    // one rest in front of each.
    EXPECT_EQ(s.substr(second), "[staf] sthd rest barl rest barl rest barl") << s;
    // The first stave fills its bars with two quarters each, so all the rests found belong to the
    // second. Their duration is 2/4 in lowest terms, 1 over 2.
    for (const NiffItem* rest : f.All("rest")) {
        // Shape 2, the whole 2/4 bar.
        EXPECT_EQ(rest->fixed, (Bytes{2, 0, 0, 1, 0, 2}));
    }
    EXPECT_EQ(f.Count("part"), 2);
    const auto sthd = f.All("sthd");
    EXPECT_EQ(sthd[1]->TagData(0x20), (Bytes{0, 1}));
    EXPECT_EQ(sthd[0]->TagData(0x11), (Bytes{0, 30}));
    // Two thirds of the stave size 30 are 20. The width in the next line is the secondSize set
    // above, since 0x05DC is 1500.
    EXPECT_EQ(sthd[1]->TagData(0x11), (Bytes{0, 20}));
    EXPECT_EQ(sthd[1]->TagData(0x30), (Bytes{0x05, 0xDC}));
}

TEST_F(NiffExportTest, PartNamesPointAtTheirOwnStrings) {
    // The name has an accented letter and a character that takes two UTF-16 units, so its length
    // in the score and its length in bytes after conversion can differ. Offsets counted before the
    // conversion would make every later string start in the wrong place.
    const std::u16string first = u"Cl\u00e9 \U0001D11E";
    const std::u16string second = u"Oboe";
    MakeScore({StaveSpec{Join({Clef(1), Time(1, 5), Note(16), Bar(0), kSystemEnd, kStreamEnd}), first},
               StaveSpec{Join({Clef(1), Time(1, 5), Note(16), RelativeText(kTextMisc, u"after"), Bar(0),
                               kSystemEnd, kStreamEnd}),
                         second}});
    const NiffListing f = Export();
    const auto parts = f.All("part");
    ASSERT_EQ(parts.size(), 2u);
    std::string expected;
    // The expected bytes come from the same conversion that the system encoding calls for, so the
    // test does not assume one encoding.
    ASSERT_TRUE(ToSystemTextCopy(first.c_str(), &expected));
    EXPECT_EQ(f.StringAt(static_cast<int32_t>(Be32(parts[0]->fixed, 2))), expected);
    EXPECT_EQ(f.StringAt(static_cast<int32_t>(Be32(parts[1]->fixed, 2))), "Oboe");
    EXPECT_EQ(Short(parts[1]->fixed, 0), 1);
    EXPECT_EQ(parts[1]->fixed.at(10), 1);
    // A name that matches no instrument transposes nothing.
    EXPECT_EQ(parts[1]->fixed.at(13), 0);
    // The texts after the names point at their own strings too.
    const auto text = f.All("text");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(f.StringAt(static_cast<int32_t>(Be32(text[0]->fixed, 0))), "after");
    ExpectOutsideReadersAgree(written_);
}

// Three broken scores must each fail the export as a whole: a stream without its end code, an item
// cut off in the middle, and a second stave with one system more than the first.
TEST_F(NiffExportTest, BadInputEndsTheExportAndKeepsTheOldFile) {
    struct Case {
        const char* what;
        std::vector<StaveSpec> staves;
    };
    const std::vector<Case> cases = {
        {"no end code", {StaveSpec{Join({Clef(1), Note(16, 7), Bar(0), kSystemEnd})}}},
        {"an item past the used length", {StaveSpec{Join({Clef(1), Bytes{0x1C, 0x14, 0, 0, 0}})}}},
        {"staves out of step",
         {StaveSpec{Join({Clef(1), Note(16, 7), Bar(0), kSystemEnd, kStreamEnd})},
          StaveSpec{Join({Clef(1), Note(16, 7), Bar(0), kSystemEnd, Note(16, 7), kSystemEnd, kStreamEnd})}}},
    };
    const std::string path = TempPath("old.nif");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before has left, so that each failure comes from its own score.
        ResetScoreState();
        MakeScore(c.staves);
        WriteFile(path, "old contents");
        EXPECT_FALSE(ExportNiff(U16(path).c_str()));
        EXPECT_STREQ(LastNiffExportError(), kErrExportNiff);
        // The export works on a temporary file, so a failure must leave the earlier file byte for
        // byte as it was. The loop below makes sure that the temporary file is gone too.
        EXPECT_EQ(ReadBytes(path), (Bytes{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
        for (const auto& entry : std::filesystem::directory_iterator(Home())) {
            EXPECT_EQ(entry.path().string().find("tmp-export"), std::string::npos) << entry.path();
        }
        // The storage library keeps a current storage. A failed export has to let go of it as
        // well, or the next one would start with a storage left over from this one.
        EXPECT_EQ(NIFFIOStorageGetCurrent(), nullptr);
    }
}

TEST_F(NiffExportTest, DamagedStreamsNeverCrash) {
    // One stream with many kinds of items, so that the changed bytes fall on notes, marks, texts
    // and bar lines alike.
    const Bytes good = Join({Clef(1),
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
                             Hairpin(kTextCrescendo),
                             Note(16, 6),
                             RelativeText(kTextDynamic, u"pp"),
                             MultiRest(2),
                             Bar(0),
                             kSystemEnd,
                             kStreamEnd});
    const std::string text(good.begin(), good.end());
    const std::vector<std::string> copies = page_store_test::MutatedCopies(text, 4321, 60);
    const std::string path = TempPath("damaged.nif");
    int exported = 0;
    for (const std::string& copy : copies) {
        ResetScoreState();
        MakeStave(Bytes(copy.begin(), copy.end()));
        // Either outcome is allowed for a changed stream: a finished file, or a failure that
        // leaves no file at all.
        if (ExportNiff(U16(path).c_str())) {
            ++exported;
            // ExportNiff is called directly here, so the file is entered in the list by hand.
            // Moving it away also frees the path: a file left there would make the check in the
            // other branch fail for the next copy.
            written_.push_back(TempPath("damaged-" + std::to_string(exported) + ".nif"));
            std::filesystem::rename(path, written_.back());
        } else {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
    // What was written is still well formed.
    EXPECT_GT(exported, 0);
    ExpectOutsideReadersAgree(written_);
}

TEST_F(NiffExportTest, AFileThatCannotBeCreatedIsReported) {
    MakeStave(Join({Clef(1), Time(1, 5), Note(16), Bar(0), kSystemEnd, kStreamEnd}));
    // A known path is set first, so that it shows whether a failed export leaves the document's
    // path alone. A successful one changes it, as OneStaveOfTwoSystems checks.
    u16copy_bounded(ScoreDocumentServices.documentPath, kPathCapacity, u"/before.opt");
    const std::string path = TempPath("no/such/folder/score.nif");
    EXPECT_FALSE(ExportNiff(U16(path).c_str()));
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentPath), u"/before.opt");
    // A file that cannot be opened has a key of its own, apart from kErrExportNiff, which stands
    // for a score that cannot be written.
    EXPECT_STREQ(LastNiffExportError(), "ER_noopen_");
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace niff_test

// The instrument table: its lines and fields, the lookup of a stave's instrument in word and exact mode,
// percussion entries by line count, the default programmes, standard names from the name lists, and
// damaged table files. The shipped data files are checked against each other too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "documents/page_store/page_buffer.h"
#include "platform/roots/roots.h"
#include "platform/toolbox/headless_toolbox.h"
#include "score/staves/instrument_name_lists.h"
#include "score/staves/instruments.h"
#include "score/staves/short_stave_names.h"

namespace {

namespace fs = std::filesystem;

// A table made for these tests: word starts, longest and first matches, a comment, ignored lines and
// percussion entries for 5 and 1 lines.
constexpr char kTable[] =
    "// comment 99 \"Violin\"\n"
    "1 \"Piano\" :TREBLE&BASS :POLY_MANY\n"
    "0 \"Zero Violin\" :+7\n"
    "x \"Bad Violin\" :+7\r\n"
    "41 \"Violin\" :TREBLE :POLY_SOME, \"Vl\" :TREBLE\r\n"
    "42 \"Viola\" :ALTO\r"
    "69 \"Oboe\" :+1\n"
    "70 \"Oboe\" :+2\n"
    "71 \"Clar\" :+5\n"
    "72 \"Clarinet\" :-2 :TREBLE :POLY_NONE\n"
    "1005 \"Drums\":61:37:65:39\n"
    "1001 \"Drums\":60:40\n";

// Three lists of the same instruments; Piano has no short form in the first.
std::string NameList(std::initializer_list<std::pair<const char*, const char*>> entries) {
    // Lays out a list as name, zero, short form, zero, then the bytes 1 and 7 that close the
    // entry. The zeros are data, so the result must be handled with its size and not as a C
    // string.
    std::string bytes;
    for (const auto& [name, shortForm] : entries) {
        bytes += name;
        bytes.push_back('\0');
        // An instrument without a short form gets no second string rather than an empty one: Piano
        // is followed by one zero and then at once by 1 and 7.
        if (shortForm != nullptr) {
            bytes += shortForm;
            bytes.push_back('\0');
        }
        bytes.push_back('\1');
        bytes.push_back('\7');
    }
    // The list ends with a zero where the next name would begin.
    bytes.push_back('\0');
    return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // Binary mode keeps zeros, bare \r and \r\n as given, which the line-ending and name-list
    // tests depend on. An existing file is replaced, and the stream is closed on return, so a
    // lookup may read the file straight away.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives a test its own resource folder, an alert log and empty caches. The table, the name lists,
// the resource root and MainPageBuffer are global, so leftovers would reach the next test. The
// folder starts empty, and what a test loads decides how Instrument_Lookup matches: by words while
// no name lists are loaded, by standard name once they are.
class InstrumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto toolbox = std::make_unique<HeadlessToolbox>();
        // The plain pointer is taken before the move, because the installed toolbox owns the
        // object afterwards; the tests use it just to read the log.
        toolbox_ = toolbox.get();
        Toolbox_Install(std::move(toolbox));
        // mkdtemp writes the folder's final name over the X's, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tessarelle-instruments-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        Roots_SetResources(root_.string());
        // Tests change single staves here. Five lines without tablature is the common start:
        // percussion names then find entry 1005 and the default programme is 1.
        std::fill(std::begin(MainPageBuffer.staveLineCounts), std::end(MainPageBuffer.staveLineCounts), 5);
        std::fill(std::begin(MainPageBuffer.tablatureFlags), std::end(MainPageBuffer.tablatureFlags), 0);
        Instrument_ResetTable();
        InstrumentNameLists_Free();
    }
    void TearDown() override {
        Instrument_ResetTable();
        InstrumentNameLists_Free();
        Roots_SetResources("");
        // root_ still names the temporary folder after UseShipped has pointed the resources
        // elsewhere, so the shipped files are not touched.
        fs::remove_all(root_);
    }

    // Entries in the lists belong together by position, not by spelling: Bratsche and Viola are
    // both second, so one stands for the other. Keep the order alike when adding names. Two of the
    // three lists are written, and loading is expected to succeed with those.
    void UseFixture() {
        WriteFile(root_ / "GeneralMIDI.txt", kTable);
        WriteFile(root_ / "instrtext", NameList({{"Violin", "Vln."},
                                                 {"Viola", "Vla."},
                                                 {"Double Bass", "D.B."},
                                                 {"Bass", "B."},
                                                 {"Piano", nullptr},
                                                 {"Oboe", "Ob."}}));
        // German, in Windows Latin 1 as the shipped lists are: Flöte stands where the Oboe is.
        WriteFile(root_ / "instrtextD", NameList({{"Violine", "Vl."},
                                                  {"Bratsche", "Br."},
                                                  {"Kontrabass", "Kb."},
                                                  {"Bass", "B."},
                                                  {"Klavier", "Klav."},
                                                  {"Fl\xF6te", "Fl."}}));
        ASSERT_TRUE(InstrumentNameLists_Load());
    }

    static void UseShipped() {
        // The root must change before the table is dropped and the lists are loaded, since both
        // are read from the folder set at that time.
        Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
        Instrument_ResetTable();
        ASSERT_TRUE(InstrumentNameLists_Load());
    }

    HeadlessToolbox* toolbox_ = nullptr;
    fs::path root_;
};

TEST_F(InstrumentsTest, LinesEndAtLfCrLfOrCr) {
    const char text[] = "one\ntwo\r\nthree\rfour";
    // The closing zero is left out of the length, so "four" ends at the end of the text without a
    // line ending. The \r\n after "two" counts once; otherwise an empty line would come before
    // "three".
    const auto length = static_cast<int32_t>(sizeof text - 1);
    char line[kGetLineCapacity];
    int32_t position = 0;
    const char* expected[] = {"one", "two", "three", "four"};
    for (const char* e : expected) {
        ASSERT_TRUE(getLine(length, text, &position, line));
        EXPECT_STREQ(line, e);
    }
    // With the position at the end of the text there is no further line, and that is not worth an
    // alert.
    EXPECT_FALSE(getLine(length, text, &position, line));
    EXPECT_TRUE(toolbox_->Log().empty());

    // A line over 4,095 characters is cut there with an alert; its rest is the next line.
    std::string longText(5000, 'a');
    longText += "\nend";
    position = 0;
    ASSERT_TRUE(getLine(static_cast<int32_t>(longText.size()), longText.data(), &position, line));
    EXPECT_EQ(std::string(line).size(), 4095u);
    ASSERT_EQ(toolbox_->Log().size(), 1u);
    EXPECT_EQ(toolbox_->Log()[0].message, u"getLine() - Could not fit whole line into buffer.");
    ASSERT_TRUE(getLine(static_cast<int32_t>(longText.size()), longText.data(), &position, line));
    // 5,000 characters less the 4,095 already given leave 905, which fit, so the log stays at one
    // alert.
    EXPECT_EQ(std::string(line).size(), 905u);
    ASSERT_TRUE(getLine(static_cast<int32_t>(longText.size()), longText.data(), &position, line));
    EXPECT_STREQ(line, "end");
    EXPECT_EQ(toolbox_->Log().size(), 1u);
}

TEST_F(InstrumentsTest, FieldsOfAnOrdinaryName) {
    struct Case {
        const char* fields;
        int8_t transposition;
        uint8_t polyphony;
        int32_t clefCount;
        uint8_t kinds[4];
        uint8_t variants[4];
    };
    // What the rows pin down: keywords ignore case; a transposition takes two digits, so +123
    // gives 12; a comma ends the fields, so the clef and +5 after "Next" are not read. TREBLE&BASS
    // is one clef of kind 12. An 8 before the clef name gives variant 2, after it 1; a 15 before
    // gives 4, after it 3. Four clefs are kept, so BARITONE, the fifth, is dropped.
    const Case cases[] = {
        {" :-2 :TREBLE :POLY_NONE", -2, 0, 1, {2}, {0}},
        {" :+12 :poly_many :TREBLE&BASS", 12, 2, 1, {12}, {0}},
        {" :+123", 12, 0, 0, {}, {}},
        {" :8TREBLE :TREBLE8 :15BASS :ALTO15", 0, 0, 4, {2, 2, 8, 5}, {2, 1, 4, 3}},
        {" :FRENCHTREBLE :SOPRANO :MEZZOSOPRANO :TENOR :BARITONE", 0, 0, 4, {1, 3, 4, 6}, {0, 0, 0, 0}},
        {" :WHISTLE :BASS", 0, 0, 2, {0, 8}, {0, 0}},
        {" :POLY_SOME, \"Next\" :BASS :+5", 0, 1, 0, {}, {}},
        {"", 0, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        const std::string line = std::string("41 \"Name\"") + c.fields;
        // Parsing starts just behind the closing quote: 41, a space and "Name" with its quotes
        // take nine characters, indexes 0 to 8.
        int32_t position = 9;
        int8_t transposition = 0;
        uint8_t polyphony = 0;
        InstrumentClefList clefs = {};
        Instrument_ParseLine(41, line.c_str(), &position, &transposition, nullptr, &clefs, &polyphony);
        EXPECT_EQ(transposition, c.transposition) << c.fields;
        EXPECT_EQ(polyphony, c.polyphony) << c.fields;
        // This check has to stop the test, because the loop below indexes four-element arrays by
        // the expected count.
        ASSERT_EQ(clefs.count, c.clefCount) << c.fields;
        for (int i = 0; i < c.clefCount; ++i) {
            EXPECT_EQ(clefs.kinds[i], c.kinds[i]) << c.fields << " clef " << i;
            EXPECT_EQ(clefs.variants[i], c.variants[i]) << c.fields << " clef " << i;
        }
    }
}

TEST_F(InstrumentsTest, FieldsOfAPercussionEntry) {
    // Position codes 1 to 31 are written 49 to 79, drum notes n as n + 1; pairs out of range are ignored.
    const char line[] = "1005 \"Kit\":61:37:49:2:79:129:80:40:62:1:63:130:64";
    // Ten characters, 1005 "Kit", come before the first colon. The pair 61:37 then means code 61 -
    // 48 = 13 and note 37 - 1 = 36. Code 80 would be 32, and notes 1 and 130 would be 0 and 129,
    // so those pairs leave no mark. The final 64 has no note to go with it.
    int32_t position = 10;
    uint8_t map[kPercussionMapSize] = {};
    InstrumentClefList clefs = {};
    Instrument_ParseLine(1005, line, &position, nullptr, map, &clefs, nullptr);
    EXPECT_EQ(map[13], 36);
    EXPECT_EQ(map[1], 1);
    EXPECT_EQ(map[31], 128);
    EXPECT_EQ(map[14], 0);
    EXPECT_EQ(map[15], 0);
    // The line names no clef; a percussion entry brings its own.
    ASSERT_EQ(clefs.count, 1);
    EXPECT_EQ(clefs.kinds[0], kClefKindPercussion);
}

TEST_F(InstrumentsTest, WordModeTakesTheLongestNameAtAWordStart) {
    WriteFile(root_ / "GeneralMIDI.txt", kTable);
    int8_t transposition = 99;
    InstrumentClefList clefs = {};
    uint8_t polyphony = 9;
    EXPECT_EQ(Instrument_Lookup(u"Solo Violin", &transposition, -1, nullptr, &clefs, &polyphony), 41);
    EXPECT_EQ(transposition, 0);
    EXPECT_EQ(polyphony, 1);
    ASSERT_EQ(clefs.count, 1);
    EXPECT_EQ(clefs.kinds[0], 2);
    EXPECT_EQ(Instrument_Lookup(u"viola da gamba", nullptr, -1, nullptr, nullptr, nullptr), 42);
    EXPECT_EQ(Instrument_Lookup(u"2nd (Vl)", nullptr, -1, nullptr, nullptr, nullptr), 41);
    // Longest wins wherever it stands; the fields are those of the winner.
    EXPECT_EQ(Instrument_Lookup(u"Clarinet 1", &transposition, -1, nullptr, &clefs, nullptr), 72);
    EXPECT_EQ(transposition, -2);
    EXPECT_EQ(clefs.count, 1);
    // Equally long names: the first in the file.
    EXPECT_EQ(Instrument_Lookup(u"Oboe d'amore", &transposition, -1, nullptr, nullptr, nullptr), 69);
    EXPECT_EQ(transposition, 1);
    // Inside a word, or only in comments and ignored lines: no match.
    EXPECT_EQ(Instrument_Lookup(u"Aviolin", nullptr, -1, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Instrument_Lookup(u"Zero", nullptr, -1, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Instrument_Lookup(u"", nullptr, -1, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Instrument_Lookup(nullptr, nullptr, -1, nullptr, nullptr, nullptr), 1);
}

TEST_F(InstrumentsTest, PercussionEntriesFollowTheStavesLineCount) {
    WriteFile(root_ / "GeneralMIDI.txt", kTable);
    uint8_t map[kPercussionMapSize] = {};
    InstrumentClefList clefs = {};
    EXPECT_EQ(Instrument_Lookup(u"Drums", nullptr, 3, map, &clefs, nullptr), 1005);
    EXPECT_EQ(map[13], 36);
    EXPECT_EQ(map[17], 38);
    EXPECT_EQ(map[10], 60);  // the defaults stay where the entry says nothing
    // The defaults seen here run seven codes to the octave: code 31 is 21 codes above code 10, and
    // 96 is 36 semitones above 60.
    EXPECT_EQ(map[1], 45);
    EXPECT_EQ(map[31], 96);
    EXPECT_EQ(clefs.kinds[0], kClefKindPercussion);
    MainPageBuffer.staveLineCounts[3] = 1;
    EXPECT_EQ(Instrument_Lookup(u"Drums", nullptr, 3, map, nullptr, nullptr), 1001);
    EXPECT_EQ(map[12], 39);
    // The previous call left 36 here. Getting the default 65 back shows that the map is filled
    // afresh on each of these calls and not added to.
    EXPECT_EQ(map[13], 65);
    MainPageBuffer.staveLineCounts[3] = 2;
    // There is no entry for two lines, so the name counts as unknown: the stave's default
    // programme, and a clef list emptied of the earlier percussion clef.
    EXPECT_EQ(Instrument_Lookup(u"Drums", nullptr, 3, map, &clefs, nullptr), 1);
    EXPECT_EQ(clefs.count, 0);
    // Without a stave there is no line count to go by, and the five-line entry is the answer.
    EXPECT_EQ(Instrument_Lookup(u"Drums", nullptr, -1, nullptr, nullptr, nullptr), 1005);
}

TEST_F(InstrumentsTest, DefaultProgramsAndAMissingTable) {
    MainPageBuffer.tablatureFlags[4] = 1;
    MainPageBuffer.staveLineCounts[4] = 4;
    MainPageBuffer.tablatureFlags[5] = 1;
    MainPageBuffer.staveLineCounts[5] = 6;
    // Tablature staves get 33 with four lines and 26 with six. Index -1, an ordinary stave and an
    // index beyond the staves all get 1.
    EXPECT_EQ(Instrument_DefaultProgram(-1), 1);
    EXPECT_EQ(Instrument_DefaultProgram(2), 1);
    EXPECT_EQ(Instrument_DefaultProgram(4), 33);
    EXPECT_EQ(Instrument_DefaultProgram(5), 26);
    EXPECT_EQ(Instrument_DefaultProgram(500), 1);
    // No table: every stave its default, without a message; the file is tried again next time.
    EXPECT_EQ(Instrument_Lookup(u"Violin", nullptr, 4, nullptr, nullptr, nullptr), 33);
    EXPECT_EQ(Instrument_Lookup(u"Violin", nullptr, 5, nullptr, nullptr, nullptr), 26);
    EXPECT_TRUE(toolbox_->Log().empty());
    WriteFile(root_ / "GeneralMIDI.txt", kTable);
    // No Instrument_ResetTable comes before this: a failed read is not remembered, while a table
    // once read stays until it is reset.
    EXPECT_EQ(Instrument_Lookup(u"Violin", nullptr, 5, nullptr, nullptr, nullptr), 41);
}

TEST_F(InstrumentsTest, StandardNamesFromEveryList) {
    UseFixture();
    struct Case {
        const char16_t* name;
        bool found;
        const char16_t* standard;
    };
    // The longest listed name at a word start wins, and its position picks the name in the first
    // list: Kontrabass beats Bass and, being third, gives Double Bass. Contrabass is in neither
    // list and Bass inside it does not count, so the text stays as it was.
    const Case cases[] = {
        {u"2. Bratsche", true, u"Viola"},
        {u"DOUBLE BASS", true, u"Double Bass"},
        {u"Kontrabass und Bass", true, u"Double Bass"},
        {u"Bass 2", true, u"Bass"},
        {u"Fl\u00f6te", true, u"Oboe"},
        {u"Trumpet", false, u"Trumpet"},
        {u"Contrabass", false, u"Contrabass"},
        {u"", false, u""},
    };
    for (const Case& c : cases) {
        char16_t name[64] = {};
        std::char_traits<char16_t>::copy(name, c.name, std::char_traits<char16_t>::length(c.name));
        EXPECT_EQ(Instrument_StandardName(name, 64), c.found);
        EXPECT_EQ(std::u16string(name), c.standard);
    }
    // The standard name is cut to the buffer it replaces.
    char16_t tight[11] = u"Kontrabass";
    EXPECT_TRUE(Instrument_StandardName(tight, 11));
    EXPECT_EQ(std::u16string(tight), u"Double Bas");
}

TEST_F(InstrumentsTest, ExactModeLooksUpTheStandardName) {
    UseFixture();
    WriteFile(root_ / "GeneralMIDI.txt", kTable);
    // Violine becomes Violin, which the table holds; Bratsche becomes Viola.
    EXPECT_EQ(Instrument_Lookup(u"Violine 2", nullptr, -1, nullptr, nullptr, nullptr), 41);
    EXPECT_EQ(Instrument_Lookup(u"Bratsche", nullptr, -1, nullptr, nullptr, nullptr), 42);
    // A standard name the table lacks gets the default programme, not a word match.
    EXPECT_EQ(Instrument_Lookup(u"Double Bass", nullptr, -1, nullptr, nullptr, nullptr), 1);
}

TEST_F(InstrumentsTest, DamagedTablesGiveDefaultsOrPartialAnswers) {
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 random(2024);
    const std::string shipped = [] {
        std::ifstream in(std::string(TESSARELLE_SOURCE_DIR) + "/resources/GeneralMIDI.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    ASSERT_GT(shipped.size(), 1000u);
    const char16_t* names[] = {u"Violin", u"Drum Set", u"Tenor Sax 2", u"Pno.", u"Piano"};
    for (int round = 0; round < 40; ++round) {
        // A round keeps the first 2,000 to 4,999 bytes, which usually cuts the last line in the
        // middle.
        std::string bytes = shipped.substr(0, 2000 + random() % 3000);
        const int edits = 1 + static_cast<int>(random() % 40);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const size_t at = random() % bytes.size();
            switch (random() % 5) {
                case 0:
                    bytes[at] = static_cast<char>(random());
                    break;
                case 1:
                    bytes.erase(at, 1 + random() % 8);
                    break;
                case 2:
                    // Index 8 is the literal's own closing zero, so a zero byte is among the nine
                    // possible picks.
                    bytes.insert(at, 1, "\":,\r\n\0189"[random() % 9]);
                    break;
                case 3:
                    // At least 4,100 characters, more than getLine's 4,095, so the cut of overlong
                    // lines is exercised as well.
                    bytes.insert(at, std::string(4100 + random() % 200, 'x'));
                    break;
                default:
                    // An opening quote, up to five empty fields and a number far beyond 32 bits.
                    bytes.insert(at, "\"" + std::string(random() % 6, ':') + "99999999999999999:");
                    break;
            }
        }
        WriteFile(root_ / "GeneralMIDI.txt", bytes);
        Instrument_ResetTable();
        for (const char16_t* name : names) {
            // The outputs are left unset on purpose: clefs.count is read below whatever the
            // damage, so the lookup has to set it even when nothing matches.
            uint8_t map[kPercussionMapSize];
            InstrumentClefList clefs;
            int8_t transposition;
            uint8_t polyphony;
            const int32_t number =
                Instrument_Lookup(name, &transposition, round % 7, map, &clefs, &polyphony);
            EXPECT_GE(number, 1);
            EXPECT_LE(clefs.count, kInstrumentMaxClefs);
        }
    }
    // A table too large to be one is not read.
    WriteFile(root_ / "GeneralMIDI.txt", std::string(2 << 20, '1'));
    Instrument_ResetTable();
    EXPECT_EQ(Instrument_Lookup(u"Violin", nullptr, -1, nullptr, nullptr, nullptr), 1);
}

TEST_F(InstrumentsTest, ShippedTableHoldsEveryStandardName) {
    UseShipped();
    const int32_t count = InstrumentNameList_Count(0);
    ASSERT_GT(count, 50);
    // Names are matched across the lists by position, so a list of another length would pair wrong
    // instruments.
    EXPECT_EQ(InstrumentNameList_Count(1), count);
    EXPECT_EQ(InstrumentNameList_Count(2), count);
    for (int32_t i = 0; i < count; ++i) {
        InstrumentNameEntry entry;
        ASSERT_TRUE(InstrumentNameList_Entry(0, i, &entry));
        // Widening byte by byte is right for ASCII names, which the first list is taken to hold.
        const std::u16string name(entry.name, entry.name + std::char_traits<char>::length(entry.name));
        // Each standard name is its own standard form and the table has a line for it.
        char16_t copy[256] = {};
        std::char_traits<char16_t>::copy(copy, name.c_str(), name.size());
        ASSERT_TRUE(Instrument_StandardName(copy, 256)) << entry.name;
        EXPECT_EQ(std::u16string(copy), name);
        // With five lines a percussion name can answer 1005, the one number accepted below outside
        // 1 to 128.
        MainPageBuffer.staveLineCounts[1] = 5;
        const int32_t number = Instrument_Lookup(name.c_str(), nullptr, 1, nullptr, nullptr, nullptr);
        EXPECT_TRUE((number >= 1 && number <= 128) || number == 1005) << entry.name << " " << number;
    }
}

TEST_F(InstrumentsTest, ShippedInstrumentsInEveryLanguage) {
    UseShipped();
    struct Case {
        const char16_t* name;
        int32_t lines;
        int32_t program;
        int8_t transposition;
    };
    // Transpositions are in semitones. Both clarinets are programme 72, and the key in the name
    // decides between -3 for A and -2 for B flat; the tenor saxophone's -14 is an octave and a
    // whole tone.
    const Case cases[] = {
        {u"Violin I", 5, 41, 0},      {u"Violine 2", 5, 41, 0},        {u"Violino primo", 5, 41, 0},
        {u"Fl\u00f6te", 5, 74, 0},    {u"Klarinette in A", 5, 72, -3}, {u"Clarinet in B\u266d", 5, 72, -2},
        {u"Tenor Sax 1", 5, 67, -14}, {u"Horn in F", 5, 61, -7},       {u"Pno.", 5, 1, 0},
        {u"Schlagzeug", 5, 1005, 0},  {u"Snare Drum", 1, 1001, 0},     {u"Acoustic Grand Piano", 5, 1, 0},
        {u"Gunshot", 5, 128, 0},
    };
    for (const Case& c : cases) {
        MainPageBuffer.staveLineCounts[2] = c.lines;
        int8_t transposition = 99;
        uint8_t map[kPercussionMapSize];
        EXPECT_EQ(Instrument_Lookup(c.name, &transposition, 2, map, nullptr, nullptr), c.program);
        EXPECT_EQ(transposition, c.transposition);
    }
    MainPageBuffer.staveLineCounts[2] = 5;
    uint8_t map[kPercussionMapSize];
    ASSERT_EQ(Instrument_Lookup(u"Drum Set", nullptr, 2, map, nullptr, nullptr), 1005);
    // Codes count lines and spaces alike, so two codes make one space: 13 is the first space, 17
    // the third, and 21 lies just above the top line at 20.
    EXPECT_EQ(map[17], 38);  // the snare in the third space
    EXPECT_EQ(map[13], 36);  // the bass drum in the first space
    EXPECT_EQ(map[21], 42);  // the hi-hat above the stave

    // The instrument's name is replaced by its short form and the rest of the text stays. The
    // short form is that of the language the name was found in: Klar., not an English one.
    EXPECT_EQ(std::u16string(StaveName_Standardise(u"Piano 2")), u"Pno. 2");
    EXPECT_EQ(std::u16string(StaveName_Standardise(u"Klarinette in A")), u"Klar. in A");
    EXPECT_EQ(std::u16string(StaveName_Standardise(u"Violoncello")), u"Vc.");
}

}  // namespace

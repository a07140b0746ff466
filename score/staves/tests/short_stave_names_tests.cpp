// The instrument name lists (entries with and without short forms, extra field bytes, damaged lists),
// short stave names with and without a list match, and the per-slot cache of short names.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "score/staves/instrument_name_lists.h"
#include "score/staves/instruments.h"
#include "score/staves/short_stave_names.h"
#include "score/staves/stave_names.h"

namespace {

using Bytes = std::string;

// name, short form (null for none), then the field bytes up to and including 1 and one byte more.
Bytes Entry(const char* name, const char* shortForm, const Bytes& tail = Bytes("\1\7", 2)) {
    // Building from a C string stops at its terminator, so the zero that separates the parts has
    // to be appended by hand. A null short form adds neither text nor zero, and the field bytes
    // then follow the name directly.
    Bytes bytes = name;
    bytes.push_back('\0');
    if (shortForm != nullptr) {
        bytes += shortForm;
        bytes.push_back('\0');
    }
    return bytes + tail;
}

void SetList(int list, const Bytes& bytes) {
    // Callers pass temporaries that die at the end of the statement and read the entries
    // afterwards, so these tests depend on the list not pointing into the bytes given here.
    InstrumentNameList_Set(list, reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<long>(bytes.size()));
}

std::string NameOf(int list, int n, bool shortForm = false) {
    InstrumentNameEntry entry = {};
    if (!InstrumentNameList_Entry(list, n, &entry)) {
        return "<none>";
    }
    const char* text = shortForm ? entry.shortForm : entry.name;
    return text == nullptr ? "<null>" : text;
}

class ShortStaveNamesTest : public ::testing::Test {
protected:
    // The lists and the cache are global and outlive the fixture, so both are emptied before and
    // after each test.
    void SetUp() override {
        InstrumentNameLists_Free();
        StaveNameCache_Clear();
    }
    void TearDown() override {
        InstrumentNameLists_Free();
        StaveNameCache_Clear();
    }
    // List 1 stays unset. Some names are contained in others, within a list (Bass in Double Bass)
    // and across lists (Violin in Violino, Cor in Corno), so the choice of match becomes visible
    // in the results.
    static void StandardLists() {
        SetList(0, Entry("Violin", "Vln.") + Entry("Double Bass", "D.B.") + Entry("Bass", "B.") +
                       Entry("Piano", nullptr) + Entry("Cor", "Cr.") + Bytes(1, '\0'));
        SetList(2, Entry("Violino", "Vl.") + Entry("Contrabbasso", "Cb.") + Entry("Basso", "B.") +
                       Entry("Pianoforte", "Pf.") + Entry("Corno", "Cor.") + Bytes(1, '\0'));
    }
};

TEST_F(ShortStaveNamesTest, ListEntriesAndTheirFields) {
    // No short form, the two extra bytes after a 2 or 3, further field bytes, and the end of the list.
    SetList(0, Entry("Harp", "Hp.") + Entry("Organ", nullptr) + Entry("Oboe", "Ob.", Bytes("\1\5\2Z", 4)) +
                   Entry("Tuba", "Tb.", Bytes("xyz\1\0", 5)) + Entry("Horn", "Hn.") + Bytes(1, '\0') +
                   Entry("After", "Aft."));
    EXPECT_TRUE(InstrumentNameList_Loaded(0));
    // "After" is not counted because the zero in front of it reads as an empty name and ends the
    // list. The zero closing Tuba's fields does not: it is the one byte that follows the 1, so it
    // belongs to the entry and Horn is still found.
    ASSERT_EQ(InstrumentNameList_Count(0), 5);
    EXPECT_EQ(NameOf(0, 0), "Harp");
    EXPECT_EQ(NameOf(0, 0, true), "Hp.");
    EXPECT_EQ(NameOf(0, 1, true), "<null>");
    EXPECT_EQ(NameOf(0, 2, true), "Ob.");
    EXPECT_EQ(NameOf(0, 3), "Tuba");
    EXPECT_EQ(NameOf(0, 3, true), "Tb.");
    EXPECT_EQ(NameOf(0, 4), "Horn");
    EXPECT_EQ(NameOf(0, 5), "<none>");
    EXPECT_FALSE(InstrumentNameList_Loaded(1));
    EXPECT_EQ(InstrumentNameList_Count(7), 0);
}

TEST_F(ShortStaveNamesTest, DamagedListsKeepTheirWholeEntries) {
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t count;
    };
    // The explicit lengths keep the embedded zeros, which a plain literal would lose at the first
    // one. An entry cut off anywhere in its name or fields is dropped, while the whole Harp before
    // it stays.
    const Case cases[] = {
        {"no end marker", Entry("Harp", "Hp.") + Entry("Horn", "Hn."), 2},
        {"name without terminator", Entry("Harp", "Hp.") + Bytes("Horn"), 1},
        {"fields without a 1", Entry("Harp", "Hp.") + Bytes("Horn\0Hn.\0xx", 11), 1},
        {"no byte after the 1", Entry("Harp", "Hp.") + Bytes("Horn\0Hn.\0\1", 10), 1},
        {"a 2 without its byte", Entry("Harp", "Hp.") + Bytes("Horn\0Hn.\0\1\7\2", 12), 1},
        {"short form without terminator", Bytes("Harp\0Hp.\1\7", 10), 1},
        {"empty", Bytes(1, '\0'), 0},
    };
    for (const Case& c : cases) {
        // Each call replaces the former content of list 1; were entries added instead, the counts
        // would grow from case to case.
        SetList(1, c.bytes);
        EXPECT_EQ(InstrumentNameList_Count(1), c.count) << c.what;
    }
    SetList(1, Bytes("Harp\0Hp.\1\7", 10));
    // Without its zero, "Hp." is read as field bytes running up to the 1, with 7 as the byte after
    // it. The entry is therefore whole and counted, but has no short form.
    EXPECT_EQ(NameOf(1, 0, true), "<null>");
}

TEST_F(ShortStaveNamesTest, ShortNamesFromTheLists) {
    StandardLists();
    struct Case {
        const char16_t* name;
        const char16_t* shortName;
    };
    // One entry is replaced per name, so "Contrabbasso e Basso" keeps its second word. A match may
    // end inside a word, which turns "Cornet" into "Cr.net". "Violino II" takes "Vl." from list 2
    // although list 0's Violin fits too and would leave "Vln.o II". Without a match, words of more
    // than three characters are cut to three and get a full stop; a hyphen separates words, but an
    // apostrophe counts as a character.
    const Case cases[] = {
        {u"Violin 1", u"Vln. 1"},
        {u"Solo VIOLIN", u"Solo Vln."},
        {u"Double Bass", u"D.B."},
        {u"Bass", u"B."},
        {u"Contrabbasso e Basso", u"Cb. e Basso"},
        {u"Violino II", u"Vl. II"},
        {u"Cornet", u"Cr.net"},
        // Piano has no short form; Pianoforte is not in "Piano 2": the words are cut instead.
        {u"Piano 2", u"Pia. 2"},
        {u"Flute", u"Flu."},
        {u"Vox", u"Vox"},
        {u"Hurdy-gurdy", u"Hur.-gur."},
        {u"Oboe d'amore", u"Obo. d'a."},
        {u"", u""},
    };
    for (const Case& c : cases) {
        // Wrapping the result in a string compares the text; two bare pointers would be compared
        // by address.
        EXPECT_EQ(std::u16string(StaveName_Standardise(c.name)), c.shortName);
    }
}

TEST_F(ShortStaveNamesTest, WordsAreCutWithoutLists) {
    EXPECT_EQ(std::u16string(StaveName_Standardise(u"Piano 2")), u"Pia. 2");
    EXPECT_EQ(std::u16string(StaveName_Standardise(u"Violin")), u"Vio.");
    // Words of three letters stay whole without a full stop, and the double space is kept.
    EXPECT_EQ(std::u16string(StaveName_Standardise(u"Alt  Sax")), u"Alt  Sax");
    // Null gives an empty string, not null, so the result can be read without a check.
    EXPECT_EQ(std::u16string(StaveName_Standardise(nullptr)), u"");
}

TEST_F(ShortStaveNamesTest, CacheRecomputesOnlyAfterARename) {
    StandardLists();
    std::memset(MainPageBuffer.staveNames, 0, sizeof MainPageBuffer.staveNames);
    // The 16 bytes are the eight units of the name without its terminator; the zeros written just
    // before end it.
    std::memcpy(MainPageBuffer.staveNames[2], u"Violin 1", 16);
    EXPECT_EQ(std::u16string(StaveName_Find(2)), u"Vln. 1");
    // Without the lists a fresh computation would cut the words: the cached form shows it was not redone.
    InstrumentNameLists_Free();
    EXPECT_EQ(std::u16string(StaveName_Find(2)), u"Vln. 1");
    std::memcpy(MainPageBuffer.staveNames[2], u"Violin 2", 16);
    EXPECT_EQ(std::u16string(StaveName_Find(2)), u"Vio. 2");
    // An empty name is cached like any other; a name filling all 128 units is read to its end.
    EXPECT_EQ(std::u16string(StaveName_Find(3)), u"");
    for (int i = 0; i < kStaveNameUnits; ++i) {
        MainPageBuffer.staveNames[4][i] = u'a';
    }
    EXPECT_EQ(std::u16string(StaveName_Find(4)), u"aaa.");
    // Slot numbers on either side of the valid range give an empty name.
    EXPECT_EQ(std::u16string(StaveName_Find(-1)), u"");
    EXPECT_EQ(std::u16string(StaveName_Find(kStaveNameCacheEntries)), u"");

    StaveNameCacheEntry entry;
    EXPECT_TRUE(entry.Empty());
    // An unset entry differs even from the empty name. Otherwise a slot with an empty name would
    // look cached before anything had been stored.
    EXPECT_TRUE(entry.Differs(u""));
    entry.Set(u"Horn", u"Hn.");
    EXPECT_FALSE(entry.Differs(u"Horn"));
    // The comparison is exact in case, unlike the search in the lists, so a change of case alone
    // counts as a rename.
    EXPECT_TRUE(entry.Differs(u"horn"));
    EXPECT_EQ(std::u16string(entry.ShortName()), u"Hn.");
    entry.Clear();
    EXPECT_TRUE(entry.Differs(u"Horn"));
    // The fixture does not reset the page's stave names, so the test clears them itself.
    std::memset(MainPageBuffer.staveNames, 0, sizeof MainPageBuffer.staveNames);
}

// Lists made of damaged bytes are indexed safely and every name routine stays within them.
TEST_F(ShortStaveNamesTest, MutatedListsAreSafe) {
    // The fixed seed repeats the same edits on every run.
    std::mt19937 random(77);
    const Bytes base = Entry("Violin", "Vln.") + Entry("Double Bass", "D.B.") + Entry("Bass", nullptr) +
                       Entry("Oboe", "Ob.", Bytes("\1\5\3Z", 4)) + Bytes(1, '\0');
    for (int round = 0; round < 300; ++round) {
        Bytes bytes = base;
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % bytes.size();
            // The last byte is never erased, since the next edit takes a remainder by the size and
            // would divide by zero.
            if (random() % 3 == 0 && bytes.size() > 1) {
                bytes.erase(at, 1);
            } else {
                // Four of the seven choices are the bytes that steer the list format, so edits
                // often hit the structure and not just letters.
                bytes[at] = "\0\1\2\3ab."[random() % 7];
            }
        }
        bytes.resize(random() % (bytes.size() + 1));
        if (bytes.empty()) {
            bytes.push_back('x');
        }
        // The other two lists keep the bytes of earlier rounds, so the name routines soon search
        // three damaged lists together.
        SetList(round % 3, bytes);
        char16_t name[32] = u"Double Bass 2";
        Instrument_StandardName(name, 32);
        StaveName_Standardise(u"Solo Violin and Bass");
        for (int32_t i = 0; i < InstrumentNameList_Count(round % 3); ++i) {
            InstrumentNameEntry entry;
            ASSERT_TRUE(InstrumentNameList_Entry(round % 3, i, &entry));
            // An empty name ends a list, so no counted entry may have one.
            EXPECT_GT(std::strlen(entry.name), 0u);
            if (entry.shortForm != nullptr) {
                EXPECT_GT(std::strlen(entry.shortForm), 0u);
            }
        }
    }
}

}  // namespace

// The notehead stage on real engraved pages (LilyPond renders of the public MusicXML test suite at 300 dpi,
// see tools/head_test_pages/): the page's staves found and the engine's description read as the
// recognition task has them, then every stave searched. Every head the MusicXML places within five ledger
// lines has a live record at its position, in reading order, and no record lies off a head: not even
// inside an accidental, whose white middle the open-head rating alone would take for a head (01a).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "engine/engine_driver.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/staves/staff_finder.h"
#include "platform/roots/roots.h"
#include "recognition/recog_state.h"
#include "recognition/staves/stave_finding.h"
#include "recognition/templates/template_files.h"
#include "stages/heads/notehead_search.h"
#include "tools/benchmark_support/one_bit_page.h"

namespace {

struct Expected {
    int position;  // ours: 16 the middle line, larger is higher
    int type;      // 0 black, 1 minim, 2 semibreve, 3 breve, 4 grace
};

// The .notes file: a staff position in half spaces (0 the middle line, larger is lower) and a head type.
std::vector<Expected> ReadNotes(const std::string& path) {
    std::vector<Expected> notes;
    std::ifstream in(path);
    std::string position;
    int type = 0;
    while (in >> position >> type) {
        if (position != "x")
            notes.push_back({16 - std::stoi(position), type});
    }
    return notes;
}

class NoteheadRealPages : public ::testing::Test {
protected:
    void SetUp() override {
        Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
        Templates_LoadIfPresent();
        RecogState.suppressProgress = true;
        RecogState.useParser = false;
    }
    void TearDown() override {
        EngineFreeAll(true);
        TemplateFiles_Free();
        Roots_SetResources("");
        RecogPageBuffer.picture = PagePicture{};
    }

    // The live records of every stave, each stave's in reading order: by column, chords from the lowest
    // head up. Empty when the page could not be read.
    std::vector<NoteRecord> Read(const std::string& tiff, int32_t resolution = 300) {
        page_ = ReadOneBitTiff(tiff);
        if (page_.width == 0)
            return {};
        RecogPageBuffer.picture = {page_.rows.data(), page_.rowBytes, page_.width, page_.height};
        RecogPageBuffer.pictureInfo = {page_.width, page_.height, 0};
        RecogPageBuffer.resolution = resolution;
        StaveRecord staves[kMaxPageStaves + 1] = {};
        int32_t count = 0;
        if (!FindStaves(page_.rows.data(), page_.rowBytes / 4 - 1, page_.height - 1, staves, &count,
                        &RecogPageBuffer) ||
            count == 0 || EngineInit() != 0 ||
            EngineLoadPageImage(page_.rows.data(), page_.width, page_.height, 0) != nullptr) {
            return {};
        }
        EngineImportStaves(staves, &RecogPageBuffer.lineShapes[0][0][0], count, nullptr, nullptr);
        if (EngineReadPage(1.0f, nullptr, nullptr) != 0)
            return {};
        std::vector<NoteRecord> notes(kNotesAllocated);
        std::vector<NoteRecord> live;
        int32_t noteCount = 0;
        int32_t first = 0;
        for (int32_t l = 0; l < count; ++l) {
            if (l > 0 && staves[l].system != staves[l - 1].system)
                first = l;
            const int32_t from = noteCount;
            const NoteheadPage bits{page_.rows.data(), page_.rowBytes, page_.width, page_.height};
            EXPECT_TRUE(
                RecogniseNoteheads(bits, staves, &count, l, notes.data(), &noteCount, l - first, first));
            std::vector<NoteRecord> stave;
            for (int32_t i = from; i < noteCount; ++i) {
                if (notes[size_t(i)].doubt <= kDoubtValid)
                    stave.push_back(notes[size_t(i)]);
            }
            // Heads whose boxes overlap in x stand in one chord.
            std::sort(stave.begin(), stave.end(),
                      [](const NoteRecord& a, const NoteRecord& b) { return a.left < b.left; });
            for (size_t i = 0; i < stave.size();) {
                size_t j = i + 1;
                int32_t right = stave[i].right;
                while (j < stave.size() && stave[j].left < right) {
                    right = std::max<int32_t>(right, stave[j].right);
                    ++j;
                }
                std::sort(stave.begin() + ptrdiff_t(i), stave.begin() + ptrdiff_t(j),
                          [](const NoteRecord& a, const NoteRecord& b) { return a.position < b.position; });
                i = j;
            }
            live.insert(live.end(), stave.begin(), stave.end());
        }
        return live;
    }

    // Compares the records, in reading order, with the MusicXML's heads: each head within five ledger lines
    // (positions 1 to 31, the spaces beyond the fifth included) has the next record at its position; a head
    // farther out may have one. A record
    // passed over on the way is off any printed head.
    void Check(const std::string& name, const std::string& tiff, const std::string& notesFile) {
        const std::vector<NoteRecord> live = Read(tiff);
        ASSERT_FALSE(live.empty()) << name << ": the page was not read";
        const std::vector<Expected> expected = ReadNotes(notesFile);
        ASSERT_FALSE(expected.empty());
        size_t k = 0;
        int within = 0;
        int found = 0;
        size_t matched = 0;
        for (const Expected& e : expected) {
            const bool required = e.position >= 1 && e.position <= 31;
            within += required ? 1 : 0;
            size_t at = k;
            if (required) {
                while (at < live.size() && live[at].position != e.position)
                    ++at;
            }
            if (at == live.size() || live[at].position != e.position) {
                if (required)
                    ADD_FAILURE() << name << ": no record at position " << e.position << " after record "
                                  << k;
                continue;
            }
            for (size_t off = k; off < at; ++off) {
                ADD_FAILURE() << name << ": record off a head: position " << live[off].position << ", value "
                              << live[off].value << ", x " << live[off].left << " to " << live[off].right
                              << ", y " << live[off].top << " to " << live[off].bottom;
            }
            const int value = live[at].value;
            EXPECT_TRUE(e.type == 0   ? value <= 5
                        : e.type == 1 ? value == 6
                                      : value >= 7)
                << name << ": head at position " << e.position << " read as value " << value;
            k = at + 1;
            ++matched;
            found += required ? 1 : 0;
        }
        for (size_t off = k; off < live.size(); ++off) {
            ADD_FAILURE() << name << ": record off a head after the last: position " << live[off].position
                          << ", x " << live[off].left;
        }
        EXPECT_EQ(live.size(), matched) << name;
        std::printf("%s: %d of %d heads within five ledger lines found, %zu live records\n", name.c_str(),
                    found, within, live.size());
    }

    OneBitPage page_;
};

// A scale over four systems, 108 filled heads, many of them beside sharps, flats and double accidentals.
TEST_F(NoteheadRealPages, PitchesBesideAccidentals) {
    const std::string src = std::string(TESSARELLE_SOURCE_DIR);
    Check("01a", src + "/engine/staves/tests/data/01a.tif", src + "/engine/heads/tests/data/01a.notes");
}

// Twelve chords of two filled heads.
TEST_F(NoteheadRealPages, ChordsOfTwoHeads) {
    const std::string data = std::string(TESSARELLE_SOURCE_DIR) + "/stages/heads/tests/data/21b";
    Check("21b", data + ".tif", data + ".notes");
}

// Eighteen filled heads and three open ones, single and in chords.
TEST_F(NoteheadRealPages, ChordsOfThreeHeadsWithTheirDurations) {
    const std::string data = std::string(TESSARELLE_SOURCE_DIR) + "/stages/heads/tests/data/21c";
    Check("21c", data + ".tif", data + ".notes");
}

// Time signatures the engine does not read (3/8 + 2/8 + 3/4, 5/2 + 4/8; 31/8 at a system's end and at the
// next one's start, 5/16, 7/8, 9/8): no head inside their numerals, every head of the pages found, 11d's
// breve among them. The pages are those of the reading figure (tools/score_notes/pages/).
TEST_F(NoteheadRealPages, NoHeadsInsideTimeSignatures) {
    const std::string src = std::string(TESSARELLE_SOURCE_DIR);
    const std::string pages = src + "/tools/score_notes/pages/lilypond/";
    Check("11d", pages + "11d-TimeSignatures-ComplexMultiple.tif",
          src + "/stages/heads/tests/data/11d.notes");
    Check("03d", pages + "03d-Rhythm-DottedDurations-Factors.tif",
          src + "/stages/heads/tests/data/03d.notes");
}

// Crotchets with two of them side by side at one pitch, touching (46i's one system): no head is found off
// the page's heads, under the pair or elsewhere. Every record stands at the position of one of the page's
// heads, and no position has more records than the page has heads there (the pair may be read as one).
TEST_F(NoteheadRealPages, NoHeadUnderTwoHeadsSideBySide) {
    const std::string data = std::string(TESSARELLE_SOURCE_DIR) + "/stages/heads/tests/data/46i-cut";
    const std::vector<NoteRecord> live = Read(data + ".tif");
    ASSERT_FALSE(live.empty());
    const std::vector<Expected> expected = ReadNotes(data + ".notes");
    ASSERT_EQ(expected.size(), 18u);
    std::map<int, int> heads;
    for (const Expected& e : expected)
        ++heads[e.position];
    std::map<int, int> records;
    for (const NoteRecord& r : live) {
        ++records[r.position];
        EXPECT_EQ(r.value, 5) << "record at position " << r.position << ", x " << r.left;
    }
    for (const auto& [position, count] : records) {
        EXPECT_LE(count, heads[position]) << "records at position " << position;
    }
    EXPECT_GE(live.size(), 16u);
}

// Keys of two to seven sharps after the bar lines of two systems at 150 dpi (13a's bars 28 to 41, one-bit),
// each bar's one note a minim on the ledger line below. A sharp there is ten pixels wide: the white between
// its strokes rates like an open head, and where its lower beam rests on a stave line, the beam's corner
// runs on beside the left stroke as far as the line, so that the stroke seemed three columns wide, too wide
// for a sharp's. No record but the thirteen minims.
TEST_F(NoteheadRealPages, NoHeadInsideSharpsAtALowResolution) {
    const std::string data = std::string(TESSARELLE_SOURCE_DIR) + "/stages/heads/tests/data/13a-150-sharps";
    const std::vector<NoteRecord> live = Read(data + ".tif", 150);
    ASSERT_FALSE(live.empty());
    for (const NoteRecord& r : live) {
        EXPECT_EQ(r.position, 10) << "record at x " << r.left << " to " << r.right << ", value " << r.value;
        EXPECT_EQ(r.value, 6) << "record at x " << r.left;
    }
    EXPECT_EQ(live.size(), 13u);
}

// Shape notes (22a's bars 22 to 32, cut from the page of the reading figure): filled triangles, squares,
// diamonds and the shapes between, each a crotchet with its stem. Each is a full-size black head at its
// position, not a grace head and not an open one; so is fa, a right triangle whose slope falls to the
// stem: bar 25's four (stem up in the second space, stem down in the third), the last of bar 29 (stem up
// under the stave) and of bar 31 (stem down on the top line). The page's records in reading order, and no
// record off a head.
TEST_F(NoteheadRealPages, HeadsOfOtherShapesAreBlackHeads) {
    const std::string data = std::string(TESSARELLE_SOURCE_DIR) + "/stages/heads/tests/data/22a-shapes";
    const std::vector<NoteRecord> live = Read(data + ".tif");
    ASSERT_FALSE(live.empty());
    const std::vector<Expected> expected = ReadNotes(data + ".notes");
    ASSERT_EQ(expected.size(), 44u);
    const std::vector<size_t> fa = {12, 13, 14, 15, 31, 39};
    size_t k = 0;
    std::string missed;
    for (size_t i = 0; i < expected.size(); ++i) {
        const bool isFa = std::find(fa.begin(), fa.end(), i) != fa.end();
        if (k < live.size() && live[k].position == expected[i].position) {
            EXPECT_EQ(live[k].value, 5)
                << (isFa ? "fa " : "head ") << i << " at position " << expected[i].position;
            EXPECT_EQ(live[k].small, 0)
                << (isFa ? "fa " : "head ") << i << " at position " << expected[i].position;
            ++k;
        } else {
            missed += " " + std::to_string(i) + "@" + std::to_string(expected[i].position);
        }
    }
    EXPECT_EQ(missed, "");
    EXPECT_EQ(k, live.size()) << "records off a head from record " << k;
}

}  // namespace

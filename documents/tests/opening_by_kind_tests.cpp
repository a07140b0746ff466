// Opening files by kind: the open queue's order and kinds, every page of a multi-page TIFF stored as a
// page, pictures of other depths refused, the stave file beside a picture, and PDF files, score documents
// and projects handed to their readers.
#include <gtest/gtest.h>

#include <filesystem>

#include "documents/opening_by_kind.h"
#include "documents/page_store/page_data_files.h"
#include "documents/tests/bilevel_test_pages.h"
#include "documents/tests/page_store_test_support.h"
#include "documents/tests/score_document_test_support.h"
#include "foundation/files/file_stream.h"
#include "foundation/messages/messages.h"
#include "platform/tests/pdf_test_support.h"

namespace {

using namespace page_store_test;
namespace fs = std::filesystem;

int g_posted = 0;

// A 1-bit TIFF of several pages, each with a few stave-like lines; page p has p + 2 lines.
// mode "wb" writes the big-endian form ("MM\0*").
void WriteTiff(const std::string& path, int pages, uint32_t width = 640, uint32_t height = 480,
               const char* mode = "w") {
    WriteBilevelTiff(
        path, width, height,
        [width](uint32_t x, uint32_t y, int p) {
            const bool line = y >= 100 && (y - 100) % 12 == 0 && (y - 100) / 12 < uint32_t(p + 2);
            return line && x >= 40 && x < width - 40;
        },
        BilevelTiffLayout{pages, mode, true});
}

class OpeningTest : public PageStoreTest {
protected:
    void Open(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            ASSERT_TRUE(OpenQueue_Append(U16(path).c_str(), nullptr));
        }
        SeveralFilesOpened = paths.size() > 1 ? 1 : 0;
        OpenQueuedDocuments();
    }
    // The alerts shown, without the notices (the black-and-white warning of a one-bit picture).
    std::vector<HeadlessLogEntry> Alerts() {
        std::vector<HeadlessLogEntry> alerts;
        for (const HeadlessLogEntry& entry : Headless().Log()) {
            if (entry.kind == HeadlessLogEntry::Kind::kAlert) {
                alerts.push_back(entry);
            }
        }
        return alerts;
    }
    std::u16string PageText() {
        char16_t text[32];
        LoadStringByKey(nullptr, "MGS_pg", text, 32);
        return text;
    }
};

TEST_F(OpeningTest, AThreePageTiffBecomesThreePages) {
    const std::string path = Home() + "/score.tif";
    WriteTiff(path, 3);
    g_posted = 0;
    PageStoreServices.postQueueEvent = [](bool direct) { g_posted += direct ? 1 : 100; };
    Open({path});
    ASSERT_EQ(PageTable.count, 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(std::u16string(PageTable.records[p].name),
                  u"score" + PageText() + char16_t(u'1' + p) + u".tif");
        EXPECT_EQ(PageTable.records[p].resolution, 300);
        char16_t image[kPathCapacity];
        PageImagePath(image, PageTable.records[p].number);
        EXPECT_TRUE(FileExists(image));
    }
    EXPECT_EQ(OpenQueue.count, 0);
    EXPECT_EQ(g_posted, 1);
    EXPECT_EQ(OpeningDocuments, 0);
    EXPECT_EQ(PageTable.shown, 2);
    // The index on disc holds the three pages.
    EXPECT_EQ(Get32(ReadBytes(Store() + "!Index"), 5), 3u);
}

TEST_F(OpeningTest, TheQueueOpensInPathOrderIgnoringCase) {
    WriteTiff(Home() + "/b.tif", 1);
    WriteTiff(Home() + "/A.TIF", 1);
    WriteBytes(Home() + "/notes.txt", "not a picture");
    Open({Home() + "/b.tif", Home() + "/notes.txt", Home() + "/A.TIF"});
    ASSERT_EQ(PageTable.count, 2);
    EXPECT_EQ(std::u16string(PageTable.records[0].name), u"A.TIF");
    EXPECT_EQ(std::u16string(PageTable.records[1].name), u"b.tif");
    // The text file is no kind a reader takes: its caller learns that it was not opened.
    EXPECT_EQ(OpenQueueOutcome.opened, 2);
    EXPECT_EQ(OpenQueueOutcome.refused, 1);
}

TEST_F(OpeningTest, APictureIsOpenedByWhatItHoldsWhenItsNameSaysAnotherKind) {
    const std::string pictures = std::string(TESSARELLE_SOURCE_DIR) + "/documents/tests/data/pictures/";
    fs::copy_file(pictures + "plain.jpg", Home() + "/photo.tif");
    fs::copy_file(pictures + "orient6.jpg", Home() + "/turned.TIFF");  // an Exif JPEG
    WriteTiff(Home() + "/scan.jpg", 1);
    WriteBytes(Home() + "/other.tif", "neither picture");
    Open({Home() + "/photo.tif", Home() + "/turned.TIFF", Home() + "/scan.jpg", Home() + "/other.tif"});
    EXPECT_EQ(PageTable.count, 3);
    EXPECT_EQ(OpenQueueOutcome.opened, 3);
    // A file whose bytes name no picture is refused as its name says: by the TIFF reader.
    EXPECT_EQ(OpenQueueOutcome.refused, 1);
    char16_t text[256];
    LoadStringByKey(nullptr, "TIFF didn't Open", text, 256);
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].message, text);
}

TEST_F(OpeningTest, APageThatCannotBeStoredStopsTheRunAndAddsNoRecord) {
    AddRecord(0, u"earlier", 5);
    ASSERT_NE(WritePagesIndex(), 0);
    const std::string index = ReadBytes(Store() + "!Index");
    // The page folder of the new pages cannot be made: a file stands in its place.
    WriteBytes(Store() + "Dir0000", "not a folder");
    for (const char* name : {"/a.tif", "/b.tif", "/c.tif"}) {
        WriteTiff(Home() + name, 1);
    }
    g_posted = 0;
    PageStoreServices.postQueueEvent = [](bool) { ++g_posted; };
    Open({Home() + "/a.tif", Home() + "/b.tif", Home() + "/c.tif"});
    EXPECT_EQ(PageTable.count, 1);
    EXPECT_EQ(ReadBytes(Store() + "!Index"), index);
    EXPECT_TRUE(Reported("ER_pageimagenotsaved"));
    // The first failure ends the run: the files behind it are not tried, and count as not opened.
    EXPECT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(OpenQueueOutcome.opened, 0);
    EXPECT_EQ(OpenQueueOutcome.refused, 3);
    EXPECT_EQ(OpenQueue.count, 0);
    EXPECT_EQ(ScanIntake.storeFailed, 1);

    // The next batch starts afresh.
    fs::remove(Store() + "Dir0000");
    Open({Home() + "/c.tif"});
    EXPECT_EQ(PageTable.count, 2);
    EXPECT_EQ(ScanIntake.storeFailed, 0);
    EXPECT_EQ(OpenQueueOutcome.opened, 1);
}

TEST_F(OpeningTest, StoringAPictureClearsTheStavesEditedMarkAndAPreviewKeepsItsResolution) {
    WriteTiff(Home() + "/page.tif", 1);
    PageStoreServices.stavesEdited = true;
    Open({Home() + "/page.tif"});
    ASSERT_EQ(PageTable.count, 1);
    EXPECT_FALSE(PageStoreServices.stavesEdited);
    EXPECT_EQ(ScanIntake.previewResolution, 0);  // no preview was shown

    // While a scan preview is shown, the picture's resolution also becomes the preview resolution.
    ScanPreviewActive = 1;
    Open({Home() + "/page.tif"});
    EXPECT_EQ(ScanIntake.previewResolution, 300);
}

TEST_F(OpeningTest, AFileWithoutExtensionIsKnownByItsFirstBytes) {
    WriteTiff(Home() + "/scan", 1);
    WriteTiff(Home() + "/scan big-endian", 1, 640, 480, "wb");
    ASSERT_EQ(ReadBytes(Home() + "/scan big-endian").substr(0, 4), std::string("MM\0*", 4));
    // A MIDI file is no kind the queue opens: passed over without a word.
    WriteBytes(Home() + "/song", std::string("MThd\0\0\0\6\0\1\0\2\0\x60", 14));
    Open({Home() + "/scan", Home() + "/scan big-endian", Home() + "/song"});
    EXPECT_EQ(PageTable.count, 2);
    EXPECT_EQ(std::u16string(PageTable.records[1].name), u"scan big-endian");
    for (const HeadlessLogEntry& entry : Headless().Log()) {
        EXPECT_NE(entry.kind, HeadlessLogEntry::Kind::kAlert);
    }
}

TEST_F(OpeningTest, EntriesAreInsertedBehindTheFileBeingOpened) {
    ASSERT_TRUE(OpenQueue_Append(u"/a.pdf", nullptr));
    ASSERT_TRUE(OpenQueue_Append(u"/z.tif", nullptr));
    EXPECT_FALSE(OpenQueue_Insert(0, u"/before.tif", nullptr));
    EXPECT_FALSE(OpenQueue_Insert(3, u"/beyond.tif", nullptr));
    ASSERT_TRUE(OpenQueue_Insert(1, u"/p1.tif", u".pdf"));
    ASSERT_TRUE(OpenQueue_Insert(2, u"/p2.tif", u".pdf"));
    ASSERT_EQ(OpenQueue.count, 4);
    const std::u16string order[] = {u"/a.pdf", u"/p1.tif", u"/p2.tif", u"/z.tif"};
    const std::u16string kinds[] = {u"", u".pdf", u".pdf", u""};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(std::u16string(OpenQueue.paths[i]), order[i]);
        EXPECT_EQ(std::u16string(OpenQueue.kinds[i]), kinds[i]);
    }
    while (OpenQueue.count < kOpenQueueEntries) {
        ASSERT_TRUE(OpenQueue_Append(u"/more.tif", nullptr));
    }
    EXPECT_FALSE(OpenQueue_Append(u"/one too many.tif", nullptr));
    EXPECT_FALSE(OpenQueue_Insert(1, u"/one too many.tif", nullptr));
    OpenQueue.count = 0;
}

TEST_F(OpeningTest, APdfFileIsRenderedAndItsPagesOpenedNext) {
    // Two PDFs in one request: every page of each, without questions, each PDF's pages before the next.
    WriteBytes(Home() + "/first.PDF", pdf_test::MinimalPdf({{100, 100, 0, ""}, {100, 150, 0, ""}}));
    WriteBytes(Home() + "/second", pdf_test::MinimalPdf({{200, 100, 0, ""}}));
    WriteTiff(Home() + "/third.tif", 1);
    Open({Home() + "/third.tif", Home() + "/second", Home() + "/first.PDF"});
    ASSERT_EQ(PageTable.count, 4);
    const std::u16string names[] = {u"first page 1.pdf", u"first page 2.pdf", u"second page 1.pdf",
                                    u"third.tif"};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(std::u16string(PageTable.records[p].name), names[p]) << p;
    }
    EXPECT_EQ(PageTable.records[2].resolution, 300);
    EXPECT_TRUE(std::filesystem::is_empty(Store() + "PDF"));
    // Of the PDFs, only their processing dialogs asked anything.
    size_t questions = 0;
    for (const HeadlessLogEntry& entry : Headless().Log()) {
        questions += entry.kind == HeadlessLogEntry::Kind::kTextAlert ? 1 : 0;
        EXPECT_NE(entry.kind, HeadlessLogEntry::Kind::kAlert);
    }
    EXPECT_EQ(questions, 2u);
}

TEST_F(OpeningTest, ProjectsAreHandedToTheirReaders) {
    WriteBytes(Home() + "/song.QCX", "QCXProject");
    WriteBytes(Home() + "/pages.tsi", std::string(1, '\1'));
    Open({Home() + "/song.QCX", Home() + "/pages.tsi"});
    EXPECT_TRUE(Reported("ER_CVQCXOpenError"));
    EXPECT_TRUE(Reported("ER_tsinotread"));
    EXPECT_EQ(PageTable.count, 0);
}

TEST_F(OpeningTest, ColourPicturesAreRefused) {
    // A 2 x 2 BMP of 24 bits.
    std::string bmp = "BM";
    Put32(&bmp, 54 + 16);
    Put32(&bmp, 0);
    Put32(&bmp, 54);
    Put32(&bmp, 40);
    Put32(&bmp, 2);
    Put32(&bmp, 2);
    Put16(&bmp, 1);
    Put16(&bmp, 24);
    Put32(&bmp, 0);
    Put32(&bmp, 16);
    Put32(&bmp, 11811);
    Put32(&bmp, 11811);
    Put32(&bmp, 0);
    Put32(&bmp, 0);
    bmp += std::string(16, '\x40');
    WriteBytes(Home() + "/colour.bmp", bmp);
    Open({Home() + "/colour.bmp"});
    EXPECT_EQ(PageTable.count, 0);
    // Measuring the picture refuses it already, with the picture loader's message.
    char16_t text[256];
    LoadStringByKey(nullptr, "ER_no24bitimages", text, 256);
    ASSERT_EQ(AlertCount(), 1u);
    EXPECT_EQ(Headless().Log()[0].message.find(text), 0u);
}

class ScoreOpeningTest : public score_document_test::ScoreDocumentTest {};

TEST_F(ScoreOpeningTest, AScoreDocumentOpensAndIsBackedUpAtOnce) {
    MakeTwoPageScore();
    ASSERT_TRUE(Save("score.OPT"));
    ResetScoreState();
    ASSERT_EQ(PageStartTable.pageCount, 0);
    ScoreDocumentServices.pageDataChanged = 1;
    ASSERT_TRUE(OpenQueue_Append(DocPath16("score.OPT").c_str(), nullptr));
    SeveralFilesOpened = 0;
    OpenQueuedDocuments();
    EXPECT_EQ(PageStartTable.pageCount, 2);
    EXPECT_EQ(std::u16string(MainPageBuffer.staveNames[2]), u"Violin");
    EXPECT_EQ(ScoreDocumentServices.pageDataChanged, 0);
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentPath), DocPath16("score.OPT"));
    EXPECT_EQ(ReadBytes(Store() + "_BackupFile_").substr(0, 7), std::string("Backup\0", 7));

    // A damaged document is refused by its reader; the queue goes on.
    WriteBytes(DocPath("damaged.opt"), "Manuscript, but not this program's");
    Headless().ClearLog();
    ASSERT_TRUE(OpenQueue_Append(DocPath16("damaged.opt").c_str(), nullptr));
    OpenQueuedDocuments();
    EXPECT_TRUE(Reported("ER_badopt"));
    EXPECT_EQ(OpenQueue.count, 0);
}

class StaveFileTest : public PageStoreTest {
protected:
    void SetUp() override {
        PageStoreTest::SetUp();
        // A shown page whose picture has a bar line at x = 100 from y = 150 to y = 250.
        MakePagePicture(800, 600, [](int32_t x, int32_t y) { return x == 100 && y >= 150 && y < 250; });
        AddScannedPage(true);
        picture_ = Home() + "/page.tif";
    }
    void WriteStaveFile(const std::vector<std::vector<int32_t>>& staves, int32_t count = -1) {
        std::string bytes;
        Put32(&bytes, static_cast<uint32_t>(count < 0 ? int32_t(staves.size()) : count));
        for (const auto& stave : staves) {
            for (int32_t value : stave) {
                Put32(&bytes, static_cast<uint32_t>(value));
            }
        }
        WriteBytes(picture_ + ".stv", bytes);
    }
    std::string picture_;
};

TEST_F(StaveFileTest, StavesJoinByTheirFlagOrByABarLineBetweenThem) {
    // lines, joined, left, top, width, height
    WriteStaveFile({{5, 0, 100, 100, 600, 48},
                    {5, 0, 100, 200, 600, 48},   // the bar line fills the gap 149..199: same system
                    {6, 0, 100, 300, 600, 60},   // no ink between 248 and 300: a new system
                    {5, 1, 100, 400, 600, 48},   // joined by its flag
                    {1, 0, 100, 500, 600, 0}});  // one line: offsets 0, no division by zero
    ASSERT_EQ(ReadStaveFile(U16(picture_).c_str()), 1);
    const PageBuffer& page = MainPageBuffer;
    ASSERT_EQ(page.staveCount, 5);
    const int16_t systems[] = {0, 0, 1, 1, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(page.staves[i].system, systems[i]) << i;
        EXPECT_EQ(page.sampled[i], 1);
        EXPECT_EQ(page.staves[i].linkA, -1);
    }
    EXPECT_EQ(page.staves[2].kind, 1);  // six lines: tablature
    EXPECT_EQ(page.staves[4].kind, 2);
    EXPECT_EQ(page.staves[0].rightX, 700);
    EXPECT_EQ(page.staves[0].bottomY, 148);
    EXPECT_EQ(page.staves[0].middleX, 400);
    EXPECT_EQ(page.staves[0].valueB, 1);
    EXPECT_EQ(page.lineShapes[0][1][777], 12);
    EXPECT_EQ(page.lineShapes[0][4][0], 48);
    EXPECT_EQ(page.lineShapes[4][0][5], 0);
    EXPECT_NE(PageTable.records[0].flags & kPageStavesGiven, 0u);
    // The page's data file holds them.
    MainPageBuffer.staveCount = 0;
    int32_t index = 0;
    ASSERT_EQ(LoadPageData(true, true, nullptr, &index), 1);
    EXPECT_EQ(MainPageBuffer.staveCount, 5);
}

TEST_F(StaveFileTest, OnlyTheFirst64StavesAreRead) {
    std::vector<std::vector<int32_t>> staves;
    for (int i = 0; i < 70; ++i) {
        staves.push_back({5, 0, 10, 8 * i, 100, 4});
    }
    WriteStaveFile(staves);
    ASSERT_EQ(ReadStaveFile(U16(picture_).c_str()), 1);
    EXPECT_EQ(MainPageBuffer.staveCount, 64);
}

TEST_F(StaveFileTest, DamagedStaveFilesAreReportedAndChangeNothing) {
    WriteStaveFile({{5, 0, 100, 100, 600, 48}, {5, 0, 100, 200, 600, 48}});
    const std::string good = ReadBytes(picture_ + ".stv");
    for (const std::string& copy : MutatedCopies(good, 17, 200)) {
        WriteBytes(picture_ + ".stv", copy);
        MainPageBuffer.staveCount = 3;
        Headless().ClearLog();
        const int read = ReadStaveFile(U16(picture_).c_str());
        if (read == 0) {
            EXPECT_TRUE(Reported("ER_badstavefile"));
            EXPECT_EQ(MainPageBuffer.staveCount, 3);
        } else {
            EXPECT_LE(MainPageBuffer.staveCount, 2);
        }
    }
    // A stave count far beyond the bytes that follow.
    WriteStaveFile({{5, 0, 100, 100, 600, 48}}, 40);
    Headless().ClearLog();
    EXPECT_EQ(ReadStaveFile(U16(picture_).c_str()), 0);
    EXPECT_TRUE(Reported("ER_badstavefile"));
}

}  // namespace

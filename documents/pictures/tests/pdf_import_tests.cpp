// The PDF import: pages rendered into 8-bit grey TIFF files at the chosen resolution (or at their size, or
// scaled down), queued behind the PDF and opened as pages; the password with its byte length and its
// buffer cleared; the dialogs, Esc, a full queue, and damaged files reported by message key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "documents/opening_by_kind.h"
#include "documents/page_store/page_file_name.h"
#include "documents/pictures/pdf_import.h"
#include "documents/tests/page_store_test_support.h"
#include "foundation/files/file_stream.h"
#include "foundation/messages/messages.h"
#include "foundation/screen.h"
#include "foundation/text/text_conversion.h"
#include "platform/tests/pdf_test_support.h"

// Drives LoadPDF through the open queue and judges it by what it leaves behind: queue entries,
// image files, settings, log entries and beeps. Answers go onto the headless toolbox before the
// import starts, in the order in which the dialogs will use them up. The PDF sits in entry 0 of
// OpenQueue, so its pages are looked for from entry 1 on. OpenQueue, SeveralFilesOpened,
// ScanSettings and PdfImport are globals shared with the program; the fixture resets the first two
// around a test, and a test sets the others itself where it depends on them.
extern char** environ;

namespace {

using namespace page_store_test;
using pdf_test::MinimalPdf;
using pdf_test::PageSpec;
using pdf_test::Staves;
namespace fs = std::filesystem;

// Ends in a slash, so a file name can be appended directly. Tests copy a fixture into Home()
// before importing it, or read its bytes, so the import never works on the source tree itself.
const std::string kFixtures = std::string(TESSARELLE_SOURCE_DIR) + "/documents/tests/data/pdf/";

std::string Utf8(const char16_t* text) {
    return Path_ToFileSystem(text);
}

// Looks the wording up by key, so that a comparison holds whatever text the messages give for that
// key. The buffer takes 512 units including the terminator.
std::u16string KeyText(const char* key) {
    char16_t text[512];
    LoadStringByKey(nullptr, key, text, 512);
    return text;
}

// All zeros stand for a file that could not be opened, which is why a width above 0 serves as the
// test for a readable image.
struct TiffFacts {
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0;
};

TiffFacts ReadTiffFacts(const std::string& path) {
    TiffFacts facts;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) {
        return facts;
    }
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &facts.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &facts.height);
    // The defaulted call fills in libtiff's default of 1 when a file omits the tag, so both facts
    // have a defined value even then.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &facts.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &facts.samples);
    TIFFClose(tiff);
    return facts;
}

// Runs tiffinfo on the file (no shell between); answers its exit status and what it printed.
int TiffInfo(const std::string& path, const std::string& outputFile, std::string* output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes straight into the file. O_TRUNC matters because the caller
    // reuses one file name for several pages, and a longer earlier report would otherwise show
    // through behind a shorter one.
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawn does not search PATH, hence the full path. The argument array wants writable
    // char pointers, so both words are held in local strings that outlive the call.
    std::string program = "/usr/bin/tiffinfo";
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly. The answer -1 cannot be mistaken for an exit
    // status, which lies between 0 and 255.
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    // The report is complete only once the child has ended, so the wait has to come before the
    // file is read.
    waitpid(pid, &status, 0);
    *output = ReadBytes(outputFile);
    // A child ended by a signal has no exit status and also answers -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PdfImportTest : public PageStoreTest {
protected:
    void SetUp() override {
        PageStoreTest::SetUp();
        // Both globals outlive a test, so they are reset here and again in TearDown; a leftover
        // SeveralFilesOpened would suppress the page-range question in the next test.
        OpenQueue.count = 0;
        SeveralFilesOpened = 0;
    }
    void TearDown() override {
        OpenQueue.count = 0;
        SeveralFilesOpened = 0;
        PageStoreTest::TearDown();
    }

    std::string WritePdf(const std::string& name, const std::vector<PageSpec>& pages) {
        const std::string path = Home() + "/" + name;
        WriteBytes(path, MinimalPdf(pages));
        return path;
    }
    // The PDF as entry 0 of the queue, imported as the open loop imports it.
    void Import(const std::string& path, int flag = 0) {
        // Emptying the queue first makes the PDF entry 0 even when an earlier import in the same
        // test left pages behind.
        OpenQueue.count = 0;
        ASSERT_TRUE(OpenQueue_Append(U16(path).c_str(), nullptr));
        // The answer 0 is expected for refused, cancelled and damaged PDFs as well, so a test has
        // to tell success from failure by the queue and the log.
        EXPECT_EQ(LoadPDF(OpenQueue.paths[0], flag), 0);
    }
    // Starts at 1 because entry 0 is the PDF itself. After an import into a queue holding nothing
    // else, this is the list of its pages in order.
    std::vector<std::string> Queued() const {
        std::vector<std::string> paths;
        for (int32_t i = 1; i < OpenQueue.count; ++i) {
            paths.push_back(Utf8(OpenQueue.paths[i]));
        }
        return paths;
    }
    std::string PdfFolder() const { return Store() + "PDF/"; }
    // Directory order is unspecified, so the names are sorted to make them comparable with a fixed
    // list. Subfolders are listed too, so an empty answer means nothing at all is left. The folder
    // must exist, or the iterator throws.
    std::vector<std::string> PdfFolderFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(PdfFolder())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Looks for the text as a part of the message or the informative line of an entry. The cast is
    // there because this method is const while Headless() is called on a non-const fixture.
    bool Logged(const std::u16string& text) const {
        for (const HeadlessLogEntry& entry : const_cast<PdfImportTest*>(this)->Headless().Log()) {
            if (entry.message.find(text) != std::u16string::npos ||
                entry.informative.find(text) != std::u16string::npos) {
                return true;
            }
        }
        return false;
    }
    // Counts alerts whose whole message equals the text of the key. A count, unlike a yes or no,
    // lets a test require that an error was shown exactly once.
    size_t ErrorsShown(const char* key) const {
        const std::u16string text = KeyText(key);
        size_t shown = 0;
        for (const HeadlessLogEntry& entry : const_cast<PdfImportTest*>(this)->Headless().Log()) {
            shown += entry.kind == HeadlessLogEntry::Kind::kAlert && entry.message == text ? 1 : 0;
        }
        return shown;
    }
};

TEST_F(PdfImportTest, AThreePageA4PdfBecomesThreeGreyTiffsThenThreePages) {
    const std::string pdf = Home() + "/three_pages.pdf";
    fs::copy_file(kFixtures + "three_pages.pdf", pdf);
    Headless().QueueAnswer(2);  // the resolution stays at 300
    Headless().QueueAnswer(1);  // every page, as the page-range text offers
    Import(pdf);

    EXPECT_EQ(ScanSettings.resolution, 300);
    // The import leaves the path of the PDF, not that of a page image, in PageFileName.
    EXPECT_EQ(std::u16string(PageFileName), U16(pdf));
    ASSERT_EQ(OpenQueue.count, 4);
    EXPECT_EQ(Utf8(OpenQueue.paths[0]), pdf);
    // Entry 0 of the log is the resolution question, entry 1 the page-range question with its
    // offered range.
    ASSERT_EQ(Headless().Log().size(), 2u);
    EXPECT_EQ(Headless().Log()[1].informative, u"1-3");
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const std::string image = Utf8(OpenQueue.paths[page]);
        EXPECT_EQ(image, PdfFolder() + "three_pages page " + std::to_string(page) + ".pdf.tif");
        // The kind stays .pdf although the file name ends in .tif, so the origin of a queued image
        // remains known.
        EXPECT_EQ(std::u16string(OpenQueue.kinds[page]), u".pdf");
        const TiffFacts facts = ReadTiffFacts(image);
        // A4 is 595 x 842 points and an inch has 72: 595 * 300 / 72 = 2479.2 and 842 * 300 / 72 =
        // 3508.3, both with the fraction dropped.
        EXPECT_EQ(facts.width, 2479u);
        EXPECT_EQ(facts.height, 3508u);
        EXPECT_EQ(facts.bits, 8);
        EXPECT_EQ(facts.samples, 1);
        std::string info;
        ASSERT_EQ(TiffInfo(image, Home() + "/tiffinfo.txt", &info), 0) << info;
        EXPECT_NE(info.find("Image Width: 2479 Image Length: 3508"), std::string::npos) << info;
        EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
        EXPECT_NE(info.find("Samples/Pixel: 1"), std::string::npos) << info;
    }
    // Only the final page images are left: the working copy and the first renderings are gone.
    EXPECT_EQ(PdfFolderFiles(),
              (std::vector<std::string>{"three_pages page 1.pdf.tif", "three_pages page 2.pdf.tif",
                                        "three_pages page 3.pdf.tif"}));
    EXPECT_FALSE(Headless().ProgressWindowExists());
    EXPECT_FALSE(Headless().BusyCursor());

    // The open loop goes on with them as pictures. A copy of one of them outside the import's folder is a
    // picture of the user's own, which preparation never deletes.
    const std::string users = Home() + "/kept.pdf.tif";
    // The copy has to be made before the queue is opened, because opening removes the images in
    // the import's folder.
    fs::copy_file(Utf8(OpenQueue.paths[1]), users);
    // The paths are copied into strings of their own first, since the queue entries they come from
    // are about to be overwritten.
    std::vector<std::u16string> pages;
    for (int32_t i = 1; i < OpenQueue.count; ++i) {
        pages.push_back(OpenQueue.paths[i]);
    }
    // The queue is rebuilt without the PDF, which would otherwise be entry 0 again. The import's
    // images get the kind .pdf, the user's copy gets none.
    OpenQueue.count = 0;
    for (const std::u16string& page : pages) {
        ASSERT_TRUE(OpenQueue_Append(page.c_str(), u".pdf"));
    }
    ASSERT_TRUE(OpenQueue_Append(U16(users).c_str(), nullptr));
    SeveralFilesOpened = 1;
    OpenQueuedDocuments();
    // Three imported pages and the user's copy.
    ASSERT_EQ(PageTable.count, 4);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(PageTable.records[p].resolution, 300);
    }
    // The import's images are used up by opening, while the file outside the folder survives
    // although its name ends in the same .pdf.tif.
    EXPECT_TRUE(PdfFolderFiles().empty());
    EXPECT_TRUE(fs::exists(users));
}

TEST_F(PdfImportTest, PagesAreDrawnAtTheResolutionAtTheirSizeOrScaledDown) {
    // A4; 60 x 90 inches; 100 x 200 inches; A4 on its side.
    const std::string pdf = WritePdf(
        "sizes.pdf",
        {{595, 842, 0, Staves(1)}, {4320, 6480, 0, ""}, {7200, 14400, 0, ""}, {595, 842, 90, Staves(1)}});
    SeveralFilesOpened = 1;  // no page-range question
    // Flag 1 asks no question, so the resolution has to be set beforehand.
    ScanSettings.resolution = 300;
    Import(pdf, 1);
    // At 300 an A4 page gives 2479 x 3508, and the page turned by 90 degrees the same numbers
    // swapped. The 4320 x 6480 point page is drawn at one pixel a point. The largest page, 7200 x
    // 14400 points, is reduced to 2550 x 5100, which keeps its proportion of 1 to 2.
    const std::vector<std::pair<uint32_t, uint32_t>> kSizes = {
        {2479, 3508}, {4320, 6480}, {2550, 5100}, {3508, 2479}};
    const std::vector<std::string> queued = Queued();
    // Stops the test on a wrong count, because the loop below indexes both lists alike.
    ASSERT_EQ(queued.size(), kSizes.size());
    for (size_t i = 0; i < kSizes.size(); ++i) {
        const TiffFacts facts = ReadTiffFacts(queued[i]);
        EXPECT_EQ(facts.width, kSizes[i].first) << i;
        EXPECT_EQ(facts.height, kSizes[i].second) << i;
    }
    // A nonzero flag asks nothing and keeps the setting.
    EXPECT_TRUE(Headless().Log().empty());
}

TEST_F(PdfImportTest, OnePagePdfsAskNoPageRangeAndTheResolutionHasAFloor) {
    const std::string pdf = WritePdf("one.pdf", {{595, 842, 0, Staves(2)}});
    // Button 1 accepts the typed 150, which the import raises to 200.
    Headless().QueueAnswer(1, u"150");
    Import(pdf);
    EXPECT_EQ(ScanSettings.resolution, 200);
    // The single entry is the resolution question; with one page there is no range to choose.
    EXPECT_EQ(Headless().Log().size(), 1u);
    ASSERT_EQ(Queued().size(), 1u);
    const TiffFacts facts = ReadTiffFacts(Queued()[0]);
    // Shows that fractions are dropped and not rounded: 595 * 200 / 72 = 1652.8 gives 1652, and
    // 842 * 200 / 72 = 2338.9 gives 2338.
    EXPECT_EQ(facts.width, 1652u);
    EXPECT_EQ(facts.height, 2338u);
}

TEST_F(PdfImportTest, ThePageRangeChoosesThePagesAndAt400PagesItStops) {
    const std::string pdf = WritePdf("five.pdf", std::vector<PageSpec>(5, PageSpec{100, 100, 0, ""}));
    Headless().QueueAnswer(2);
    // Mixes a single page with a range. The image names below carry the page's number in the PDF,
    // 2, 4 and 5, not its position in the queue.
    Headless().QueueAnswer(1, u"2, 4-5");
    Import(pdf);
    const std::string base = PdfFolder() + "five page ";
    EXPECT_EQ(Queued(),
              (std::vector<std::string>{base + "2.pdf.tif", base + "4.pdf.tif", base + "5.pdf.tif"}));

    // Six hundred pages are offered as four hundred; Cancel imports nothing and says nothing.
    const std::string many = WritePdf("many.pdf", std::vector<PageSpec>(600, PageSpec{10, 10, 0, ""}));
    // Without this the log would still hold the first import's questions, and the count of two
    // below would be wrong.
    Headless().ClearLog();
    Headless().QueueAnswer(2);
    // At the resolution question button 2 keeps the setting and goes on; here, at the page-range
    // question, it cancels the import.
    Headless().QueueAnswer(2);
    Import(many);
    EXPECT_EQ(PdfImport.pageCount, 0);
    ASSERT_EQ(Headless().Log().size(), 2u);
    EXPECT_EQ(Headless().Log()[1].informative, u"1-400");
    EXPECT_NE(Headless().Log()[1].message.find(u"400"), std::u16string::npos);
    // Only the PDF's own entry is left.
    EXPECT_EQ(OpenQueue.count, 1);
}

TEST_F(PdfImportTest, EncryptedPdfsOpenWithTheirPasswordWhichIsThenCleared) {
    const std::string pdf = Home() + "/locked.pdf";
    fs::copy_file(kFixtures + "three_pages_encrypted.pdf", pdf);
    // Characters beyond the 16-bit range: two units each, one byte each once converted. Passed with its
    // length in units, this password would be read far beyond its bytes.
    std::u16string clefs;
    for (int i = 0; i < 20; ++i) {
        clefs += u"\U0001D11E";
    }
    // Secures the premise of the test: 40 units become 20 bytes, so the two lengths really differ.
    ASSERT_EQ(std::strlen(Str_ToSystemText(clefs.c_str(), 0)), 20u);
    // The answers in order: keep the resolution, two wrong passwords, the right one, then accept
    // the offered page range.
    Headless().QueueAnswer(2);
    Headless().QueueAnswer(1, u"wrong");
    Headless().QueueAnswer(1, clefs);
    Headless().QueueAnswer(1, u"tessarelle");
    Headless().QueueAnswer(1);
    Import(pdf);
    EXPECT_EQ(Queued().size(), 3u);
    // One beep for each of the two wrong passwords; the right one is silent.
    EXPECT_EQ(Headless().Beeps(), 2);
    // Counting zeros over the whole buffer proves that all its units are cleared. A check for an
    // empty string would pass with just the first unit zeroed.
    EXPECT_EQ(std::count(std::begin(PdfImport.password), std::end(PdfImport.password), u'\0'),
              kPdfPasswordUnits);
    EXPECT_FALSE(Logged(u"tessarelle"));
    ASSERT_GE(Headless().Log().size(), 2u);
    // Entry 0 is the resolution question, so the first password question is entry 1. Its message
    // has to name the file it asks about.
    EXPECT_EQ(Headless().Log()[1].kind, HeadlessLogEntry::Kind::kPasswordAlert);
    EXPECT_NE(Headless().Log()[1].message.find(u"locked.pdf"), std::u16string::npos);
}

TEST_F(PdfImportTest, EncryptedPdfsWithoutTheirPasswordAreRefused) {
    const std::string pdf = Home() + "/locked.pdf";
    fs::copy_file(kFixtures + "three_pages_encrypted.pdf", pdf);
    // Three wrong passwords: refused by key.
    Headless().QueueAnswer(2);
    // Three answers use up the attempts; no fourth question follows, and the third wrong password
    // beeps like the others.
    for (const char16_t* wrong : {u"one", u"two", u"owner"}) {
        Headless().QueueAnswer(1, wrong);
    }
    Import(pdf);
    EXPECT_TRUE(Reported("ER_pdfbadpassword"));
    EXPECT_EQ(Headless().Beeps(), 3);
    EXPECT_EQ(OpenQueue.count, 1);
    // The refused import must not leave its working files behind either.
    EXPECT_EQ(PdfFolderFiles(), std::vector<std::string>{});

    // Cancel, and an unattended run that cannot answer: nothing imported, nothing more said.
    for (bool scripted : {true, false}) {
        Headless().ClearLog();
        // The second round queues no answers at all, and has to end just like Cancel.
        if (scripted) {
            Headless().QueueAnswer(2);
            Headless().QueueAnswer(2);
        }
        Import(pdf);
        EXPECT_EQ(OpenQueue.count, 1);
        // The resolution question and one password question: giving up is not treated as a wrong
        // password, so there is no second attempt and no error.
        EXPECT_EQ(Headless().Log().size(), 2u);
        EXPECT_FALSE(Reported("ER_pdfbadpassword"));
    }
}

// Holds Esc down once the progress bar has reached a value.
class EscAtProgress : public HeadlessToolbox {
public:
    // The value is a position of the progress bar, not a page number.
    explicit EscAtProgress(int value) : value_(value) {}
    void SetProgressBar(int value) override {
        HeadlessToolbox::SetProgressBar(value);
        // Compares with >= because the bar may step over the exact value. The key then stays down
        // until it is released.
        if (value >= value_) {
            SetKeyDown(kKeyEscape, true);
        }
    }

private:
    int value_;
};

TEST_F(PdfImportTest, EscAfterTheThirdOfTenPagesQueuesThreePages) {
    const std::string pdf = WritePdf("ten.pdf", std::vector<PageSpec>(10, PageSpec{100, 100, 0, ""}));
    // With ten pages the bar stands at 30 when three are done. The pages finished before Esc are
    // kept, the rest are not drawn.
    auto toolbox = std::make_unique<EscAtProgress>(30);
    // Ownership moves into Toolbox_Install, so a plain pointer is kept for releasing the key
    // afterwards.
    EscAtProgress* esc = toolbox.get();
    Toolbox_Install(std::move(toolbox));
    SeveralFilesOpened = 1;
    Import(pdf);
    esc->ReleaseAllKeys();
    EXPECT_EQ(Queued().size(), 3u);
}

TEST_F(PdfImportTest, AFullQueueTakesOnlyThePagesThatFit) {
    const std::string pdf = Home() + "/three_pages.pdf";
    fs::copy_file(kFixtures + "three_pages.pdf", pdf);
    OpenQueue.count = 0;
    ASSERT_TRUE(OpenQueue_Append(U16(pdf).c_str(), nullptr));
    // Together with the PDF this fills all entries but one, leaving room for a single page. The
    // filler paths need not exist, because the import does not open them.
    for (int i = 1; i < kOpenQueueEntries - 1; ++i) {
        ASSERT_TRUE(OpenQueue_Append(u"/nowhere/other.tif", nullptr));
    }
    SeveralFilesOpened = 1;
    ScanSettings.resolution = 30;
    EXPECT_EQ(LoadPDF(OpenQueue.paths[0], 1), 0);
    ASSERT_EQ(OpenQueue.count, kOpenQueueEntries);
    // The page goes directly behind its PDF and pushes the waiting entries back, so the order in
    // which documents open is kept.
    EXPECT_EQ(Utf8(OpenQueue.paths[1]), PdfFolder() + "three_pages page 1.pdf.tif");
    EXPECT_EQ(std::u16string(OpenQueue.paths[2]), u"/nowhere/other.tif");
    // A full queue refuses an insertion with false.
    EXPECT_FALSE(OpenQueue_Insert(1, u"/one/more.tif", nullptr));
}

TEST_F(PdfImportTest, LongNamesAreCutTo21Units) {
    const std::string pdf = WritePdf("A Rather Long Name For A Score.PDF", {{100, 100, 0, ""}});
    Headless().QueueAnswer(2);
    Import(pdf);
    // The first 21 units of the name end in the middle of "For", and the page text follows there.
    EXPECT_EQ(Queued(), std::vector<std::string>{PdfFolder() + "A Rather Long Name Fo page 1.pdf.tif"});

    char16_t name[kPathCapacity];
    ASSERT_TRUE(PdfPageImageName(name, std::u16string(300, u'x').c_str(), 12));
    const std::u16string pageText = KeyText("MGS_pg");
    // Called directly, the name function allows far more than the import's 21 units: name and page
    // text together make 248, followed by the number and the endings. With " page " as the text, 6
    // units, 242 of the 300 letters remain.
    EXPECT_EQ(std::u16string(name),
              U16(PdfFolder()) + std::u16string(248 - pageText.size(), u'x') + pageText + u"12.pdf.tif");
}

TEST_F(PdfImportTest, ALibraryFailureKeepsThePagesRenderedBeforeIt) {
    // The page tree names an object that is not there: the library counts three pages, of which it
    // finds only two.
    std::string bytes = MinimalPdf({{100, 100, 0, ""}, {100, 100, 0, ""}, {100, 100, 0, ""}});
    // Finds the second reference in the page list: the first " 0 R " behind the bracket ends
    // reference one, so 5 characters further the second object number starts. It is replaced up to
    // the next " 0 R ", turning for instance 4 0 R 6 0 R into 4 0 R 99 0 R.
    const size_t kids = bytes.find("/Kids [");
    ASSERT_NE(kids, std::string::npos);
    const size_t second = bytes.find(" 0 R ", kids) + 5;
    bytes.replace(second, bytes.find(" 0 R ", second) - second, "99");
    WriteBytes(Home() + "/broken.pdf", bytes);
    SeveralFilesOpened = 1;
    ScanSettings.resolution = 72;
    Import(Home() + "/broken.pdf", 1);
    // The failure is shown once, and the two pages drawn before it stay queued.
    EXPECT_EQ(ErrorsShown("ER_pdfnotdrawn"), 1u);
    EXPECT_EQ(Queued(), (std::vector<std::string>{PdfFolder() + "broken page 1.pdf.tif",
                                                  PdfFolder() + "broken page 2.pdf.tif"}));
}

// A page the library draws blank while reporting errors (its content names a picture that is not there)
// is reported by key, once an import, and nothing is stored for it; a page with ink is kept although the
// library reported errors on it, and a page that is blank without any error is an empty page and kept.
TEST_F(PdfImportTest, BlankPagesDrawnWithErrorsAreReportedAndNotStored) {
    // Do paints a named object from the page's resources, and no object of this name is provided.
    const std::string missing = "/Missing Do\n";
    // Page 1 has ink, 2 and 5 are blank with an error, 3 has ink and an error, 4 is blank without
    // one. So 1, 3 and 4 are kept under their own numbers, and the two failing pages share one
    // alert.
    WritePdf("errors.pdf", {{595, 842, 0, Staves(2)},
                            {595, 842, 0, missing},
                            {595, 842, 0, Staves(1) + missing},
                            {595, 842, 0, ""},
                            {595, 842, 0, missing}});
    SeveralFilesOpened = 1;
    ScanSettings.resolution = 72;
    Import(Home() + "/errors.pdf", 1);
    EXPECT_EQ(ErrorsShown("ER_pdfnotdrawn"), 1u);
    EXPECT_EQ(Queued(), (std::vector<std::string>{PdfFolder() + "errors page 1.pdf.tif",
                                                  PdfFolder() + "errors page 3.pdf.tif",
                                                  PdfFolder() + "errors page 4.pdf.tif"}));
    EXPECT_FALSE(Headless().ProgressWindowExists());
}

TEST_F(PdfImportTest, DamagedPdfsAreReportedByKeyAndNeverCrash) {
    WriteBytes(Home() + "/text.pdf", "plain text, no PDF");
    SeveralFilesOpened = 1;
    Import(Home() + "/text.pdf", 1);
    EXPECT_EQ(ErrorsShown("ER_pdfdamaged"), 1u);
    EXPECT_EQ(OpenQueue.count, 1);

    const std::string good = ReadBytes(kFixtures + "three_pages.pdf");
    // The messages a damaged PDF may lead to. Any other text in the log fails the test, as would a
    // question that flag 1 should have suppressed.
    const std::vector<std::u16string> known = {KeyText("ER_pdfdamaged"), KeyText("ER_pdfnotdrawn"),
                                               KeyText("ER_bitmapnomem")};
    ScanSettings.resolution = 20;
    for (const std::string& copy : MutatedCopies(good, 7, 60)) {
        // The same file is overwritten for each damaged copy, so later rounds also run over
        // whatever earlier ones left in the folder.
        WriteBytes(Home() + "/damaged.pdf", copy);
        Headless().ClearLog();
        Import(Home() + "/damaged.pdf", 1);
        for (const HeadlessLogEntry& entry : Headless().Log()) {
            EXPECT_NE(std::find(known.begin(), known.end(), entry.message), known.end());
        }
        // The PDF and at most the three pages of the undamaged original.
        EXPECT_LE(OpenQueue.count, 4);
        // However the PDF is damaged, a queued image has to be a complete TIFF that opens.
        for (const std::string& page : Queued()) {
            EXPECT_GT(ReadTiffFacts(page).width, 0u);
        }
    }
}

TEST_F(PdfImportTest, ClearingThePdfFolderLeavesItEmpty) {
    // A file and nested folders, so that clearing has to go down into subfolders and not just
    // delete files.
    WriteBytes(PdfFolder() + "left over.pdf.tif", "old");
    fs::create_directories(PdfFolder() + "inner/deeper");
    ClearPdfFolder();
    // The folder itself must stay, with nothing in it.
    EXPECT_TRUE(fs::is_directory(PdfFolder()));
    EXPECT_TRUE(PdfFolderFiles().empty());
}

}  // namespace

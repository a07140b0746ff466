// The open-documents request: the kinds that the files' types give, MIDI files refused by key, at most
// 400 files queued, and the several-files flag.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "documents/opening_by_kind.h"
#include "documents/tests/page_store_test_support.h"
#include "shell/open_documents.h"

namespace {

using namespace page_store_test;

class OpenRequestTest : public PageStoreTest {
protected:
    void SetUp() override {
        PageStoreTest::SetUp();
        OpenQueue.count = 0;
    }
    void TearDown() override {
        OpenQueue.count = 0;
        SeveralFilesOpened = 0;
        PageStoreTest::TearDown();
    }
    std::u16string Make(const std::string& name, const std::string& bytes) {
        WriteBytes(Home() + "/" + name, bytes);
        return U16(Home() + "/" + name);
    }
    size_t Reports(const std::string& key) const {
        size_t count = 0;
        for (const HeadlessLogEntry& entry : const_cast<OpenRequestTest*>(this)->Headless().Log()) {
            count += entry.key == key ? 1 : 0;
        }
        return count;
    }
};

TEST_F(OpenRequestTest, FilesAreQueuedWithTheKindsTheirTypesGive) {
    const std::vector<std::u16string> request = {
        Make("scan", std::string("MM\0*rest", 8)),
        Make("document", "%PDF-1.4"),
        Make("score", std::string("Manscrpt\0", 9)),
        Make("notes.txt", "plain"),
        U16(Home() + "/missing.tif"),
        U16(Home()),  // a folder
        u"",          // a name with no 16-bit form
    };
    // Everything left out is reported by key, naming it: a kind no reader takes, a missing file, a
    // folder. A name with no 16-bit form has nothing to name; its caller reports it.
    EXPECT_EQ(QueueOpenRequest(request), 4);
    ASSERT_EQ(OpenQueue.count, 3);
    const std::u16string kinds[] = {u".tif", u".pdf", u".opt"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::u16string(OpenQueue.paths[i]), request[size_t(i)]);
        EXPECT_EQ(std::u16string(OpenQueue.kinds[i]), kinds[i]);
    }
    EXPECT_EQ(SeveralFilesOpened, 1);
    ASSERT_EQ(AlertCount(), 3u);
    const std::pair<const char*, std::u16string> reports[] = {
        {"ER_cannotopenkind", request[3]}, {"ER_filenotfound", request[4]}, {"ER_notafile", request[5]}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Headless().Log()[i].key, reports[i].first);
        EXPECT_NE(Headless().Log()[i].message.find(reports[i].second), std::u16string::npos) << i;
    }

    OpenQueue.count = 0;
    QueueOpenRequest({request[0]});
    EXPECT_EQ(OpenQueue.count, 1);
    EXPECT_EQ(SeveralFilesOpened, 0);
}

TEST_F(OpenRequestTest, MidiFilesAreRefusedByKeyAndTheOthersStillOpen) {
    const std::string midi("MThd\0\0\0\6\0\1\0\2\0\x60", 14);
    const std::vector<std::u16string> request = {Make("song.mid", midi), Make("tune", midi),
                                                 Make("notes.tif", "not really a picture")};
    EXPECT_EQ(QueueOpenRequest(request), 2);
    EXPECT_EQ(Reports("ER_noopenmidi"), 2u);
    ASSERT_EQ(OpenQueue.count, 1);
    EXPECT_EQ(std::u16string(OpenQueue.paths[0]), request[2]);
    EXPECT_EQ(SeveralFilesOpened, 1);
}

TEST_F(OpenRequestTest, FourHundredAndOneFilesQueueFourHundred) {
    std::vector<std::u16string> request;
    for (int i = 0; i < kOpenQueueEntries + 1; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "page%03d.tif", i);
        request.push_back(Make(name, "x"));
    }
    EXPECT_EQ(QueueOpenRequest(request), 1);
    ASSERT_EQ(OpenQueue.count, kOpenQueueEntries);
    EXPECT_EQ(std::u16string(OpenQueue.paths[kOpenQueueEntries - 1]), request[kOpenQueueEntries - 1]);
    EXPECT_EQ(SeveralFilesOpened, 1);
    // The one left over is named in its report.
    ASSERT_EQ(Reports("ER_openqueuefull"), 1u);
    EXPECT_NE(Headless().Log()[0].message.find(request[kOpenQueueEntries]), std::u16string::npos);
}

}  // namespace

// The backup of the open score: when the timed backup falls due, what stops it, the immediate backup,
// and the restore that gives the score back.
#include "documents/score_document/autosave.h"
#include "documents/tests/score_document_test_support.h"
#include "foundation/files/paths.h"

namespace score_document_test {
namespace {

// The clock source counts microseconds while backup times are kept in hundredths of a second, so
// five minutes are 30,000 hundredths, or 300,000,000 microseconds.
constexpr int64_t kMicrosecondsPerHundredth = 10000;

// Replaces the clock with a settable one, so that a test can step to either side of the due time
// without waiting. The clock value outlives a single test, so SetUp puts it back to 0 before
// installing the source.
class AutosaveTest : public ScoreDocumentTest {
protected:
    void SetUp() override {
        ScoreDocumentTest::SetUp();
        clock_ = 0;
        Clock_SetSource([] { return clock_; });
    }
    static void SetClockHundredths(int64_t hundredths) { clock_ = hundredths * kMicrosecondsPerHundredth; }
    std::string BackupPath() const { return Store() + "_BackupFile_"; }
    bool BackupExists() const { return std::filesystem::exists(BackupPath()); }

    // Static because the capture-free lambda given to Clock_SetSource has no object to read it
    // from.
    static inline int64_t clock_ = 0;
};

TEST_F(AutosaveTest, TimedBackupFallsDueAfterTheInterval) {
    MakeTwoPageScore();
    ScoreDocumentServices.backupIntervalMinutes = 5;
    // One hundredth short: 5 minutes are 5 * 60 * 100 = 30,000, and the backup falls due when
    // exactly that much has passed.
    SetClockHundredths(29999);
    AutoSaveDocument(false, false);
    EXPECT_FALSE(BackupExists());
    SetClockHundredths(30000);
    AutoSaveDocument(false, false);
    ASSERT_TRUE(BackupExists());
    EXPECT_EQ(ReadBytes(BackupPath()).substr(0, 7), std::string("Backup\0", 7));
    EXPECT_EQ(ScoreDocumentServices.lastBackupTime, 30000u);
    // The backup leaves the document's own state alone.
    EXPECT_EQ(RecentDocuments.count, 0);
    EXPECT_EQ(ScoreDocumentServices.documentPath[0], 0);
}

TEST_F(AutosaveTest, IntervalsBelowOneMinuteCountAsOne) {
    for (int32_t interval : {0, -3}) {
        MakeTwoPageScore();
        // The file of the first round would make the check before the due time fail in the second.
        DeleteBackupFile();
        ScoreDocumentServices.backupIntervalMinutes = interval;
        ScoreDocumentServices.lastBackupTime = 1000;
        // 5,999 hundredths after the last backup, one short of the minute that both 0 and -3 are
        // raised to.
        SetClockHundredths(1000 + 5999);
        AutoSaveDocument(false, false);
        EXPECT_FALSE(BackupExists()) << interval;
        SetClockHundredths(1000 + 6000);
        AutoSaveDocument(false, false);
        EXPECT_TRUE(BackupExists()) << interval;
    }
}

TEST_F(AutosaveTest, TimedBackupWaitsForPlaybackAndTheScoreWindow) {
    MakeTwoPageScore();
    SetClockHundredths(1000000);
    // Answers true only when asked with checkMovie set, so the backup is held back only if the
    // timed path asks in that form.
    ScoreDocumentServices.midiPlaybackActive = [](bool checkMovie) { return checkMovie; };
    AutoSaveDocument(false, false);
    EXPECT_FALSE(BackupExists());
    ScoreDocumentServices.midiPlaybackActive = nullptr;
    ScoreDocumentServices.windowStateFlags[2] = 1;
    AutoSaveDocument(false, false);
    EXPECT_FALSE(BackupExists());
    ScoreDocumentServices.windowStateFlags[2] = 0;
    // The clock has not moved since the refused attempts. A backup now also shows that a refusal
    // does not restart the interval.
    AutoSaveDocument(false, false);
    EXPECT_TRUE(BackupExists());
}

TEST_F(AutosaveTest, ScoreWithoutPagesIsNeverBackedUp) {
    SetClockHundredths(1000000);
    AutoSaveDocument(false, false);
    // The first argument asks for an immediate backup. Even that one writes nothing while the
    // score has no pages.
    AutoSaveDocument(true, false);
    EXPECT_FALSE(BackupExists());
}

TEST_F(AutosaveTest, ImmediateBackupWritesThePageDataUnlessSkipped) {
    MakeTwoPageScore();
    PageStartTable.currentPage = 1;
    // Gives the page buffer an item, so that writing the page data now must change the bytes of
    // the file compared below.
    MainPageBuffer.itemCount = 1;
    MainPageBuffer.itemRects[0] = PageItemRect{1, 2, 3, 4};
    char16_t data[kPathCapacity];
    PageDataPath(data, 5, true);
    const std::string before = ReadBytes(Str_ToUTF8Static(data));

    ScoreDocumentServices.pageDataChanged = 1;
    // With the second argument true the page data stays unwritten, so pageDataChanged must remain
    // 1 or the edit would be forgotten.
    AutoSaveDocument(true, true);
    EXPECT_TRUE(BackupExists());
    EXPECT_EQ(ReadBytes(Str_ToUTF8Static(data)), before);
    EXPECT_EQ(ScoreDocumentServices.pageDataChanged, 1);

    AutoSaveDocument(true, false);
    EXPECT_NE(ReadBytes(Str_ToUTF8Static(data)), before);
    EXPECT_EQ(ScoreDocumentServices.pageDataChanged, 0);
}

TEST_F(AutosaveTest, RestoredBackupGivesBackTheScore) {
    MakeTwoPageScore();
    // Even positions survive the halving unchanged, so the restored score equals this one.
    SetStream(0, Join({TextItem(kTextTitle, Join({Le16(1000), Le16(200), {'T', 0}})),
                       {kPageBreak},
                       TextItem(kTextPageNumber, Join({Le16(20), Le16(30), {'2', 0}})),
                       {kEndOfStream}}));
    Bytes stave = StreamOf(1);
    // The hairpin opens page 2 of stave 1, so the page's start offset is also the offset of the
    // item.
    const size_t hairpin = static_cast<size_t>(PageStartTable.rows[1][1]);
    // Sets x1's low byte to 100, y1 to 6 with its flag bit (0x86), y2 to 4 and the size to 10. The
    // stream keeps its length, so the page starts already indexed still hold.
    stave[hairpin + 3] = 100;
    stave[hairpin + 5] = 0x86;
    stave[hairpin + 8] = 4;
    stave[hairpin + 9] = 10;
    SetStream(1, stave);
    ScorePages.pageWidth = 1000;
    ScoreSettings.smallStave[2] = 1;
    ScoreViewServices.StaveHidden[1] = 1;
    AutoSaveDocument(true, false);
    const ScoreSnapshot saved = Snapshot();

    ASSERT_TRUE(deleteAllPages(nullptr, true, false));
    // Cleared by hand, so that the values of 1 expected below can come only from the backup.
    ScoreSettings.smallStave[2] = 0;
    ScoreViewServices.StaveHidden[1] = 0;
    RestoreBackupDocument();
    EXPECT_EQ(Snapshot(), saved);
    EXPECT_EQ(StreamOf(3), (Bytes{kEndOfSystem, kPageBreak, kEndOfSystem, kEndOfStream}));
    EXPECT_EQ(ScoreSettings.smallStave[2], 1);
    EXPECT_EQ(ScoreViewServices.StaveHidden[1], 1);
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentName), u"Backup");
    // A restored score counts as unsaved, since the user's own document does not hold it yet.
    EXPECT_EQ(ScoreDocumentServices.documentSaved, 0);
    EXPECT_EQ(PageStartTable.currentPage, 1);

    DeleteBackupFile();
    EXPECT_FALSE(BackupExists());
}

TEST_F(AutosaveTest, DamagedBackupIsNotRestored) {
    MakeTwoPageScore();
    // Nine bytes: the correct 7-byte header with its zero, then two stray bytes. The header check
    // passes and the refusal has to come from the contents.
    WriteBytes(BackupPath(), std::string("Backup\0xx", 9));
    const ScoreSnapshot before = Snapshot();
    RestoreBackupDocument();
    EXPECT_TRUE(Reported(kErrBadScoreDocument));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ScoreDocumentServices.documentSaved, 1);
}

}  // namespace
}  // namespace score_document_test

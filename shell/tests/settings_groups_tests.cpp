// The two settings groups against a store of the test's own: every key with its default on a first run,
// every key read into the program and written back unchanged, the yes/no texts, the autosave period, the
// run counter, the recent files and the two default folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/page_store/page_store_services.h"
#include "documents/score_document/recent_documents.h"
#include "documents/score_document/score_document_services.h"
#include "foundation/settings_store.h"
#include "output/midi/midi_file_writer.h"
#include "platform/roots/roots.h"
#include "platform/settings/settings_file.h"
#include "recognition/page_image_holder.h"
#include "shell/reading_settings.h"
#include "shell/scan_settings.h"
#include "shell/settings_groups.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { kFlag, kInt, kText };

struct Key {
    bool general;  // else "Global settings"
    std::u16string name;
    Kind kind;
    std::u16string fallback;  // the default as the store holds it
};

std::u16string U16(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

std::string U8(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// Every key of both groups but the two folders and the run counter, whose defaults are not fixed texts.
std::vector<Key> TableKeys() {
    std::vector<Key> keys;
    auto flag = [&](bool general, const char* name, bool on) {
        keys.push_back({general, U16(name), Kind::kFlag, on ? u"True" : u"False"});
    };
    auto number = [&](bool general, const char* name, int value) {
        keys.push_back({general, U16(name), Kind::kInt, U16(std::to_string(value))});
    };
    auto text = [&](bool general, const char* name) {
        keys.push_back({general, U16(name), Kind::kText, u""});
    };
    flag(true, "Read slurs, hairpins and ties", true);
    flag(true, "Read text", true);
    for (int n = 0; n < 32; ++n) {
        flag(true, ("Read text type " + std::to_string(n)).c_str(), n != 4 && n != 14);
    }
    flag(true, "Read articulation", true);
    flag(true, "Read small notes", true);
    flag(true, "Read guitar frames", true);
    flag(true, "Read handwritten music", false);
    flag(true, "Transposing staves", false);
    flag(true, "QNT Narrow strokes", false);
    flag(true, "QNT Bidirectional beams", false);
    number(true, "QNT Current Style", 0);
    flag(true, "Advanced Correction", true);
    flag(true, "Auto Read Always", true);
    flag(true, "Read in one voice only", false);
    flag(true, "Auto rotate", true);
    flag(true, "Move output scan", false);
    number(true, "Instrument language", 0);
    number(true, "Scanning interface", 2);
    text(true, "Selected scanner");
    number(true, "Scanner resolution", 300);
    number(true, "Scanner pixel type", 1);
    flag(true, "Faster automatic scan 2", false);
    // The outside notation program is never installed here.
    number(true, "Output Drag Mode", 1);
    flag(true, "Quick Prefs", true);
    flag(true, "Splash screen", true);
    flag(true, "Playback Ignores repeats", false);
    flag(true, "Playback systems", true);
    flag(true, "Use Tessarelle Keypad", true);
    flag(true, "Automatic page margins", true);
    number(true, "Auto save period", 5);

    number(false, "Detail width", 200);
    number(false, "Detail height", 300);
    number(false, "Rhythm errors width", 200);
    number(false, "Rhythm errors height", 300);
    flag(false, "Show bad timing", true);
    flag(false, "Show attachment", true);
    flag(false, "Show voice numbers", true);
    flag(false, "Shade unhighlighted music", true);
    flag(false, "Translucent Windows", true);
    number(false, "Open Filter", 0);
    number(false, "Save Filter", 0);
    flag(false, "Print guitar tab rhythm", true);
    text(false, "Web Browser File");
    flag(false, "View toolbar", true);
    for (const char* edge : {"left", "right", "top", "bottom"}) {
        number(false, (std::string("Scanning preview area ") + edge).c_str(), -1);
    }
    number(false, "Preview resolution", 50);
    flag(false, "View palette", true);
    flag(false, "View full detail", true);
    flag(false, "View rhythm errors", true);
    number(false, "Detail x-offset", -16);
    number(false, "Detail y-offset", 0);
    number(false, "Palette x-offset", -16);
    number(false, "Palette y-offset", -16);
    number(false, "Rhythm errors x-offset", 16);
    number(false, "Rhythm errors y-offset", -16);
    number(false, "Detail anchor", 1);
    number(false, "Palette anchor", 3);
    number(false, "Rhythm errors anchor", 2);
    number(false, "Scan resolution", 300);
    flag(false, "Show BWWarning dialog", true);
    flag(false, "Show PBWarning dialog", true);
    flag(false, "Optimise MIDI for playback", true);
    flag(false, "One voice per MIDI track", false);
    flag(false, "Show BTWarning dialog", true);
    flag(false, "Show AccuracyWarning dialog", true);
    flag(false, "Show HandwrittenWarning dialog", true);
    flag(false, "Show DottedStavesWarning dialog", true);
    flag(false, "Show BadStavesWarning dialog", true);
    flag(false, "Bracket tuplets", true);
    flag(false, "Install for MacOS9", true);
    flag(false, "Show TWAIN Warning Dialog", true);
    flag(false, "Show Tiger Scan Warning dialog", true);
    number(false, "Number of recent files", 0);
    number(false, "View Pages Pane Size X", 260);
    return keys;
}

// The values written besides the keys of the table, always the same.
const std::vector<std::pair<std::u16string, std::u16string>> kFixedKeys = {
    {u"Anti aliase image", u"True"},    {u"Wait for user before scanning", u"True"},
    {u"Scan in grey shades", u"True"},  {u"Show Scanned Page Warning dialog", u"False"},
    {u"Show startup dialog", u"False"},
};

class SettingsGroups : public ::testing::Test {
protected:
    void SetUp() override {
        // The store makes every write durable; in memory that costs nothing, and these tests write a lot.
        const std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/tessarelle-groups-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
        hadDocuments_ = documents != nullptr;
        if (hadDocuments_) {
            oldDocuments_ = documents;
        }
        setenv("XDG_DOCUMENTS_DIR", Documents().c_str(), 1);
        UseStore("first");
        reading_ = ReadingSettings;
        kept_ = KeptSettings;
        midi_ = MidiWriterSettings;
        scan_ = ScanSettings;
        preview_ = ScanPreviewArea;
        recent_ = RecentDocuments;
        autoRead_ = PageStoreServices.autoReadAlways;
        margins_ = ScoreDocumentServices.autoPageMarginsSetting;
        backup_ = ScoreDocumentServices.backupIntervalMinutes;
    }
    void TearDown() override {
        ReadingSettings = reading_;
        KeptSettings = kept_;
        MidiWriterSettings = midi_;
        ScanSettings = scan_;
        ScanPreviewArea = preview_;
        RecentDocuments = recent_;
        PageStoreServices.autoReadAlways = autoRead_;
        ScoreDocumentServices.autoPageMarginsSetting = margins_;
        ScoreDocumentServices.backupIntervalMinutes = backup_;
        if (hadDocuments_) {
            setenv("XDG_DOCUMENTS_DIR", oldDocuments_.c_str(), 1);
        } else {
            unsetenv("XDG_DOCUMENTS_DIR");
        }
        Roots_SetConfigHome("");
        fs::remove_all(home_);
    }

    std::string Documents() const { return home_ + "/Documents"; }
    std::string ScannedMusic() const { return Documents() + "/My Scanned Music"; }
    void UseStore(const std::string& name) { Roots_SetConfigHome(home_ + "/" + name); }

    static void ReadBoth() {
        ReadGeneralSettings();
        ReadGlobalSettings();
    }
    static void WriteBoth() {
        WriteGlobalSettings();
        WriteGeneralSettings();
    }
    static void Store(bool general, const std::u16string& name, const std::u16string& text) {
        Prefs_SetString(Prefs_OpenGroup(general ? u"General settings" : u"Global settings", 0), name.c_str(),
                        text.c_str(), true);
    }
    static void StoreInt(const std::u16string& name, int32_t value) {
        Prefs_SetInt(Prefs_OpenGroup(u"Global settings", 0), name.c_str(), value, true);
    }
    // The stored value's text; "<none>" when the key holds nothing.
    static std::u16string Stored(const std::u16string& name, SettingKind* kind = nullptr) {
        SettingValue value;
        if (!SettingsFile_Read(true, name + u".", &value)) {
            return u"<none>";
        }
        if (kind != nullptr) {
            *kind = value.kind;
        }
        return value.text;
    }
    // How many values the store holds.
    static size_t StoredCount() {
        std::ifstream in(SettingsFile_Path(true));
        size_t count = 0;
        for (std::string line; std::getline(in, line);) {
            count += line.size() > 2 && line[1] == ' ' ? 1 : 0;
        }
        return count;
    }

    std::string home_;

private:
    bool hadDocuments_ = false;
    std::string oldDocuments_;
    ReadingSettingsRecord reading_;
    KeptSettingsRecord kept_;
    MidiWriterSettingsRecord midi_;
    ScanSettingsRecord scan_;
    LongRect preview_;
    RecentDocumentsRecord recent_;
    bool autoRead_ = false;
    uint8_t margins_ = 1;
    int32_t backup_ = 5;
};

TEST_F(SettingsGroups, AFirstRunGivesEveryDefaultAndMakesTheScannedMusicFolder) {
    // Values left from elsewhere must not survive the reading.
    ReadingSettings.readText = 0;
    ReadingSettings.readTextType[3] = 0;
    ReadingSettings.readTextType[4] = 1;
    KeptSettings.detailPlacement.width = 7;
    MidiWriterSettings.optimiseForPlayback = false;
    ScanSettings.resolution = 72;
    ScanPreviewArea = LongRect{1, 2, 3, 4};
    RecentDocuments.count = 3;
    PageStoreServices.autoReadAlways = false;
    ScoreDocumentServices.backupIntervalMinutes = 60;

    ReadBoth();
    EXPECT_EQ(KeptSettings.productRun, 1);
    EXPECT_EQ(KeptSettings.tabNumberMode, 4);
    EXPECT_EQ(KeptSettings.readAsHeight, 36);
    EXPECT_EQ(std::u16string(KeptSettings.openDirectory), U16(ScannedMusic()));
    EXPECT_EQ(std::u16string(KeptSettings.saveDirectory), U16(ScannedMusic()));
    EXPECT_TRUE(fs::is_directory(ScannedMusic()));

    // What the program holds goes back to the store: there every key shows its default.
    WriteBoth();
    const std::vector<Key> keys = TableKeys();
    for (const Key& key : keys) {
        SettingKind kind = SettingKind::kBytes;
        EXPECT_EQ(Stored(key.name, &kind), key.fallback) << U8(key.name);
        EXPECT_EQ(kind, key.kind == Kind::kInt ? SettingKind::kInteger : SettingKind::kText) << U8(key.name);
    }
    for (const auto& [name, text] : kFixedKeys) {
        EXPECT_EQ(Stored(name), text) << U8(name);
    }
    EXPECT_EQ(Stored(u"Open Directory"), U16(ScannedMusic()));
    EXPECT_EQ(Stored(u"Save Directory"), U16(ScannedMusic()));
    EXPECT_EQ(Stored(u"Product run"), u"1");
    // Nothing else is written: the table, the fixed keys, the two folders and the run counter.
    EXPECT_EQ(StoredCount(), keys.size() + kFixedKeys.size() + 3);
    // Writing what the store holds already leaves its file alone.
    struct stat before {
    }, after{};
    ASSERT_EQ(stat(SettingsFile_Path(true).c_str(), &before), 0);
    WriteBoth();
    ASSERT_EQ(stat(SettingsFile_Path(true).c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

// Each key gets a value of its own in one store; what the program writes into an empty store after
// reading the first must be the same. The numbers and texts all differ; the yes/no keys are first all
// turned from their defaults, then turned by bit 0 and by bit 1 of their place in the table, so that a
// key read into one value and written from a neighbour's shows up.
TEST_F(SettingsGroups, EveryKeyIsReadAndWrittenBackUnchanged) {
    const std::vector<Key> keys = TableKeys();
    for (const int pattern : {0, 1, 2}) {
        UseStore("in" + std::to_string(pattern));
        std::vector<std::u16string> values;
        for (size_t i = 0; i < keys.size(); ++i) {
            const Key& key = keys[i];
            std::u16string value;
            if (key.kind == Kind::kFlag) {
                const bool flip = pattern == 2 || ((i >> pattern) & 1) != 0;
                value = (key.fallback == u"True") != flip ? u"True" : u"False";
            } else if (key.kind == Kind::kInt) {
                // Distinct small numbers: the one-byte filters and the corners hold them too.
                value = U16(std::to_string(i + 1));
            } else {
                value = u"text " + U16(std::to_string(i)) + u" \u00E9\u65E5";
            }
            values.push_back(value);
            Store(key.general, key.name, value);
        }
        Store(false, u"Open Directory", u"/music/in");
        Store(false, u"Save Directory", u"/music/out");
        StoreInt(u"Product run", 41);
        StoreInt(u"Number of recent files", 2);
        Store(false, u"Recent file 0", u"/scores/first.qcx");
        Store(false, u"Recent file 1", u"/scores/second \u00FC.qcx");
        // The fixed keys are written as they always are, whatever the store held.
        Store(true, u"Anti aliase image", u"False");
        Store(false, u"Show startup dialog", u"True");
        ReadBoth();

        UseStore("out" + std::to_string(pattern));
        WriteBoth();
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].name == u"Number of recent files") {
                continue;
            }
            EXPECT_EQ(Stored(keys[i].name), values[i]) << U8(keys[i].name) << " in pattern " << pattern;
        }
        EXPECT_EQ(Stored(u"Open Directory"), u"/music/in");
        EXPECT_EQ(Stored(u"Save Directory"), u"/music/out");
        EXPECT_EQ(Stored(u"Product run"), u"42");
        EXPECT_EQ(Stored(u"Number of recent files"), u"2");
        EXPECT_EQ(Stored(u"Recent file 0"), u"/scores/first.qcx");
        EXPECT_EQ(Stored(u"Recent file 1"), u"/scores/second \u00FC.qcx");
        EXPECT_EQ(Stored(u"Recent file 2"), u"<none>");
        for (const auto& [name, text] : kFixedKeys) {
            EXPECT_EQ(Stored(name), text) << U8(name);
        }
    }
    // The stored values reach the globals their users read (the last pattern: every yes/no key flipped).
    auto number = [&](const char16_t* name) {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].name == name) {
                return static_cast<int32_t>(i + 1);
            }
        }
        return -1;
    };
    EXPECT_EQ(ReadingSettings.readText, 0);
    EXPECT_EQ(ReadingSettings.readTextType[4], 1);
    EXPECT_EQ(ReadingSettings.transposingStaves, 1);
    EXPECT_EQ(ScanSettings.resolution, number(u"Scan resolution"));
    EXPECT_EQ(ScanPreviewArea.left, number(u"Scanning preview area left"));
    EXPECT_EQ(ScanPreviewArea.bottom, number(u"Scanning preview area bottom"));
    EXPECT_FALSE(MidiWriterSettings.optimiseForPlayback);
    EXPECT_TRUE(MidiWriterSettings.oneVoicePerTrack);
    EXPECT_TRUE(MidiWriterSettings.ignoreRepeats);
    EXPECT_FALSE(PageStoreServices.autoReadAlways);
    EXPECT_EQ(ScoreDocumentServices.autoPageMarginsSetting, 0);
    EXPECT_EQ(ReadingSettings.automaticPageMargins, 0);
    EXPECT_EQ(ScoreDocumentServices.backupIntervalMinutes, number(u"Auto save period"));
}

TEST_F(SettingsGroups, OnlyTrueInAnyCaseReadsAsYes) {
    struct Case {
        std::u16string text;
        uint8_t on;
    };
    const Case kCases[] = {
        {u"True", 1},  {u"true", 1},  {u"TRUE", 1},  {u"tRuE", 1}, {u"yes", 0}, {u"1", 0}, {u"False", 0},
        {u" True", 0}, {u"True ", 0}, {u"Truer", 0}, {u"Tru", 0},  {u"", 0},    {u"T", 0}, {u"\uFF34rue", 0},
    };
    for (const Case& c : kCases) {
        Store(true, u"Read text", c.text);
        Store(true, u"Read handwritten music", c.text);
        Store(false, u"Show BWWarning dialog", c.text);
        ReadBoth();
        EXPECT_EQ(ReadingSettings.readText, c.on) << U8(c.text);
        EXPECT_EQ(ReadingSettings.readHandwrittenMusic, c.on) << U8(c.text);
        EXPECT_EQ(ReadingSettings.showBWWarning, c.on) << U8(c.text);
    }
    // A number stored under a yes/no key is not the text "True".
    Prefs_SetInt(Prefs_OpenGroup(u"General settings", 0), u"Read text", 1, true);
    ReadBoth();
    EXPECT_EQ(ReadingSettings.readText, 0);
}

TEST_F(SettingsGroups, AnAutosavePeriodOfNoMinutesIsFive) {
    const std::pair<int32_t, int32_t> kCases[] = {{0, 5}, {-1, 5}, {INT32_MIN, 5}, {1, 1}, {90, 90}};
    for (const auto& [stored, period] : kCases) {
        Prefs_SetInt(Prefs_OpenGroup(u"General settings", 0), u"Auto save period", stored, true);
        ReadGeneralSettings();
        EXPECT_EQ(ScoreDocumentServices.backupIntervalMinutes, period) << stored;
    }
    // Text that is no number gives the default too.
    Store(true, u"Auto save period", u"ten");
    ReadGeneralSettings();
    EXPECT_EQ(ScoreDocumentServices.backupIntervalMinutes, 5);
}

TEST_F(SettingsGroups, EachCompletedRunAddsOneToTheRunCounter) {
    for (int32_t run = 1; run <= 2; ++run) {
        ReadGlobalSettings();
        EXPECT_EQ(KeptSettings.productRun, run);
        WriteGlobalSettings();
        EXPECT_EQ(Stored(u"Product run"), U16(std::to_string(run)));
    }
    // A run that ends before writing adds nothing.
    ReadGlobalSettings();
    ReadGlobalSettings();
    EXPECT_EQ(KeptSettings.productRun, 3);
    // The counter stops at the largest number rather than wrapping to a negative one.
    StoreInt(u"Product run", INT32_MAX);
    ReadGlobalSettings();
    EXPECT_EQ(KeptSettings.productRun, INT32_MAX);
}

TEST_F(SettingsGroups, TheRecentFileListTakesAtMostFiveEntries) {
    for (int n = 0; n < 9; ++n) {
        Store(false, u"Recent file " + U16(std::to_string(n)), u"/scores/" + U16(std::to_string(n)));
    }
    StoreInt(u"Number of recent files", 9);
    ReadGlobalSettings();
    ASSERT_EQ(RecentDocuments.count, kRecentDocuments);
    for (int n = 0; n < kRecentDocuments; ++n) {
        EXPECT_EQ(std::u16string(RecentDocuments.paths[n]), u"/scores/" + U16(std::to_string(n)));
    }
    UseStore("out");
    WriteGlobalSettings();
    EXPECT_EQ(Stored(u"Number of recent files"), u"5");
    EXPECT_EQ(Stored(u"Recent file 4"), u"/scores/4");
    EXPECT_EQ(Stored(u"Recent file 5"), u"<none>");

    UseStore("first");
    StoreInt(u"Number of recent files", -3);
    ReadGlobalSettings();
    EXPECT_EQ(RecentDocuments.count, 0);
    // A listed entry that was never stored is empty.
    UseStore("sparse");
    StoreInt(u"Number of recent files", 2);
    Store(false, u"Recent file 0", u"/scores/only");
    ReadGlobalSettings();
    ASSERT_EQ(RecentDocuments.count, 2);
    EXPECT_EQ(std::u16string(RecentDocuments.paths[0]), u"/scores/only");
    EXPECT_EQ(std::u16string(RecentDocuments.paths[1]), u"");
}

TEST_F(SettingsGroups, EitherFolderEmptyResetsBoth) {
    struct Case {
        std::u16string open;
        std::u16string save;
        bool reset;
    };
    const Case kCases[] = {
        {u"/music/in", u"", true},
        {u"", u"/music/out", true},
        {u"", u"", true},
        {u"/music/in", u"/music/out", false},
    };
    for (const Case& c : kCases) {
        fs::remove_all(Documents());
        Store(false, u"Open Directory", c.open);
        Store(false, u"Save Directory", c.save);
        ReadGlobalSettings();
        EXPECT_EQ(std::u16string(KeptSettings.openDirectory), c.reset ? U16(ScannedMusic()) : c.open);
        EXPECT_EQ(std::u16string(KeptSettings.saveDirectory), c.reset ? U16(ScannedMusic()) : c.save);
        // The documents folder itself may be missing on a fresh home; the folder inside is made anyway.
        EXPECT_EQ(fs::is_directory(ScannedMusic()), c.reset) << U8(c.open) << "|" << U8(c.save);
    }
    // An existing folder is taken as it is.
    fs::create_directories(ScannedMusic());
    std::ofstream(ScannedMusic() + "/kept.tif") << "x";
    Store(false, u"Open Directory", u"");
    ReadGlobalSettings();
    EXPECT_TRUE(fs::exists(ScannedMusic() + "/kept.tif"));
}

}  // namespace

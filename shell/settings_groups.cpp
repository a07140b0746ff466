// The two settings groups. Every value goes through the settings store for the current user: yes/no
// values as the texts "True" and "False", numbers as integers, texts as texts. The keys are read and
// written in a fixed order, the order the groups have always had.
#include "shell/settings_groups.h"

#include <algorithm>
#include <climits>

#include "documents/page_store_services.h"
#include "documents/recent_documents.h"
#include "documents/score_document_services.h"
#include "foundation/file_stream.h"
#include "foundation/formatter.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/settings_store.h"
#include "foundation/wide_adapters.h"
#include "output/midi/midi_file_writer.h"
#include "recognition/page_image_holder.h"
#include "shell/reading_settings.h"
#include "shell/scan_settings.h"

KeptSettingsRecord KeptSettings;

namespace {

constexpr const char16_t* kGeneralGroup = u"General settings";
constexpr const char16_t* kGlobalGroup = u"Global settings";
constexpr int kReadTextTypes = 32;
constexpr int32_t kDefaultAutoSaveMinutes = 5;
constexpr int kKeyUnits = 64;
constexpr int kFolderNameUnits = 256;

// Opens the group on construction and closes it (opens "no group") when the keys are done.
class OpenedGroup {
public:
    explicit OpenedGroup(const char16_t* name) : handle_(Prefs_OpenGroup(name, 0)) {}
    ~OpenedGroup() { Prefs_OpenGroup(nullptr, 0); }
    OpenedGroup(const OpenedGroup&) = delete;
    OpenedGroup& operator=(const OpenedGroup&) = delete;

    // Set exactly when the stored text is "True" in any mix of cases; anything else stored is clear.
    bool Flag(const char16_t* name, bool fallback) const {
        const char16_t* text = Prefs_GetString(handle_, name, fallback ? u"True" : u"False", true);
        return IsTrueText(text);
    }
    uint8_t Byte(const char16_t* name, bool fallback) const { return Flag(name, fallback) ? 1 : 0; }
    int32_t Int(const char16_t* name, int32_t fallback) const {
        return Prefs_GetInt(handle_, name, fallback, true);
    }
    void Text(const char16_t* name, const char16_t* fallback, char16_t* out, int capacity) const {
        u16copy_bounded(out, capacity, Prefs_GetString(handle_, name, fallback, true));
    }

    // A value the store holds already is not written again: every write replaces the store's file and
    // waits for the disc, and most runs change one or two of the groups' keys.
    void SetFlag(const char16_t* name, bool on) const { SetText(name, on ? u"True" : u"False"); }
    void SetInt(const char16_t* name, int32_t value) const {
        char16_t decimal[16];
        Str_Format(decimal, 16, u"%d", value);
        if (!Holds(name, decimal)) {
            Prefs_SetInt(handle_, name, value, true);
        }
    }
    void SetText(const char16_t* name, const char16_t* text) const {
        if (!Holds(name, text != nullptr ? text : u"")) {
            Prefs_SetString(handle_, name, text, true);
        }
    }

private:
    // A key that holds nothing answers the marker, which no value of the groups is.
    bool Holds(const char16_t* name, const char16_t* text) const {
        static constexpr char16_t kNothing[] = u"\u0001<nothing stored>";
        return u16cmp(text, kNothing) != 0 &&
               u16cmp(Prefs_GetString(handle_, name, kNothing, true), text) == 0;
    }

    static bool IsTrueText(const char16_t* text) {
        if (text == nullptr) {
            return false;
        }
        const char16_t* expected = u"true";
        for (; *expected != 0; ++text, ++expected) {
            const char16_t unit = (*text >= u'A' && *text <= u'Z') ? *text - u'A' + u'a' : *text;
            if (unit != *expected) {
                return false;
            }
        }
        return *text == 0;
    }

    int handle_;
};

void ReadTextTypeKey(int n, char16_t* key) {
    Str_Format(key, kKeyUnits, u"Read text type %d", n);
}

void RecentFileKey(int n, char16_t* key) {
    Str_Format(key, kKeyUnits, u"Recent file %d", n);
}

// Both folder settings are reset together when either is empty: to "My Scanned Music" (the text of the
// message key) in the user's documents folder, which is made when it is not there. Without a documents
// folder each key is read again with an empty default.
void DefaultFolders(const OpenedGroup& group) {
    if (KeptSettings.openDirectory[0] != 0 && KeptSettings.saveDirectory[0] != 0) {
        return;
    }
    char16_t name[kFolderNameUnits];
    LoadStringByKey(nullptr, "MGS_myscannedmusic", name, kFolderNameUnits);
    struct Folder {
        const char16_t* key;
        char16_t* value;
    };
    for (const Folder& folder : {Folder{u"Open Directory", KeptSettings.openDirectory},
                                 Folder{u"Save Directory", KeptSettings.saveDirectory}}) {
        char16_t documents[kPathCapacity];
        if (!Path_DocumentsFolder(documents)) {
            group.Text(folder.key, u"", folder.value, kSettingsFolderUnits);
            continue;
        }
        Str_Format(folder.value, kSettingsFolderUnits, u"%s/%s", documents, name);
        if (!FileExists(folder.value)) {
            // A home without a documents folder yet gets one, so that the folder inside can be made.
            if (!FileExists(documents)) {
                File_MakeFolder(documents);
            }
            File_MakeFolder(folder.value);
        }
    }
}

void ReadPlacement(const OpenedGroup& group, const char16_t* xKey, const char16_t* yKey,
                   StoredPalettePlacement* placement, int32_t x, int32_t y) {
    placement->offsetX = group.Int(xKey, x);
    placement->offsetY = group.Int(yKey, y);
}

}  // namespace

void ReadGeneralSettings() {
    const OpenedGroup group(kGeneralGroup);
    ReadingSettingsRecord& reading = ReadingSettings;
    KeptSettingsRecord& kept = KeptSettings;
    const bool ostinel = OstinelInstalled();

    reading.readSlurs = group.Byte(u"Read slurs, hairpins and ties", true);
    reading.readText = group.Byte(u"Read text", true);
    for (int n = 0; n < kReadTextTypes; ++n) {
        char16_t key[kKeyUnits];
        ReadTextTypeKey(n, key);
        reading.readTextType[n] = group.Byte(key, n != 4 && n != 14);
    }
    reading.readArticulation = group.Byte(u"Read articulation", true);
    reading.readSmallNotes = group.Byte(u"Read small notes", true);
    reading.readGuitarFrames = group.Byte(u"Read guitar frames", true);
    reading.readHandwrittenMusic = group.Byte(u"Read handwritten music", false);
    reading.transposingStaves = group.Byte(u"Transposing staves", false);
    kept.qntNarrowStrokes = group.Byte(u"QNT Narrow strokes", false);
    kept.qntBidirectionalBeams = group.Byte(u"QNT Bidirectional beams", false);
    kept.qntCurrentStyle = group.Int(u"QNT Current Style", 0);
    reading.advancedCorrection = group.Byte(u"Advanced Correction", true);
    PageStoreServices.autoReadAlways = group.Flag(u"Auto Read Always", true);
    reading.readInOneVoiceOnly = group.Byte(u"Read in one voice only", false);
    reading.autoRotate = group.Byte(u"Auto rotate", true);
    kept.moveOutputScan = group.Byte(u"Move output scan", false);
    reading.instrumentLanguage = group.Int(u"Instrument language", 0);
    reading.scanningInterface = group.Int(u"Scanning interface", 2);
    group.Text(u"Selected scanner", u"", kept.selectedScanner, kSelectedScannerUnits);
    kept.scannerResolution = group.Int(u"Scanner resolution", 300);
    kept.scannerPixelType = group.Int(u"Scanner pixel type", 1);
    kept.fasterAutomaticScan = group.Byte(u"Faster automatic scan 2", false);
    kept.outputDragMode = group.Int(u"Output Drag Mode", ostinel ? 0 : 1);
    kept.quickPrefs = group.Byte(u"Quick Prefs", true);
    kept.splashScreen = group.Byte(u"Splash screen", true);
    MidiWriterSettings.ignoreRepeats = group.Flag(u"Playback Ignores repeats", false);
    kept.playbackSystems = group.Byte(u"Playback systems", true);
    kept.useKeypad = group.Byte(u"Use Tessarelle Keypad", !ostinel);
    // Two flags, one value: the reading's and the score document's.
    reading.automaticPageMargins = group.Byte(u"Automatic page margins", true);
    ScoreDocumentServices.autoPageMarginsSetting = reading.automaticPageMargins;
    const int32_t period = group.Int(u"Auto save period", kDefaultAutoSaveMinutes);
    ScoreDocumentServices.backupIntervalMinutes = period > 0 ? period : kDefaultAutoSaveMinutes;

    kept.imageSmoothing = 1;
    kept.tabNumberMode = 4;
    kept.waitForUserBeforeScan = 1;
    kept.readAsHeight = 36;
}

void WriteGeneralSettings() {
    const OpenedGroup group(kGeneralGroup);
    const ReadingSettingsRecord& reading = ReadingSettings;
    const KeptSettingsRecord& kept = KeptSettings;

    group.SetFlag(u"Read slurs, hairpins and ties", reading.readSlurs != 0);
    group.SetFlag(u"Read text", reading.readText != 0);
    for (int n = 0; n < kReadTextTypes; ++n) {
        char16_t key[kKeyUnits];
        ReadTextTypeKey(n, key);
        group.SetFlag(key, reading.readTextType[n] != 0);
    }
    group.SetFlag(u"Read articulation", reading.readArticulation != 0);
    group.SetFlag(u"Read small notes", reading.readSmallNotes != 0);
    group.SetFlag(u"Read guitar frames", reading.readGuitarFrames != 0);
    group.SetFlag(u"Read handwritten music", reading.readHandwrittenMusic != 0);
    group.SetFlag(u"Transposing staves", reading.transposingStaves != 0);
    group.SetFlag(u"QNT Narrow strokes", kept.qntNarrowStrokes != 0);
    group.SetFlag(u"QNT Bidirectional beams", kept.qntBidirectionalBeams != 0);
    group.SetInt(u"QNT Current Style", kept.qntCurrentStyle);
    group.SetFlag(u"Advanced Correction", reading.advancedCorrection != 0);
    group.SetFlag(u"Auto Read Always", PageStoreServices.autoReadAlways);
    group.SetFlag(u"Read in one voice only", reading.readInOneVoiceOnly != 0);
    group.SetFlag(u"Auto rotate", reading.autoRotate != 0);
    group.SetFlag(u"Move output scan", kept.moveOutputScan != 0);
    group.SetInt(u"Instrument language", reading.instrumentLanguage);
    group.SetInt(u"Scanning interface", reading.scanningInterface);
    group.SetText(u"Selected scanner", kept.selectedScanner);
    group.SetInt(u"Scanner resolution", kept.scannerResolution);
    group.SetInt(u"Scanner pixel type", kept.scannerPixelType);
    group.SetFlag(u"Faster automatic scan 2", kept.fasterAutomaticScan != 0);
    group.SetInt(u"Output Drag Mode", kept.outputDragMode);
    group.SetFlag(u"Quick Prefs", kept.quickPrefs != 0);
    group.SetFlag(u"Splash screen", kept.splashScreen != 0);
    group.SetFlag(u"Playback Ignores repeats", MidiWriterSettings.ignoreRepeats);
    group.SetFlag(u"Playback systems", kept.playbackSystems != 0);
    group.SetFlag(u"Use Tessarelle Keypad", kept.useKeypad != 0);
    group.SetFlag(u"Automatic page margins", ScoreDocumentServices.autoPageMarginsSetting != 0);
    group.SetInt(u"Auto save period", ScoreDocumentServices.backupIntervalMinutes);
    group.SetFlag(u"Anti aliase image", kept.imageSmoothing != 0);
    group.SetFlag(u"Wait for user before scanning", kept.waitForUserBeforeScan != 0);
}

void ReadGlobalSettings() {
    const OpenedGroup group(kGlobalGroup);
    ReadingSettingsRecord& reading = ReadingSettings;
    KeptSettingsRecord& kept = KeptSettings;

    kept.detailPlacement.width = group.Int(u"Detail width", 200);
    kept.detailPlacement.height = group.Int(u"Detail height", 300);
    kept.rhythmErrorsPlacement.width = group.Int(u"Rhythm errors width", 200);
    kept.rhythmErrorsPlacement.height = group.Int(u"Rhythm errors height", 300);
    kept.showBadTiming = group.Byte(u"Show bad timing", true);
    kept.showAttachment = group.Byte(u"Show attachment", true);
    kept.showVoiceNumbers = group.Byte(u"Show voice numbers", true);
    kept.shadeUnhighlightedMusic = group.Byte(u"Shade unhighlighted music", true);
    kept.translucentWindows = group.Byte(u"Translucent Windows", true);
    kept.openFilter = static_cast<uint8_t>(group.Int(u"Open Filter", 0));
    kept.saveFilter = static_cast<uint8_t>(group.Int(u"Save Filter", 0));
    group.Text(u"Open Directory", u"", kept.openDirectory, kSettingsFolderUnits);
    group.Text(u"Save Directory", u"", kept.saveDirectory, kSettingsFolderUnits);
    DefaultFolders(group);
    kept.printGuitarTabRhythm = group.Byte(u"Print guitar tab rhythm", true);
    group.Text(u"Web Browser File", u"", kept.webBrowserFile, kSettingsFolderUnits);
    kept.viewToolbar = group.Byte(u"View toolbar", true);
    ScanPreviewArea.left = group.Int(u"Scanning preview area left", -1);
    ScanPreviewArea.right = group.Int(u"Scanning preview area right", -1);
    ScanPreviewArea.top = group.Int(u"Scanning preview area top", -1);
    ScanPreviewArea.bottom = group.Int(u"Scanning preview area bottom", -1);
    kept.previewResolution = group.Int(u"Preview resolution", 50);
    kept.viewPalette = group.Byte(u"View palette", true);
    kept.viewFullDetail = group.Byte(u"View full detail", true);
    kept.viewRhythmErrors = group.Byte(u"View rhythm errors", true);
    ReadPlacement(group, u"Detail x-offset", u"Detail y-offset", &kept.detailPlacement, -16, 0);
    ReadPlacement(group, u"Palette x-offset", u"Palette y-offset", &kept.palettePlacement, -16, -16);
    ReadPlacement(group, u"Rhythm errors x-offset", u"Rhythm errors y-offset", &kept.rhythmErrorsPlacement,
                  16, -16);
    kept.detailPlacement.corner = static_cast<uint8_t>(group.Int(u"Detail anchor", 1));
    kept.palettePlacement.corner = static_cast<uint8_t>(group.Int(u"Palette anchor", 3));
    kept.rhythmErrorsPlacement.corner = static_cast<uint8_t>(group.Int(u"Rhythm errors anchor", 2));
    ScanSettings.resolution = group.Int(u"Scan resolution", kDefaultScanResolution);
    reading.showBWWarning = group.Byte(u"Show BWWarning dialog", true);
    kept.showPBWarning = group.Byte(u"Show PBWarning dialog", true);
    MidiWriterSettings.optimiseForPlayback = group.Flag(u"Optimise MIDI for playback", true);
    MidiWriterSettings.oneVoicePerTrack = group.Flag(u"One voice per MIDI track", false);
    kept.showBTWarning = group.Byte(u"Show BTWarning dialog", true);
    reading.showAccuracyWarning = group.Byte(u"Show AccuracyWarning dialog", true);
    kept.showHandwrittenWarning = group.Byte(u"Show HandwrittenWarning dialog", true);
    kept.showDottedStavesWarning = group.Byte(u"Show DottedStavesWarning dialog", true);
    kept.showBadStavesWarning = group.Byte(u"Show BadStavesWarning dialog", true);
    reading.bracketTuplets = group.Byte(u"Bracket tuplets", true);
    kept.installForMacOS9 = group.Byte(u"Install for MacOS9", true);
    kept.showTwainWarning = group.Byte(u"Show TWAIN Warning Dialog", true);
    kept.showTigerScanWarning = group.Byte(u"Show Tiger Scan Warning dialog", true);
    // The list holds five entries; a stored count outside 0 to 5 would reach past it.
    const int32_t recent = group.Int(u"Number of recent files", 0);
    RecentDocuments.count = std::clamp<int32_t>(recent, 0, kRecentDocuments);
    for (int n = 0; n < RecentDocuments.count; ++n) {
        char16_t key[kKeyUnits];
        RecentFileKey(n, key);
        group.Text(key, u"", RecentDocuments.paths[n], kPathCapacity);
    }
    kept.pagesPaneWidth = group.Int(u"View Pages Pane Size X", 260);
    const int32_t runs = group.Int(u"Product run", 0);
    kept.productRun = runs < INT32_MAX ? runs + 1 : runs;

    kept.scanInGreyShades = 1;
    kept.showScannedPageWarning = 0;
}

void WriteGlobalSettings() {
    const OpenedGroup group(kGlobalGroup);
    const ReadingSettingsRecord& reading = ReadingSettings;
    const KeptSettingsRecord& kept = KeptSettings;

    group.SetInt(u"Detail width", kept.detailPlacement.width);
    group.SetInt(u"Detail height", kept.detailPlacement.height);
    group.SetInt(u"Rhythm errors width", kept.rhythmErrorsPlacement.width);
    group.SetInt(u"Rhythm errors height", kept.rhythmErrorsPlacement.height);
    group.SetFlag(u"Show bad timing", kept.showBadTiming != 0);
    group.SetFlag(u"Show attachment", kept.showAttachment != 0);
    group.SetFlag(u"Show voice numbers", kept.showVoiceNumbers != 0);
    group.SetFlag(u"Shade unhighlighted music", kept.shadeUnhighlightedMusic != 0);
    group.SetFlag(u"Translucent Windows", kept.translucentWindows != 0);
    group.SetInt(u"Open Filter", kept.openFilter);
    group.SetInt(u"Save Filter", kept.saveFilter);
    group.SetText(u"Open Directory", kept.openDirectory);
    group.SetText(u"Save Directory", kept.saveDirectory);
    group.SetFlag(u"Print guitar tab rhythm", kept.printGuitarTabRhythm != 0);
    group.SetText(u"Web Browser File", kept.webBrowserFile);
    group.SetFlag(u"View toolbar", kept.viewToolbar != 0);
    group.SetInt(u"Scanning preview area left", ScanPreviewArea.left);
    group.SetInt(u"Scanning preview area right", ScanPreviewArea.right);
    group.SetInt(u"Scanning preview area top", ScanPreviewArea.top);
    group.SetInt(u"Scanning preview area bottom", ScanPreviewArea.bottom);
    group.SetInt(u"Preview resolution", kept.previewResolution);
    group.SetFlag(u"View palette", kept.viewPalette != 0);
    group.SetFlag(u"View full detail", kept.viewFullDetail != 0);
    group.SetFlag(u"View rhythm errors", kept.viewRhythmErrors != 0);
    group.SetInt(u"Detail x-offset", kept.detailPlacement.offsetX);
    group.SetInt(u"Detail y-offset", kept.detailPlacement.offsetY);
    group.SetInt(u"Palette x-offset", kept.palettePlacement.offsetX);
    group.SetInt(u"Palette y-offset", kept.palettePlacement.offsetY);
    group.SetInt(u"Rhythm errors x-offset", kept.rhythmErrorsPlacement.offsetX);
    group.SetInt(u"Rhythm errors y-offset", kept.rhythmErrorsPlacement.offsetY);
    group.SetInt(u"Detail anchor", kept.detailPlacement.corner);
    group.SetInt(u"Palette anchor", kept.palettePlacement.corner);
    group.SetInt(u"Rhythm errors anchor", kept.rhythmErrorsPlacement.corner);
    group.SetInt(u"Scan resolution", ScanSettings.resolution);
    group.SetFlag(u"Show BWWarning dialog", reading.showBWWarning != 0);
    group.SetFlag(u"Show PBWarning dialog", kept.showPBWarning != 0);
    group.SetFlag(u"Optimise MIDI for playback", MidiWriterSettings.optimiseForPlayback);
    group.SetFlag(u"One voice per MIDI track", MidiWriterSettings.oneVoicePerTrack);
    group.SetFlag(u"Show BTWarning dialog", kept.showBTWarning != 0);
    group.SetFlag(u"Show AccuracyWarning dialog", reading.showAccuracyWarning != 0);
    group.SetFlag(u"Show HandwrittenWarning dialog", kept.showHandwrittenWarning != 0);
    group.SetFlag(u"Show DottedStavesWarning dialog", kept.showDottedStavesWarning != 0);
    group.SetFlag(u"Show BadStavesWarning dialog", kept.showBadStavesWarning != 0);
    group.SetFlag(u"Bracket tuplets", reading.bracketTuplets != 0);
    group.SetFlag(u"Install for MacOS9", kept.installForMacOS9 != 0);
    group.SetFlag(u"Show TWAIN Warning Dialog", kept.showTwainWarning != 0);
    group.SetFlag(u"Show Tiger Scan Warning dialog", kept.showTigerScanWarning != 0);
    const int32_t recent = std::clamp<int32_t>(RecentDocuments.count, 0, kRecentDocuments);
    group.SetInt(u"Number of recent files", recent);
    for (int n = 0; n < recent; ++n) {
        char16_t key[kKeyUnits];
        RecentFileKey(n, key);
        group.SetText(key, RecentDocuments.paths[n]);
    }
    group.SetInt(u"View Pages Pane Size X", kept.pagesPaneWidth);
    group.SetInt(u"Product run", kept.productRun);
    group.SetFlag(u"Scan in grey shades", kept.scanInGreyShades != 0);
    group.SetFlag(u"Show Scanned Page Warning dialog", kept.showScannedPageWarning != 0);
    group.SetFlag(u"Show startup dialog", kept.showStartupDialog != 0);
}

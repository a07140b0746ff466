// The two settings groups. Every value goes through the settings store for the current user: yes/no
// values as the texts "True" and "False", numbers as integers, texts as texts. The keys are read and
// written in a fixed order, the order the groups have always had.
#include "shell/settings_groups.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "documents/page_store/page_store_services.h"
#include "documents/score_document/recent_documents.h"
#include "documents/score_document/score_document_services.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/settings_store.h"
#include "foundation/text/formatter.h"
#include "foundation/text/wide_adapters.h"
#include "output/midi/midi_file_writer.h"
#include "recognition/page_image_holder.h"
#include "shell/reading_settings.h"
#include "shell/scan_settings.h"

// Moves the run's settings between the settings store and the global records that hold them. Each
// of the two groups is described by a table of keys, built afresh for each read or write, whose
// entries point straight at the fields. Reading and writing walk that same table, so a key's name,
// field, kind and default stand in one place. An opened group object wraps the store's handle for
// the length of one walk and closes it afterwards. Keys that need more than one field carry their
// own functions. Reading has to come before writing, or the fields' initial values would replace
// what is stored.
KeptSettingsRecord KeptSettings;

namespace {

// The store finds values by these texts and by the key names in the tables below. Changing one
// leaves the value stored under the old name unread, and the default takes its place.
constexpr const char16_t* kGeneralGroup = u"General settings";
constexpr const char16_t* kGlobalGroup = u"Global settings";
// Has to match the length of ReadingSettings.readTextType, since the table takes the address of
// each element up to this count.
constexpr int kReadTextTypes = 32;
constexpr int32_t kDefaultAutoSaveMinutes = 5;
constexpr int kKeyUnits = 64;
constexpr int kFolderNameUnits = 256;

// Opens the group on construction and closes it (opens "no group") when the keys are done.
class OpenedGroup {
public:
    // Opening and closing go through the same store call, so one group is meant to be open at a
    // time: let one object go out of scope before making the next.
    explicit OpenedGroup(const char16_t* name) : handle_(Prefs_OpenGroup(name, 0)) {}
    ~OpenedGroup() { Prefs_OpenGroup(nullptr, 0); }
    // A copy would close the group when it is destroyed, while the first object is still using the
    // handle.
    OpenedGroup(const OpenedGroup&) = delete;
    OpenedGroup& operator=(const OpenedGroup&) = delete;

    // Set exactly when the stored text is "True" in any mix of cases; anything else stored is clear.
    bool Flag(const char16_t* name, bool fallback) const {
        // The default is passed as text too, so a key with nothing stored goes through the same
        // test as a stored one.
        const char16_t* text = Prefs_GetString(handle_, name, fallback ? u"True" : u"False", true);
        return IsTrueText(text);
    }
    uint8_t Byte(const char16_t* name, bool fallback) const { return Flag(name, fallback) ? 1 : 0; }
    int32_t Int(const char16_t* name, int32_t fallback) const {
        return Prefs_GetInt(handle_, name, fallback, true);
    }
    // capacity counts char16_t units, not bytes, and has to be the real size of the field behind
    // out.
    void Text(const char16_t* name, const char16_t* fallback, char16_t* out, int capacity) const {
        u16copy_bounded(out, capacity, Prefs_GetString(handle_, name, fallback, true));
    }

    // A value the store holds already is not written again: every write replaces the store's file and
    // waits for the disc, and most runs change one or two of the groups' keys.
    void SetFlag(const char16_t* name, bool on) const { SetText(name, on ? u"True" : u"False"); }
    // The number is compared as decimal text, because the check for an unchanged value works on
    // texts. Should the store answer it in another form, the comparison fails and the number is
    // simply written again. The longest value, -2147483648, takes 11 units and a terminator, which
    // fits in the 16.
    void SetInt(const char16_t* name, int32_t value) const {
        char16_t decimal[16];
        Str_Format(decimal, 16, u"%d", value);
        if (!Holds(name, decimal)) {
            Prefs_SetInt(handle_, name, value, true);
        }
    }
    void SetText(const char16_t* name, const char16_t* text) const {
        // A null text is compared as an empty one, so it causes no write when an empty text is
        // stored already.
        if (!Holds(name, text != nullptr ? text : u"")) {
            Prefs_SetString(handle_, name, text, true);
        }
    }

private:
    // A key that holds nothing answers the marker, which no value of the groups is.
    bool Holds(const char16_t* name, const char16_t* text) const {
        // Passing the marker as the default tells a missing key from one that holds an empty text.
        // With a plain empty default, an empty value would look stored already and its key would
        // never be made.
        static constexpr char16_t kNothing[] = u"\u0001<nothing stored>";
        // The first test keeps a text equal to the marker from passing as stored when the key is
        // in fact missing. The comparison is exact, so a stored "true" differs from "True" and is
        // rewritten in the standard form.
        return u16cmp(text, kNothing) != 0 &&
               u16cmp(Prefs_GetString(handle_, name, kNothing, true), text) == 0;
    }

    static bool IsTrueText(const char16_t* text) {
        if (text == nullptr) {
            return false;
        }
        // Walks both texts together. A shorter text such as "Tru" fails when its terminator meets
        // the "e", so nothing beyond its end is read.
        const char16_t* expected = u"true";
        for (; *expected != 0; ++text, ++expected) {
            // Only the letters A to Z are folded, by arithmetic, so the result does not depend on
            // the locale.
            const char16_t unit = (*text >= u'A' && *text <= u'Z') ? *text - u'A' + u'a' : *text;
            if (unit != *expected) {
                return false;
            }
        }
        // Rejects longer texts: "Truer" matches all four letters but still has an "r" here.
        return *text == 0;
    }

    int handle_;
};

// key must have room for kKeyUnits units, as the formatter is given that size whatever the caller
// passes. The same holds for the recent-file keys.
void ReadTextTypeKey(int n, char16_t* key) {
    Str_Format(key, kKeyUnits, u"Read text type %d", n);
}

void RecentFileKey(int n, char16_t* key) {
    Str_Format(key, kKeyUnits, u"Recent file %d", n);
}

// Both folder settings are reset together when either is empty: to "My Scanned Music" (the text of the
// message key) in the user's documents folder, which is made when it is not there. Without a documents
// folder each key is read again with an empty default.
void DefaultFolders(const OpenedGroup& group, const char16_t*) {
    // Works on values already read, so its entry in the table has to stay after both directory
    // keys. Placed earlier, it would judge fields that are not filled yet.
    if (KeptSettings.openDirectory[0] != 0 && KeptSettings.saveDirectory[0] != 0) {
        return;
    }
    char16_t name[kFolderNameUnits];
    LoadStringByKey(nullptr, "MGS_myscannedmusic", name, kFolderNameUnits);
    struct Folder {
        const char16_t* key;
        char16_t* value;
    };
    // The entries hold pointers to the kept fields, so writing through folder.value changes
    // KeptSettings itself although the entry is const.
    for (const Folder& folder : {Folder{u"Open Directory", KeptSettings.openDirectory},
                                 Folder{u"Save Directory", KeptSettings.saveDirectory}}) {
        char16_t documents[kPathCapacity];
        if (!Path_DocumentsFolder(documents)) {
            // The second reading brings back whatever is stored, so if just one of the two was
            // empty, the other keeps its stored folder.
            group.Text(folder.key, u"", folder.value, kSettingsFolderUnits);
            continue;
        }
        // With documents at "/home/user/Documents" and the name "My Scanned Music", both settings
        // become "/home/user/Documents/My Scanned Music". The second pass normally finds the
        // folder the first one made. The paths reach the store only when the group is next
        // written.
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

// One key of a group as reading and writing both see it. The kinds: a yes/no value held as a byte or a
// bool, an integer, a small integer held as a byte, an integer of which only positive values are taken
// (anything else reads as the default), a text, or a step of its own (a key whose value is not one field,
// or work between keys).
enum class KeyKind : uint8_t { kFlag, kBoolFlag, kInt, kSmallInt, kPositiveInt, kText, kStep };

using ReadStep = void (*)(const OpenedGroup& group, const char16_t* key);
using WriteStep = void (*)(const OpenedGroup& group, const char16_t* key);

// One row of a group's table. The kind decides which of the pointers is used, and the others stay
// null, so kind and pointer have to be set together; the small builders below do that. The row
// does not own the field it points to, which has to outlive the table; the fields used here are
// all in global records.
struct SettingKey {
    // A string of its own rather than a pointer, because some names are formatted in a local
    // buffer that is gone before the table is used.
    std::u16string key;
    KeyKind kind = KeyKind::kStep;
    uint8_t* byte = nullptr;    // kFlag, kSmallInt
    bool* flag = nullptr;       // kBoolFlag
    int32_t* number = nullptr;  // kInt, kPositiveInt
    char16_t* text = nullptr;   // kText, of capacity units
    int capacity = 0;
    int32_t fallback = 0;
    // The default is 0 (no) where Ostinel is installed.
    bool ostinelClears = false;
    // Written from its field, never read: reading sets the field itself.
    bool writeOnly = false;
    ReadStep read = nullptr;
    WriteStep write = nullptr;
};

// The type of the field's address picks between this and the next overload, so a table entry looks
// the same for a byte and for a bool.
SettingKey Flag(const char16_t* key, uint8_t* field, bool fallback) {
    SettingKey k{key, KeyKind::kFlag};
    k.byte = field;
    k.fallback = fallback ? 1 : 0;
    return k;
}

SettingKey Flag(const char16_t* key, bool* field, bool fallback) {
    SettingKey k{key, KeyKind::kBoolFlag};
    k.flag = field;
    k.fallback = fallback ? 1 : 0;
    return k;
}

// Serves both integer kinds, which share the number pointer. Passing kPositiveInt changes only how
// the value is read, not how it is written.
SettingKey Int(const char16_t* key, int32_t* field, int32_t fallback, KeyKind kind = KeyKind::kInt) {
    SettingKey k{key, kind};
    k.number = field;
    k.fallback = fallback;
    return k;
}

SettingKey SmallInt(const char16_t* key, uint8_t* field, int32_t fallback) {
    SettingKey k{key, KeyKind::kSmallInt};
    k.byte = field;
    k.fallback = fallback;
    return k;
}

SettingKey Text(const char16_t* key, char16_t* field, int capacity) {
    SettingKey k{key, KeyKind::kText};
    k.text = field;
    k.capacity = capacity;
    return k;
}

// Either function may be null, in which case that direction does nothing for the key.
SettingKey Step(const char16_t* key, ReadStep read, WriteStep write) {
    SettingKey k{key, KeyKind::kStep};
    k.read = read;
    k.write = write;
    return k;
}

// Takes a finished row and returns it with one mark added, so it can wrap the result of another
// builder inside the table.
SettingKey OstinelClears(SettingKey k) {
    k.ostinelClears = true;
    return k;
}

SettingKey WriteOnly(SettingKey k) {
    k.writeOnly = true;
    return k;
}

// Fills the fields in table order, which matters to steps that rely on keys read before them.
void ReadKeys(const OpenedGroup& group, const std::vector<SettingKey>& keys, bool ostinel) {
    for (const SettingKey& k : keys) {
        const char16_t* key = k.key.c_str();
        // Only the default changes, never a stored value: "Output Drag Mode" falls back to 0
        // instead of 1 when ostinel is true, but a stored 1 is still read as 1.
        const int32_t fallback = k.ostinelClears && ostinel ? 0 : k.fallback;
        // Leaves the field alone; the functions that read a group set these fields once the walk
        // is over.
        if (k.writeOnly) {
            continue;
        }
        switch (k.kind) {
            case KeyKind::kFlag:
                *k.byte = group.Byte(key, fallback != 0);
                break;
            case KeyKind::kBoolFlag:
                *k.flag = group.Flag(key, fallback != 0);
                break;
            case KeyKind::kInt:
                *k.number = group.Int(key, fallback);
                break;
            // The field is one byte wide, so values from 0 to 255 come through the cast unchanged.
            case KeyKind::kSmallInt:
                *k.byte = static_cast<uint8_t>(group.Int(key, fallback));
                break;
            case KeyKind::kPositiveInt: {
                // For "Auto save period", whose default is 5, a stored 0 or -3 reads as 5 and a
                // stored 1 stays 1.
                const int32_t value = group.Int(key, fallback);
                *k.number = value > 0 ? value : fallback;
                break;
            }
            case KeyKind::kText:
                group.Text(key, u"", k.text, k.capacity);
                break;
            case KeyKind::kStep:
                if (k.read != nullptr) {
                    k.read(group, key);
                }
                break;
        }
    }
}

// Does not look at the write-only mark, which is how those keys get stored. Defaults play no part
// either: each key takes the present value of its field, and the group skips the ones that have
// not changed.
void WriteKeys(const OpenedGroup& group, const std::vector<SettingKey>& keys) {
    for (const SettingKey& k : keys) {
        const char16_t* key = k.key.c_str();
        switch (k.kind) {
            case KeyKind::kFlag:
                group.SetFlag(key, *k.byte != 0);
                break;
            case KeyKind::kBoolFlag:
                group.SetFlag(key, *k.flag);
                break;
            case KeyKind::kInt:
            // Written as it stands; the check for a positive value is made on reading.
            case KeyKind::kPositiveInt:
                group.SetInt(key, *k.number);
                break;
            case KeyKind::kSmallInt:
                group.SetInt(key, *k.byte);
                break;
            case KeyKind::kText:
                group.SetText(key, k.text);
                break;
            case KeyKind::kStep:
                // The step that fills in default folders has no write function, so nothing is
                // stored under its empty key.
                if (k.write != nullptr) {
                    k.write(group, key);
                }
                break;
        }
    }
}

// Two flags, one value: the reading's and the score document's.
void ReadPageMargins(const OpenedGroup& group, const char16_t* key) {
    // The key is read once and copied, so both flags start the run equal.
    ReadingSettings.automaticPageMargins = group.Byte(key, true);
    ScoreDocumentServices.autoPageMarginsSetting = ReadingSettings.automaticPageMargins;
}

// The score document's flag is the one stored. A change made to the reading's flag alone lasts
// only for the run.
void WritePageMargins(const OpenedGroup& group, const char16_t* key) {
    group.SetFlag(key, ScoreDocumentServices.autoPageMarginsSetting != 0);
}

// The list holds five entries; a stored count outside 0 to 5 would reach past it.
void ReadRecentFiles(const OpenedGroup& group, const char16_t* key) {
    const int32_t recent = group.Int(key, 0);
    // A stored 9 becomes 5 and a stored -1 becomes 0, so the loop below stays inside the array.
    // Paths from the count on are not touched.
    RecentDocuments.count = std::clamp<int32_t>(recent, 0, kRecentDocuments);
    for (int n = 0; n < RecentDocuments.count; ++n) {
        char16_t fileKey[kKeyUnits];
        // The names count from zero: a list of two is held in "Recent file 0" and "Recent file 1".
        RecentFileKey(n, fileKey);
        group.Text(fileKey, u"", RecentDocuments.paths[n], kPathCapacity);
    }
}

void WriteRecentFiles(const OpenedGroup& group, const char16_t* key) {
    // Clamped again, because the count may have changed since it was read and indexes the same
    // array here.
    const int32_t recent = std::clamp<int32_t>(RecentDocuments.count, 0, kRecentDocuments);
    group.SetInt(key, recent);
    // When the list has become shorter, keys beyond the new count stay in the store. Reading stops
    // at the stored count, so they do not come back.
    for (int n = 0; n < recent; ++n) {
        char16_t fileKey[kKeyUnits];
        RecentFileKey(n, fileKey);
        group.SetText(fileKey, RecentDocuments.paths[n]);
    }
}

// The stored count of earlier starts, plus this one.
void ReadRunCount(const OpenedGroup& group, const char16_t* key) {
    const int32_t runs = group.Int(key, 0);
    // With nothing stored the first run gets 1. At INT32_MAX the count stays put, since adding one
    // would overflow a signed integer. The new count is stored when the group is written, so a run
    // that never writes it is not counted.
    KeptSettings.productRun = runs < INT32_MAX ? runs + 1 : runs;
}

void WriteRunCount(const OpenedGroup& group, const char16_t* key) {
    group.SetInt(key, KeptSettings.productRun);
}

// The keys of each group in their order.
std::vector<SettingKey> GeneralKeys() {
    ReadingSettingsRecord& reading = ReadingSettings;
    KeptSettingsRecord& kept = KeptSettings;
    std::vector<SettingKey> keys = {
        Flag(u"Read slurs, hairpins and ties", &reading.readSlurs, true),
        Flag(u"Read text", &reading.readText, true),
    };
    for (int n = 0; n < kReadTextTypes; ++n) {
        char16_t key[kKeyUnits];
        ReadTextTypeKey(n, key);
        // The name is copied into the row, so the buffer can be reused on the next turn. Types 4
        // and 14 default to off, the same as the initial values in ReadingSettings; the two lists
        // should change together.
        keys.push_back(Flag(key, &reading.readTextType[n], n != 4 && n != 14));
    }
    const std::vector<SettingKey> rest = {
        Flag(u"Read articulation", &reading.readArticulation, true),
        Flag(u"Read small notes", &reading.readSmallNotes, true),
        Flag(u"Read guitar frames", &reading.readGuitarFrames, true),
        Flag(u"Read handwritten music", &reading.readHandwrittenMusic, false),
        Flag(u"Transposing staves", &reading.transposingStaves, false),
        Flag(u"QNT Narrow strokes", &kept.qntNarrowStrokes, false),
        Flag(u"QNT Bidirectional beams", &kept.qntBidirectionalBeams, false),
        Int(u"QNT Current Style", &kept.qntCurrentStyle, 0),
        Flag(u"Advanced Correction", &reading.advancedCorrection, true),
        Flag(u"Auto Read Always", &PageStoreServices.autoReadAlways, true),
        Flag(u"Read in one voice only", &reading.readInOneVoiceOnly, false),
        Flag(u"Auto rotate", &reading.autoRotate, true),
        Flag(u"Move output scan", &kept.moveOutputScan, false),
        Int(u"Instrument language", &reading.instrumentLanguage, 0),
        Int(u"Scanning interface", &reading.scanningInterface, 2),
        Text(u"Selected scanner", kept.selectedScanner, kSelectedScannerUnits),
        Int(u"Scanner resolution", &kept.scannerResolution, 300),
        Int(u"Scanner pixel type", &kept.scannerPixelType, 1),
        Flag(u"Faster automatic scan 2", &kept.fasterAutomaticScan, false),
        OstinelClears(Int(u"Output Drag Mode", &kept.outputDragMode, 1)),
        Flag(u"Quick Prefs", &kept.quickPrefs, true),
        Flag(u"Splash screen", &kept.splashScreen, true),
        Flag(u"Playback Ignores repeats", &MidiWriterSettings.ignoreRepeats, false),
        Flag(u"Playback systems", &kept.playbackSystems, true),
        OstinelClears(Flag(u"Use Tessarelle Keypad", &kept.useKeypad, true)),
        Step(u"Automatic page margins", ReadPageMargins, WritePageMargins),
        Int(u"Auto save period", &ScoreDocumentServices.backupIntervalMinutes, kDefaultAutoSaveMinutes,
            KeyKind::kPositiveInt),
        WriteOnly(Flag(u"Anti aliase image", &kept.imageSmoothing, true)),
        WriteOnly(Flag(u"Wait for user before scanning", &kept.waitForUserBeforeScan, true)),
    };
    // Appending at the end puts these keys after the text types, as the order requires.
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

// The step with the empty name uses its place in the list and not a key: it follows the two
// directory keys so that it can check both. The scan resolution takes its default from the
// constant that also initialises its field.
std::vector<SettingKey> GlobalKeys() {
    ReadingSettingsRecord& reading = ReadingSettings;
    KeptSettingsRecord& kept = KeptSettings;
    return {
        Int(u"Detail width", &kept.detailPlacement.width, 200),
        Int(u"Detail height", &kept.detailPlacement.height, 300),
        Int(u"Rhythm errors width", &kept.rhythmErrorsPlacement.width, 200),
        Int(u"Rhythm errors height", &kept.rhythmErrorsPlacement.height, 300),
        Flag(u"Show bad timing", &kept.showBadTiming, true),
        Flag(u"Show attachment", &kept.showAttachment, true),
        Flag(u"Show voice numbers", &kept.showVoiceNumbers, true),
        Flag(u"Shade unhighlighted music", &kept.shadeUnhighlightedMusic, true),
        Flag(u"Translucent Windows", &kept.translucentWindows, true),
        SmallInt(u"Open Filter", &kept.openFilter, 0),
        SmallInt(u"Save Filter", &kept.saveFilter, 0),
        Text(u"Open Directory", kept.openDirectory, kSettingsFolderUnits),
        Text(u"Save Directory", kept.saveDirectory, kSettingsFolderUnits),
        Step(u"", DefaultFolders, nullptr),
        Flag(u"Print guitar tab rhythm", &kept.printGuitarTabRhythm, true),
        Text(u"Web Browser File", kept.webBrowserFile, kSettingsFolderUnits),
        Flag(u"View toolbar", &kept.viewToolbar, true),
        Int(u"Scanning preview area left", &ScanPreviewArea.left, -1),
        Int(u"Scanning preview area right", &ScanPreviewArea.right, -1),
        Int(u"Scanning preview area top", &ScanPreviewArea.top, -1),
        Int(u"Scanning preview area bottom", &ScanPreviewArea.bottom, -1),
        Int(u"Preview resolution", &kept.previewResolution, 50),
        Flag(u"View palette", &kept.viewPalette, true),
        Flag(u"View full detail", &kept.viewFullDetail, true),
        Flag(u"View rhythm errors", &kept.viewRhythmErrors, true),
        Int(u"Detail x-offset", &kept.detailPlacement.offsetX, -16),
        Int(u"Detail y-offset", &kept.detailPlacement.offsetY, 0),
        Int(u"Palette x-offset", &kept.palettePlacement.offsetX, -16),
        Int(u"Palette y-offset", &kept.palettePlacement.offsetY, -16),
        Int(u"Rhythm errors x-offset", &kept.rhythmErrorsPlacement.offsetX, 16),
        Int(u"Rhythm errors y-offset", &kept.rhythmErrorsPlacement.offsetY, -16),
        SmallInt(u"Detail anchor", &kept.detailPlacement.corner, 1),
        SmallInt(u"Palette anchor", &kept.palettePlacement.corner, 3),
        SmallInt(u"Rhythm errors anchor", &kept.rhythmErrorsPlacement.corner, 2),
        Int(u"Scan resolution", &ScanSettings.resolution, kDefaultScanResolution),
        Flag(u"Show BWWarning dialog", &reading.showBWWarning, true),
        Flag(u"Show PBWarning dialog", &kept.showPBWarning, true),
        Flag(u"Optimise MIDI for playback", &MidiWriterSettings.optimiseForPlayback, true),
        Flag(u"One voice per MIDI track", &MidiWriterSettings.oneVoicePerTrack, false),
        Flag(u"Show BTWarning dialog", &kept.showBTWarning, true),
        Flag(u"Show AccuracyWarning dialog", &reading.showAccuracyWarning, true),
        Flag(u"Show HandwrittenWarning dialog", &kept.showHandwrittenWarning, true),
        Flag(u"Show DottedStavesWarning dialog", &kept.showDottedStavesWarning, true),
        Flag(u"Show BadStavesWarning dialog", &kept.showBadStavesWarning, true),
        Flag(u"Bracket tuplets", &reading.bracketTuplets, true),
        Flag(u"Install for MacOS9", &kept.installForMacOS9, true),
        Flag(u"Show TWAIN Warning Dialog", &kept.showTwainWarning, true),
        Flag(u"Show Tiger Scan Warning dialog", &kept.showTigerScanWarning, true),
        Step(u"Number of recent files", ReadRecentFiles, WriteRecentFiles),
        Int(u"View Pages Pane Size X", &kept.pagesPaneWidth, 260),
        Step(u"Product run", ReadRunCount, WriteRunCount),
        WriteOnly(Flag(u"Scan in grey shades", &kept.scanInGreyShades, true)),
        WriteOnly(Flag(u"Show Scanned Page Warning dialog", &kept.showScannedPageWarning, false)),
        WriteOnly(Flag(u"Show startup dialog", &kept.showStartupDialog, false)),
    };
}

}  // namespace

void ReadGeneralSettings() {
    // Has to be a named variable: a temporary would be destroyed at the end of the statement and
    // close the group before any key is read.
    const OpenedGroup group(kGeneralGroup);
    ReadKeys(group, GeneralKeys(), OstinelInstalled());
    // Held by no key of their own, or only written.
    KeptSettingsRecord& kept = KeptSettings;
    // Set after the walk, which skips write-only keys. The tab number mode and the height have no
    // key at all, so each reading of the group puts them back to these values.
    kept.imageSmoothing = 1;
    kept.tabNumberMode = 4;
    kept.waitForUserBeforeScan = 1;
    kept.readAsHeight = 36;
}

void WriteGeneralSettings() {
    // The group closes when the function returns, after the last key has been written.
    const OpenedGroup group(kGeneralGroup);
    WriteKeys(group, GeneralKeys());
}

void ReadGlobalSettings() {
    const OpenedGroup group(kGlobalGroup);
    // No key of this group is marked for the Ostinel default, so false changes nothing here.
    // Marking one would mean passing the real answer, as the general group does.
    ReadKeys(group, GlobalKeys(), false);
    // These two have write-only keys and so get their values here. The startup dialog's flag, also
    // write-only, is not set by this function and keeps what it held.
    KeptSettings.scanInGreyShades = 1;
    KeptSettings.showScannedPageWarning = 0;
}

void WriteGlobalSettings() {
    const OpenedGroup group(kGlobalGroup);
    // Also stores the raised run count and any default folders chosen while reading, neither of
    // which reaches the store before this.
    WriteKeys(group, GlobalKeys());
}

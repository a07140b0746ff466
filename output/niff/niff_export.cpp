// The NIFF export in three passes: the indexer finds the systems of every stave and where each page's
// texts begin; the strings pass collects every text into the string table in the order in which the
// chunk pass will meet it again; the chunk pass writes the setup section and then the data section.
// The string table's byte offsets are worked out before the part chunks are written, so the parts name
// their own texts whatever the conversion to the system encoding makes of them.
#include "output/niff/niff_export.h"

#include <cstdio>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "documents/score_document/score_document.h"
#include "documents/score_document/score_document_services.h"
#include "documents/score_document/score_pages.h"
#include "documents/score_document/score_settings.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/files/save_target.h"
#include "foundation/messages/check_or_throw.h"
#include "foundation/messages/messages.h"
#include "foundation/text/wide_adapters.h"
#include "output/export_command.h"
#include "output/musicxml/text_item_fields.h"
#include "output/niff/niff_writer.h"
#include "output/niff/niff_writers.h"
#include "output/readers/indexers.h"
#include "output/readers/read_ahead.h"
#include "score/staves/instruments.h"
#include "score/staves/short_stave_names.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_tables.h"

namespace {

struct NiffExportState {
    const char* lastError = nullptr;
};
NiffExportState g_niff;

// The strings pass reads the staves as the writer does, look-ahead included, so that both passes admit
// the same rests and chords and meet the same texts.
class NiffStringsReader : public CTSReaderStrings {
public:
    bool WantsLookAhead() const override { return true; }
};

// The storage lives from the setup section to the end of the data section, and goes on every road out.
class StorageGuard {
public:
    ~StorageGuard() { NIFFIOStorageDelete(storage); }
    NIFFIOStorage* storage = nullptr;
};

// Chunk and tag writers whose results nobody looks at still report their failures; after the first one
// (a full disc, say) the export goes no further than the staff it was writing.
struct StorageWatch {
    uint64_t reportsBefore = 0;
};
StorageWatch g_watch;

void CheckStorageQuiet() {
    if (RIFFIOErrorCount() != g_watch.reportsBefore) {
        throw NiffStorageFailure{"the storage reported a failure"};
    }
}

void Step(bool ok, const char* text) {
    if (!ok) {
        NiffReportFailure(text);
    }
}

int32_t StaveCount() {
    const int32_t streams = ScoreStreamCount();
    return streams < 1 ? 0 : (streams > kStreamSlots ? kStreamSlots : streams) - 1;
}

// Pages that the data section writes: every page break of the staves, and the page after the last one
// when systems stand there (a stream need not end with a page break).
int32_t PageCount(const CTSReaderIndexer& index) {
    const int32_t breaks = index.PageBreaks();
    return index.SystemsOnPage(breaks) > 0 ? breaks + 1 : breaks;
}

// A page's texts are written in its first staff with content; a page without one has nowhere to hold
// them, so neither pass takes them (the passes must meet the same texts).
bool HasPageTexts(const CTSReaderIndexer& index, int32_t page, int32_t firstSystem) {
    if (ScoreStreamTable.base[0] == nullptr || index.PageTextStart(page) >= ScoreStreamTable.used[0]) {
        return false;
    }
    for (int32_t m = firstSystem; m < firstSystem + index.SystemsOnPage(page); ++m) {
        if (index.FirstFilledSystem(m) != nullptr) {
            return true;
        }
    }
    return false;
}

// Puts a reader on the system's place in its stave: its signatures, the start of its first bar.
void StartSystemWalk(CTSReader& reader, const SystemRecord& record, int32_t stave) {
    reader.Begin(record.barTimeSignatures);
    reader.MutableBar().SetTimeSignature(record.timeSignature);
    reader.MutableBar().SetBarStart(record.startPosition);
    reader.SetStream(ScoreStreamTable.base[stave] + record.streamOffset, stave);
}

std::u16string StaveNameText(const char16_t* name) {
    const std::u16string text = name != nullptr ? name : u"";
    return FilterText16(text.c_str(), static_cast<int32_t>(text.size()));
}

void AddText(NiffStringTable& table, const std::u16string& text) {
    auto record = std::make_unique<WStrRecord>();
    record->text = text;
    record->hasText = true;
    table.Add(std::move(record));
}

void CollectNiffStrings(CTSReaderIndexer& index, NiffStringTable& table) {
    index.Run();
    for (int32_t s = 1; s <= StaveCount(); ++s) {
        const char16_t* name = MainPageBuffer.staveNames[s];
        AddText(table, StaveNameText(name));
        AddText(table, StaveNameText(StaveName_Standardise(name)));
    }
    NiffStringsReader reader;
    int32_t m = 0;
    for (int32_t p = 0; p < PageCount(index); ++p) {
        if (HasPageTexts(index, p, m)) {
            reader.Begin(std::deque<FileExporting::CTimeSig>());
            reader.SetStream(ScoreStreamTable.base[0] + index.PageTextStart(p), 0);
            reader.Collect(&table);
        }
        for (int32_t n = index.SystemsOnPage(p); n > 0; --n, ++m) {
            for (int32_t s = 1; s <= StaveCount(); ++s) {
                if (!index.SystemLength(s, m).IsNonZero()) {
                    continue;
                }
                const SystemRecord* record = index.FindSystem(m, s, -1);
                ReaderCheck(record != nullptr);
                StartSystemWalk(reader, *record, s);
                reader.Collect(&table);
            }
        }
    }
}

void WriteNiffSetupSection(NiffStringTable& table, FILE* file, StorageGuard& guard) {
    guard.storage = NIFFIOStorageNewSTDC(file);
    Step(guard.storage != nullptr, "Can't create new NIFFIOStorage");
    Step(NIFFIOStartNiff(), "NIFFIOStoreFormNiff failed");
    Step(NIFFIOStartSetupSection(), "NIFFIOStartSetupSection failed");
    Step(NIFFIOStoreDefaultCLT(), "NIFFIOStoreDefaultCLT failed");
    Step(NIFFIOchunkNiffInfo("6b", 2, 1, 100, -1), "NIFFIOStoreListSetupSection failed");
    Step(NIFFIOStartParts(), "NIFFIOStartParts failed");

    // The byte offsets of the 8-bit texts, worked out before any part names one of them.
    std::vector<NIFFIOStblEntry> entries = table.BuildStblEntries();
    std::vector<int32_t> offsets;
    int32_t running = 0;
    for (const NIFFIOStblEntry& entry : entries) {
        offsets.push_back(running);
        running += static_cast<int32_t>(entry.text.size()) + 1;
    }
    for (int32_t k = 0; k < StaveCount(); ++k) {
        ReaderCheck(static_cast<size_t>(2 * k + 1) < offsets.size());
        int8_t transposition = 0;
        uint8_t keys[kPercussionMapSize] = {};
        Instrument_Lookup(MainPageBuffer.staveNames[k + 1], &transposition, k + 1, keys, nullptr, nullptr);
        Step(NIFFIOchunkPart(k, offsets[size_t(2 * k)], offsets[size_t(2 * k + 1)], 1, -1, -1, transposition),
             "NIFFIOchunkPart failed");
    }

    Step(NIFFIOEndParts(), "NIFFIOEndParts() failed");
    Step(NIFFIOchunkStringTable(), "NIFFIOStringTable failed");
    const int32_t count = static_cast<int32_t>(entries.size());
    Step(NIFFIOStblStore(entries.data(), count) == count, "Couldn't write strings");
    for (size_t i = 0; i < entries.size(); ++i) {
        ReaderCheck(entries[i].offset == offsets[i]);
    }
    Step(NIFFIOEndSetupSection(), "NIFFIOEndSetupSection failed");
    Step(NIFFIOStartDataSection(), "NIFFIOStartDataSection failed");
    table.TakeOffsets(entries);
    // The data section's texts follow the stave names.
    for (int32_t i = 0; i < 2 * StaveCount(); ++i) {
        table.Next();
    }
}

void WriteNiffDataSection(const CTSReaderIndexer& index, NiffStringTable& table) {
    NiffLayoutCursor cursor;
    cursor.pageWidth = ScorePages.pageWidth;
    cursor.pageHeight = ScorePages.pageHeight;
    cursor.staveWidth = ScoreSettings.secondSize;
    cursor.staveHeight = ScoreSettings.staveSize;
    CTSReaderWriter writer;
    writer.SetLayoutCursor(&cursor);
    writer.SetStringTable(&table);
    int32_t m = 0;
    for (int32_t p = 0; p < PageCount(index); ++p) {
        writer.BeginNiffPage();
        const bool pageTexts = HasPageTexts(index, p, m);
        bool first = true;
        int32_t lastX = 0;
        int32_t lastY = 0;
        for (int32_t n = index.SystemsOnPage(p); n > 0; --n, ++m) {
            const SystemRecord* filled = index.FirstFilledSystem(m);
            if (filled == nullptr) {
                continue;
            }
            writer.BeginNiffSystem(filled->valuePair[0], filled->valuePair[1]);
            for (int32_t s = 1; s <= StaveCount(); ++s) {
                const SystemRecord* record = index.FindSystem(m, s, -1);
                ReaderCheck(record != nullptr);
                const bool editorial = ScoreSettings.smallStave[s] != 0;
                if (index.SystemLength(s, m).IsNonZero()) {
                    writer.BeginNiffStaff(record->valuePair[0], record->valuePair[1], s - 1, editorial);
                    lastX = record->valuePair[0];
                    lastY = record->valuePair[1];
                    if (first) {
                        // The page's texts stand in the first staff with content on the page.
                        if (pageTexts) {
                            writer.Begin(record->barTimeSignatures);
                            writer.SetStream(ScoreStreamTable.base[0] + index.PageTextStart(p), 0);
                            writer.WalkSystem();
                        }
                        first = false;
                    }
                    StartSystemWalk(writer, *record, s);
                    writer.WalkSystem();
                } else {
                    writer.BeginNiffStaff(lastX, lastY, s - 1, editorial);
                    int32_t bars = 0;
                    index.LongestSystem(m, &bars);
                    StartSystemWalk(writer, *record, s);
                    writer.WalkEmptySystem(bars);
                }
                NIFFIOEndStaff();
                CheckStorageQuiet();
            }
            NIFFIOEndSystem();
        }
        Step(NIFFIOEndPage(), "NIFFIOEndPage() failed");
    }
    Step(NIFFIOEndDataSection(), "NIFFIOEndDataSection failed");
    Step(NIFFIOEndNiff(), "NIFFIOEndNiff failed");
}

bool Fail(FILE* file, const SaveTarget& save, const char* key) {
    if (file != nullptr) {
        File_Close(file);
    }
    SaveTarget_Abandon(save);
    g_niff.lastError = key;
    Msgs_Report(0, key);
    return false;
}

}  // namespace

const char* LastNiffExportError() {
    return g_niff.lastError;
}

bool ExportNiff(const char16_t* path) {
    g_niff.lastError = nullptr;
    if (PageStartTable.pageCount > 0) {
        WritePageData(false, true, nullptr);
    }
    // A name of our own beside the target, so the rename stays within one file system.
    const SaveTarget save = SaveTarget_For(path, u".tmp-export");
    FILE* file = File_Open(save.WritePath().c_str(), 0x80, true, 0);
    if (file == nullptr) {
        g_niff.lastError = "ER_noopen_";
        return false;
    }
    g_watch.reportsBefore = RIFFIOErrorCount();
    try {
        CTSReaderIndexer index;
        NiffStringTable table;
        StorageGuard guard;
        CollectNiffStrings(index, table);
        WriteNiffSetupSection(table, file, guard);
        WriteNiffDataSection(index, table);
    } catch (const CNiffWriterError&) {
        return Fail(file, save, kErrExportNiff);
    } catch (const NiffStorageFailure&) {
        return Fail(file, save, kErrExportNiff);
    } catch (...) {
        return Fail(file, save, kErrExportNiff);
    }
    // A chunk or tag whose result nobody looked at has still reported its failure.
    bool written =
        RIFFIOErrorCount() == g_watch.reportsBefore && std::fflush(file) == 0 && std::ferror(file) == 0;
    const bool closed = File_Close(file) == nullptr;
    if (!written || !closed || !SaveTarget_Finish(save)) {
        return Fail(nullptr, save, kErrExportNiff);
    }
    File_SetType(path, kKindNiff);
    u16copy_bounded(ScoreDocumentServices.documentPath, kPathCapacity, path);
    CopyNameWithoutExtension(ScoreDocumentServices.documentName, path);
    if (ScoreDocumentServices.setScoreWindowTitle != nullptr) {
        ScoreDocumentServices.setScoreWindowTitle(ScoreDocumentServices.documentName);
    }
    MarkDocumentPagesSaved();
    return true;
}

int ExportNiffCommand(const std::string& out, const std::string& in) {
    return RunExportCommand(out, in, kErrExportNiff, [](const char16_t* path) -> const char* {
        if (ExportNiff(path)) {
            return nullptr;
        }
        return g_niff.lastError != nullptr ? g_niff.lastError : kErrExportNiff;
    });
}

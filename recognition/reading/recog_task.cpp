// The recognition task and its page loop: Recog_Start on the main thread, then Recog_TaskMain on a worker
// task for one page, ending with one event: kind 2 (recognised), kind 1 (given up) or kind 5 (the engine
// stopped). The engine keeps nothing from one page to the next.
#include "recognition/reading/recog_task.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "documents/page_store/page_image_files.h"
#include "documents/page_store/page_store.h"
#include "documents/page_store/scan_intake.h"
#include "documents/pictures/sprite_area.h"
#include "documents/score_document/score_document.h"
#include "documents/score_document/score_settings.h"
#include "engine/engine_config.h"
#include "engine/engine_driver.h"
#include "engine/engine_fatal.h"
#include "engine/page/one_bit_page_image.h"
#include "foundation/messages/messages.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/wide_adapters.h"
#include "recognition/line_removal/handwritten_line_removal.h"
#include "recognition/page_cleanup.h"
#include "recognition/page_image_holder.h"
#include "recognition/page_pixels.h"
#include "recognition/reading/recog_events.h"
#include "recognition/reading/stave_group.h"
#include "recognition/reading/user_cancel.h"
#include "recognition/recog_state.h"
#include "recognition/staves/heavy_ink.h"
#include "score/editing/layout_item_table.h"
#include "score/staves/stave_sampling.h"
#include "score/staves/stave_services.h"
#include "score/streams/page_start_table.h"
#include "shell/reading_settings.h"

RecogStageHooks RecogStages;
bool RecogStavesFoundNow = false;

namespace {

constexpr int32_t kLowestTrustedResolution = 197;
constexpr int32_t kAssumedResolution = 300;
constexpr uint32_t kFreeMemoryFloor = 0x7FFFF;
constexpr uint32_t kPageHandwrittenFlag = 0x1000;
constexpr uint32_t kPageReadInto = 0x80;
constexpr int kStaveTableSlots = 65;
constexpr int kParserOptionsBytes = 1320;
constexpr int32_t kTitleUnits = 32;
constexpr float kEngineProgressFactor = 0.8f;
constexpr uint32_t kLineErasureStop = 0x10000;

struct TaskState {
    void* startLock = nullptr;
    WorkerTask task;
    bool taskStarted = false;
};
TaskState g_task;

// The per-page arrays of one page, freed when it ends.
struct PageWork {
    std::unique_ptr<SymbolRecord[]> symbols{new SymbolRecord[kSymbolsAllocated]};
    std::unique_ptr<NoteRecord[]> notes{new NoteRecord[kNotesAllocated]};
    std::unique_ptr<ArcRecord[]> arcs{new ArcRecord[kArcsAllocated]};
    std::unique_ptr<LineRecord[]> lines{new LineRecord[kLinesAllocated]};
    std::unique_ptr<TextItem[]> texts{new TextItem[kTextItemsAllocated]};
    std::unique_ptr<TextLine[]> textLines{new TextLine[kTextLinesAllocated]};
    std::unique_ptr<ChordFrameRecord[]> frames{new ChordFrameRecord[kChordFramesAllocated]};
    PageArrays arrays;
    StaveRecord staves[kStaveTableSlots] = {};
    int32_t staveCount = 0;
    int16_t boxes[kMaxPageStaves][4] = {};
    std::vector<uint8_t> copy;
    std::vector<uint8_t> second;
    bool engineStarted = false;
    bool parserCreated = false;
    bool parserPageBegun = false;

    PageWork() {
        arrays.symbols = symbols.get();
        arrays.notes = notes.get();
        arrays.arcs = arcs.get();
        arrays.lines = lines.get();
        arrays.texts = texts.get();
        arrays.textLines = textLines.get();
        arrays.frames = frames.get();
    }
};

// The page being worked on: kept here so that the fatal path can release it from the task's top.
std::unique_ptr<PageWork> g_work;

struct OutcomeState {
    std::mutex lock;
    std::map<int32_t, const char*> byPage;
};
OutcomeState g_outcomes;

void NoteOutcome(const char* reason);

PageRecord* CurrentRecord() {
    const int32_t page = RecogState.currentPage;
    return page >= 0 && page < PageTable.count ? &PageTable.records[page] : nullptr;
}

// A page that the task gives up by itself goes back to unread, out of the queue: left selected it would
// be started again at once, for ever. A page stopped by the main thread (a reordered or emptied queue)
// keeps its selection, since the queue decides what happens to it.
void ReturnToUnread() {
    if (PageRecord* record = CurrentRecord()) {
        record->state = kPageUnread;
        record->flags &= ~kPageInReadQueue;
    }
}

void NoteOutcome(const char* reason) {
    const PageRecord* record = CurrentRecord();
    if (record != nullptr) {
        std::lock_guard<std::mutex> guard(g_outcomes.lock);
        g_outcomes.byPage[record->id] = reason;
    }
}

void GiveUp(bool byTask) {
    if (byTask) {
        ReturnToUnread();
    }
    RecogState.stopRequested = true;
    Recog_PostFinished();
}

const char* LanguageName(int32_t setting) {
    switch (setting) {
        case 1:
            return "German";
        case 2:
            return "French";
        case 3:
            return "Spanish";
        case 4:
            return "Italian";
        case 7:
            return "Danish";
        case 9:
            return "Dutch";
        case 103:
            return "Latin";
        default:
            return "English";
    }
}

bool InsideImage(const PageStaffRecord& s, int32_t width, int32_t height) {
    return s.leftX > 0 && s.topY > 0 && s.rightX < width && s.bottomY < height;
}

bool InsideImage(const StaveRecord& s, int32_t width, int32_t height) {
    return s.leftX > 0 && s.topY > 0 && s.rightX < width && s.bottomY < height;
}

// The stored staves, when each is usable: inside the image, and five-line for the parser.
bool StoredStavesUsable(int32_t width, int32_t height) {
    const PageBuffer& buffer = RecogPageBuffer;
    if (buffer.staveCount < 1) {
        return false;
    }
    for (int32_t i = 0; i < buffer.staveCount && i < kPageMaxStaves; ++i) {
        const PageStaffRecord& s = buffer.staves[i];
        if (!InsideImage(s, width, height) || (RecogState.useParser && s.lines != 5)) {
            return false;
        }
    }
    return true;
}

void UseStoredStaves(PageWork* work) {
    PageBuffer& buffer = RecogPageBuffer;
    const int32_t count = std::min<int32_t>(buffer.staveCount, kPageMaxStaves);
    int16_t group = 0;
    int16_t number = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0 && buffer.staves[i].system != buffer.staves[i - 1].system) {
            ++group;
            number = 0;
        }
        work->staves[i] = StaveRecord_FromPageStaff(buffer.staves[i]);
        work->staves[i].system = group;
        // The stored record does not keep the stave's number within its group (from 1).
        work->staves[i].indexInSystem = ++number;
    }
    for (int32_t i = 0; i < count; ++i) {
        buffer.staves[i].system = work->staves[i].system;
        if (!buffer.sampled[i]) {
            StaveLines_Sample(work->staves[i], i, &buffer, true);
        }
    }
    work->staveCount = std::min<int32_t>(buffer.staveCount, kPageMaxStaves);
    RecogStavesFoundNow = false;
}

// Stave finding fills the local table (65 records); the buffer keeps at most 64. A stave outside the
// image leaves the table, the buffer and the line samples together, so that record i and sample slot i
// stay the same stave.
bool FindStavesAnew(PageWork* work, const PixelPlane& page) {
    PageBuffer& buffer = RecogPageBuffer;
    buffer.staveCount = 0;
    int32_t found = 0;
    if (RecogStages.findStaves != nullptr &&
        !RecogStages.findStaves(page.rows, page.stride / 4 - 1, page.height - 1, work->staves, &found)) {
        return false;
    }
    found = std::clamp<int32_t>(found, 0, kStaveTableSlots);
    RecogStavesFoundNow = true;
    int32_t kept = 0;
    for (int32_t i = 0; i < found && kept < kPageMaxStaves; ++i) {
        if (!InsideImage(work->staves[i], page.width, page.height)) {
            continue;
        }
        if (kept != i) {
            work->staves[kept] = work->staves[i];
            std::memcpy(buffer.lineShapes[kept], buffer.lineShapes[i], sizeof buffer.lineShapes[0]);
            buffer.sampled[kept] = buffer.sampled[i];
            buffer.second[kept] = buffer.second[i];
        }
        buffer.staves[kept] = StaveRecord_ToPageStaff(work->staves[kept]);
        ++kept;
    }
    buffer.staveCount = kept;
    work->staveCount = kept;
    return true;
}

void FillStaveBoxes(PageWork* work) {
    for (int32_t i = 0; i < work->staveCount; ++i) {
        const StaveRecord& s = work->staves[i];
        const int32_t height = s.bottomY - s.topY;
        work->boxes[i][0] = s.leftX;
        work->boxes[i][1] = std::min({s.topY, s.middleY, s.rightY});
        work->boxes[i][2] = s.rightX;
        work->boxes[i][3] =
            static_cast<int16_t>(std::max({int32_t(s.bottomY), s.middleY + height, s.rightY + height}));
    }
}

void SettleResolution() {
    PageBuffer& buffer = RecogPageBuffer;
    if (buffer.resolution > kLowestTrustedResolution) {
        SetupScaleFromPage(&buffer);
        return;
    }
    buffer.resolution = kAssumedResolution;
    SetupScaleFromPage(&buffer);
    const double v = ScoreSettings.staveSize;
    buffer.resolution = static_cast<int32_t>(v * 25.4 / (6.0 * (254.0 / 300.0)) + 0.5);
    if (buffer.resolution < 1) {
        buffer.resolution = kAssumedResolution;  // a score without a stave size: keep the assumed one
    }
    SetupScaleFromPage(&buffer);
    if (PageRecord* record = CurrentRecord()) {
        record->resolution = static_cast<int16_t>(buffer.resolution);
    }
    RecogPageImage.resolution = buffer.resolution;
}

// The working copies. A parser page keeps only the band an inch around its staves, clipped to the page.
bool MakeWorkingCopies(PageWork* work, const PixelPlane& page, const PixelPlane* second) {
    const size_t bytes = size_t(page.height) * size_t(page.stride);
    try {
        work->copy.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!RecogState.useParser) {
        std::memcpy(work->copy.data(), page.rows, bytes);
        if (second != nullptr) {
            try {
                work->second.assign(
                    page.rows == nullptr ? 0 : size_t(second->height) * size_t(second->stride), 0);
                std::memcpy(work->second.data(), second->rows, work->second.size());
            } catch (const std::bad_alloc&) {
                work->second.clear();
            }
        }
        return true;
    }
    const int32_t r = RecogPageBuffer.resolution;
    int32_t left = work->staves[0].leftX, right = work->staves[0].rightX;
    for (int32_t i = 0; i < work->staveCount; ++i) {
        left = std::min<int32_t>(left, work->staves[i].leftX);
        right = std::max<int32_t>(right, work->staves[i].rightX);
    }
    const int32_t top = std::max(0, work->staves[0].topY - r);
    const int32_t bottom = std::min(page.height - 1, work->staves[work->staveCount - 1].bottomY + r);
    const int32_t firstByte = std::max(0, (left - r / 8) / 8);
    const int32_t lastByte = std::min(page.stride - 1, (right + r / 8) / 8);
    for (int32_t y = top; y <= bottom; ++y) {
        if (lastByte >= firstByte) {
            std::memcpy(&work->copy[size_t(y) * page.stride + firstByte], page.Row(y) + firstByte,
                        size_t(lastByte - firstByte + 1));
        }
    }
    return true;
}

void RunParser(PageWork* work, const PixelPlane& page) {
    uint8_t options[kParserOptionsBytes] = {};
    auto put32 = [&options](int at, uint32_t v) {
        for (int b = 0; b < 4; ++b)
            options[at + b] = static_cast<uint8_t>(v >> (8 * b));
    };
    put32(0, 2046);
    put32(8, 0x40004);
    for (int32_t i = 0; i < work->staveCount && 20 + 20 * i + 1 < kParserOptionsBytes; ++i) {
        options[20 + 20 * i] = 1;
    }
    work->parserCreated = RecogStages.parserCreate != nullptr && RecogStages.parserCreate();
    if (!work->parserCreated) {
        Error_ReportText(nullptr, u"QNT Problem (1)");
        return;
    }
    work->parserPageBegun = RecogStages.parserBeginPage != nullptr &&
                            RecogStages.parserBeginPage(page.rows, work->copy.data(), page.width, page.height,
                                                        RecogPageBuffer.resolution, options);
    if (!work->parserPageBegun) {
        Error_ReportText(nullptr, u"QNT Problem (2)");
        return;
    }
    if (RecogStages.parserPrepareStaves == nullptr ||
        !RecogStages.parserPrepareStaves(work->staves, work->staveCount)) {
        Error_ReportText(nullptr, u"QNT Problem (3)");
        return;
    }
    bool parsed = false;
    try {
        parsed = RecogStages.parserParse != nullptr &&
                 RecogStages.parserParse(Recog_ParserProgress, PollUserCancel);
    } catch (const EngineFatalStop&) {
        throw;
    } catch (const std::exception&) {
        parsed = true;  // the page goes on with the stages
    }
    if (!parsed) {
        Error_ReportText(nullptr, u"QNT Problem (4)");
    }
}

// The stage phase: per stave the stages of its kind, and at the end of each group the group pipeline.
bool RunStages(PageWork* work, const PixelPlane& page) {
    const int32_t count = work->staveCount;
    const int32_t lastGroup = work->staves[count - 1].system;
    float s = 3.0f * lastGroup + 2.0f * count + 3.0f;
    if (ReadingSettings.readText)
        s += 9;
    if (ReadingSettings.readSlurs)
        s += count;
    if (ReadingSettings.readArticulation)
        s += lastGroup + 1;
    const int32_t total = static_cast<int32_t>(s * 5.0000005f);
    RecogState.progressTotal = std::max(total, 1);
    RecogState.progressDone = static_cast<int32_t>(float(total) * 0.8f + 1.0f);

    PageBuffer& buffer = RecogPageBuffer;
    for (int32_t i = 0; i < count; ++i) {
        buffer.staves[i] = StaveRecord_ToPageStaff(work->staves[i]);
    }
    buffer.staveCount = count;

    int32_t first = 0;
    for (int32_t l = 0; l < count; ++l) {
        const StaveRecord& stave = work->staves[l];
        // The stave's number within its group, less one: the page's texts may have given a stave the stream
        // slot of its part, which is not always its place in the system.
        const int32_t inGroup = stave.indexInSystem - 1;
        auto run = [&](auto hook, const uint8_t* pixels) {
            return hook == nullptr || hook(pixels, page.width, page.height, work->staves, count, l,
                                           &work->arrays, inGroup, first);
        };
        if (stave.kind == kStaveOrdinary || stave.kind == kStaveFewLines) {
            if (!run(RecogStages.recogniseNoteheads, page.rows))
                return false;
        } else if (stave.kind == kStaveTablature) {
            if (!run(RecogStages.recogniseGuitarTabNumbers, page.rows))
                return false;
        }
        if (!run(RecogStages.recogniseBigSymbols, work->copy.data()))
            return false;
        if (l == count - 1 || work->staves[l + 1].system != stave.system) {
            if (!StaveGroup_Run(page.rows, work->copy.data(), page.width, page.height, work->staves,
                                &work->staveCount, &work->arrays, first)) {
                return false;
            }
            first = l + 1;
        }
    }
    return RecogStages.finishPage == nullptr ||
           RecogStages.finishPage(&work->arrays, work->staves, work->staveCount);
}

void NameNewScore() {
    const PageRecord* record = CurrentRecord();
    if (record == nullptr || RecogStages.nameNewScore == nullptr) {
        return;
    }
    const char16_t* leaf = record->name;
    for (const char16_t* p = record->name; *p != 0; ++p) {
        if (*p == u'/')
            leaf = p + 1;
    }
    char16_t title[kPageNameUnits];
    Recog_TitleFromName(leaf, title, kPageNameUnits);
    char16_t cut[kPageNameUnits];
    CopyNameWithoutExtension(cut, title);
    RecogStages.nameNewScore(cut);
}

// The page, after its staves are settled; the engine is started here and released by the caller.
void ReadSettledPage(PageWork* work, const PixelPlane& page, const PixelPlane* second) {
    SettleResolution();
    RecogState.progressTotal = kProgressUnits;
    Recog_PostProgress(0);
    EngineSetLanguage(LanguageName(ReadingSettings.instrumentLanguage), "");
    if (EngineInit() != 0) {
        EngineRelease(1);  // the next start begins from nothing
        work->engineStarted = false;
        NoteOutcome("the reading engine could not start: its data files are missing or damaged");
        ReturnToUnread();
        RecogState.stopRequested = true;
        return;
    }
    work->engineStarted = true;
    if (EngineLoadPageImage(page.rows, page.width, page.height, 0) != nullptr) {
        return;  // no page image: nothing for the engine to read
    }
    Recog_PostProgress(4);
    if (RecogStages.importStaves != nullptr) {
        RecogStages.importStaves(work->staves, work->staveCount);
    }
    Recog_PostProgress(24);
    if (!MakeWorkingCopies(work, page, second)) {
        return;
    }
    const int32_t rowWordsMinus1 = page.stride / 4 - 1;
    const int32_t secondWordsMinus1 = second != nullptr ? second->stride / 4 - 1 : 0;
    for (int32_t l = 0; l < work->staveCount; ++l) {
        if (RecogStages.eraseLines != nullptr &&
            static_cast<uint32_t>(RecogStages.eraseLines(
                page.rows, work->copy.data(), work->second.empty() ? nullptr : work->second.data(),
                rowWordsMinus1, secondWordsMinus1, work->staves, work->staveCount, l)) == kLineErasureStop) {
            return;
        }
        if (RecogState.useParser) {
            Recog_PostProgress(33 + (l + 1) * 33 / work->staveCount);
            if (RecogState.stopRequested) {
                return;
            }
        }
    }
    if (!RecogState.useParser) {
        if (EngineReadPage(kEngineProgressFactor, Recog_PostProgress, PollUserCancel) != 0) {
            return;
        }
        if (RecogStages.estimateSingleLineGap != nullptr) {
            RecogStages.estimateSingleLineGap(work->staves, work->staveCount);
        }
        const bool chars = RecogStages.findChars == nullptr ||
                           RecogStages.findChars(work->copy.data(), page.width, page.height, work->staves,
                                                 &work->staveCount);
        const bool texts =
            chars &&
            (RecogStages.readPageTexts == nullptr ||
             RecogStages.readPageTexts(
                 work->copy.data(), work->second.empty() ? nullptr : work->second.data(), page.width,
                 second != nullptr ? second->width : 0, work->staves, &work->staveCount, &work->arrays));
        if (!texts) {
            NoteOutcome("the page's text could not be read");
            ReturnToUnread();
            RecogState.stopRequested = true;
            return;
        }
    } else {
        RunParser(work, page);
        if (RecogState.stopRequested) {
            return;
        }
    }
    if (PageStartTable.pageCount == 0) {
        NameNewScore();
    }
    if (RecogStages.interpretPageTexts != nullptr) {
        RecogStages.interpretPageTexts(&work->arrays, work->staves, &work->staveCount);
    }
    RunStages(work, page);
}

// Releases what the page holds: the arrays and copies, the parser page and the engine.
void EndPage(bool engineToo) {
    if (!g_work) {
        return;
    }
    PageWork& work = *g_work;
    if (work.parserPageBegun && RecogStages.parserEndPage != nullptr) {
        RecogStages.parserEndPage();
    }
    if (work.parserCreated && RecogStages.parserDestroy != nullptr) {
        RecogStages.parserDestroy();
    }
    if (engineToo && work.engineStarted) {
        EngineFreePageImage();
        EngineFreeAll(true);
    }
    g_work.reset();
}

// A title from a file name: cut at the first ".", without trailing digits, spaces and underscores.
void TitleFromFileName(const char16_t* name, char16_t* out, int capacity) {
    int n = 0;
    while (name[n] != 0 && name[n] != u'.' && n < capacity - 1) {
        out[n] = name[n];
        ++n;
    }
    while (n > 0 &&
           ((out[n - 1] >= u'0' && out[n - 1] <= u'9') || out[n - 1] == u' ' || out[n - 1] == u'_')) {
        --n;
    }
    out[n] = 0;
}

void* RecogTaskEntry(void*) {
    try {
        Recog_TaskMain();
    } catch (const EngineFatalStop&) {
        // The engine met an impossible state: release the page and the engine, and tell the main thread.
        EndPage(false);
        EngineFreePageImage();
        EngineFreeAll(true);
        NoteOutcome("the engine stopped (ER_readerunstable)");
        RecogState.running = false;
        RecogState.findingStaves = false;
        Recog_PostEvent(kRecogEngineStopped);
    }
    return nullptr;
}

}  // namespace

const char* Recog_OutcomeOf(int32_t pageId) {
    std::lock_guard<std::mutex> guard(g_outcomes.lock);
    const auto found = g_outcomes.byPage.find(pageId);
    return found != g_outcomes.byPage.end() ? found->second : nullptr;
}

bool Recog_IsDigit(int code) {
    return code >= 48 && code <= 57;
}

bool Recog_CanStart() {
    return true;
}

void Recog_PostProgress(int percent) {
    if (percent == -1) {
        ++RecogState.progressDone;
    } else {
        RecogState.progressDone = static_cast<int32_t>(int64_t(percent) * RecogState.progressTotal / 100);
    }
    if (!RecogState.suppressProgress) {
        Recog_PostEvent(kRecogProgress);
    }
}

void Recog_ParserProgress(int percent) {
    Recog_PostProgress(66 + 34 * percent / 100);
}

void Recog_PostFinished() {
    RecogState.running = false;
    RecogState.findingStaves = false;
    Recog_PostEvent(kRecogPageFinished);
}

bool Recog_Start(int32_t pageIndex) {
    if (PageStartTable.pageCount >= kMaxScorePagesForReading) {
        Msgs_Report(0, "ER_maxpges2");
        return false;
    }
    RecogState.progressTotal = 1;
    RecogState.progressDone = 0;
    RecogState.currentPage = pageIndex;
    LockMutex(&g_task.startLock, kWaitForever);
    const bool started = BeginMultitasking();
    UnlockMutex(&g_task.startLock);
    return started;
}

bool BeginMultitasking() {
    // One task at a time: the one before has posted its last event and is returning.
    Recog_JoinTask();
    RecogState.running = true;
    RecogState.findingStaves = false;
    if (Task_Start(&g_task.task, RecogTaskEntry, nullptr, nullptr, false, kRecogTaskWeight) != 0) {
        Error_ReportText(nullptr, u"BeginMultitasking: Could not create queue");
        Error_ReportText(nullptr, u"BeginMultitasking: Could not create task");
        Error_ReportText(nullptr, u"BeginMultitasking: Could not set task weight");
        // Without a task nothing would ever clear running: clear it, so that the user can read again.
        RecogState.running = false;
        return false;
    }
    g_task.taskStarted = true;
    return true;
}

void Recog_JoinTask() {
    if (g_task.taskStarted) {
        Task_Join(&g_task.task);
        g_task.taskStarted = false;
    }
}

bool Recog_LoadPageImage() {
    PageRecord* record = CurrentRecord();
    if (record == nullptr) {
        return false;
    }
    EndScanPreview(true);
    PagePictureInfo info{};
    if (!PageImage_LoadInto(*record, &RecogSpriteArea, &RecogSecondArea, &info)) {
        return false;
    }
    RecogPageImage.resolution = record->resolution;
    PageImageHolder_Refresh(&RecogPageImage, &RecogSpriteArea);
    RecogPageBuffer.resolution = record->resolution;
    RecogPageBuffer.pictureInfo = info;
    RecogPageBuffer.storeIndex = RecogState.currentPage;
    std::memcpy(RecogPageBuffer.pictureName, RecogPageImage.spriteName,
                std::min(sizeof RecogPageBuffer.pictureName, sizeof RecogPageImage.spriteName));
    PageImage_ClearBorder(&RecogPageImage);
    // The stave finder and the line removal take the page's size from the buffer's picture.
    PageBuffer_AttachPicture(&RecogPageBuffer, &RecogSpriteArea);
    int32_t index = RecogState.currentPage;
    ReadPageDataFile(&RecogPageBuffer, &index);
    return true;
}

void Recog_TitleFromName(const char16_t* name, char16_t* out, int capacity) {
    if (capacity <= 0) {
        return;
    }
    u16copy_bounded(out, capacity, name);
    char16_t prefix[kTitleUnits + 1] = {};
    Msgs_Lookup("MGS_SCORE_", prefix, kTitleUnits);
    const size_t n = u16len(prefix);
    if (n > 0 && std::char_traits<char16_t>::compare(name, prefix, n) == 0 && u16len(name) >= n) {
        size_t end = n;
        while (name[end] != 0 && Recog_IsDigit(name[end])) {
            ++end;
        }
        if (static_cast<int>(end) < capacity) {
            out[end] = 0;
        }
    } else {
        TitleFromFileName(name, out, capacity);
    }
    if (out[0] == 0) {
        u16copy_bounded(out, capacity, name);
    }
}

int Recog_TaskMain() {
    PageRecord* record = CurrentRecord();
    if (record == nullptr) {
        Recog_PostFinished();
        return 0;
    }
    RecogState.pageHasResults = false;
    RecogState.pageIsHandwritten = (record->flags & kPageHandwrittenFlag) != 0;
    RecogState.useParser = ReadingSettings.readHandwrittenMusic != 0 || RecogState.pageIsHandwritten;
    // Stave strips of a page read as handwritten music lose their lines the handwritten way.
    StaveServices.alternativeStripMode = RecogState.useParser ? 1 : 0;
    StaveServices.alternativeStripCut = Stave_CutStripHandwritten;
    RecogState.inkTranscription = false;
    RecogState.buildingFromInk = false;
    // The stages and assembly passes read the same two facts from the scale settings.
    RecogScale.HandwrittenPage = RecogState.useParser;
    RecogScale.ScoreBuilderPass = false;
    RecogState.stopRequested = false;
    RecogState.findingStaves = true;
    if (PageStartTable.pageCount >= kMaxScorePagesForReading) {
        RecogState.stopRequested = true;
        Recog_PostFinished();
        return 0;
    }
    NoteOutcome(nullptr);
    if (!Recog_LoadPageImage()) {
        NoteOutcome("the page image could not be loaded");
        GiveUp(true);
        return 0;
    }
    record = CurrentRecord();  // the main thread may have moved the record meanwhile
    const uint32_t flags = record->flags;
    if ((flags & kPageReadInto) != 0) {
        const int32_t wanted = static_cast<int32_t>(flags >> 16);
        RecogState.insertPosition =
            wanted < 1 ? PageStartTable.pageCount + 1 : std::min(wanted, PageStartTable.pageCount + 1);
    } else {
        RecogState.insertPosition = PageStartTable.pageCount + 1;
    }
    SetupScaleFromPage(&RecogPageBuffer);
    record->state = kPageReading;
    record->flags &= ~(kPagePendingRedisplay | kPageStaveProblem | kPageUnedited);
    RecogPageBuffer.itemCount = 0;
    PollUserCancel(0);

    PixelPlane page;
    if (!Plane_OfPage(RecogPageImage, &page) || page.bits != 1) {
        Recog_PostFinished();
        ReturnToUnread();
        return 0;
    }
    PixelPlane secondPlane;
    const PixelPlane* second = Plane_OfGreyCopy(RecogPageImage, &secondPlane) ? &secondPlane : nullptr;

    try {
        g_work = std::make_unique<PageWork>();
    } catch (const std::bad_alloc&) {
        GiveUp(true);
        return 0;
    }
    PageWork* work = g_work.get();
    if (RecogStages.resetStaveFinder != nullptr) {
        RecogStages.resetStaveFinder();
    }
    if (StoredStavesUsable(page.width, page.height)) {
        UseStoredStaves(work);
    } else if (!FindStavesAnew(work, page)) {
        RecogState.findingStaves = false;
        // The stave finder answers no for a page without ink as it does for a failure: either way the page
        // has no staves to read.
        if (!RecogState.stopRequested) {
            NoteOutcome("no staves were found (ER_nostaves)");
        }
        EndPage(false);
        if (RecogState.stopRequested) {
            Recog_PostFinished();
        } else {
            Recog_PostEvent(kRecogPageRecognised);
        }
        return 0;
    }
    RecogState.findingStaves = false;
    if (work->staveCount == 0) {
        NoteOutcome("no staves were found (ER_nostaves)");
        // A page without staves leaves the queue through its stave problem; without one recorded, it
        // goes back to unread here.
        record = CurrentRecord();
        if (record != nullptr && (record->flags & kPageStaveProblem) == 0) {
            ReturnToUnread();
        }
        Recog_PostFinished();
        EndPage(false);
        return 0;
    }
    // Heavy ink is read thinned, and the staves' lines with it; a page's grey copy is read as it is.
    Page_ThinHeavyInk(page.rows, page.stride, page.width, page.height, page.resolution, work->staves,
                      work->staveCount);
    FillStaveBoxes(work);
    ReadSettledPage(work, page, second);
    EndPage(true);
    if (!RecogState.stopRequested) {
        Recog_PostEvent(kRecogPageRecognised);
    } else {
        Recog_PostFinished();
    }
    return 0;
}

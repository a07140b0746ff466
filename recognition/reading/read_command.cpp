// The command-line read: open, queue, run the event loop, report each page.
#include "recognition/reading/read_command.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "assembly/page_append.h"
#include "documents/page_store/page_store.h"
#include "documents/score_document/score_pages.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "output/musicxml/musicxml_export.h"
#include "platform/toolbox/event_queue.h"
#include "recognition/ocr/ocr_languages.h"
#include "recognition/reading/ink_objects.h"
#include "recognition/reading/read_queue.h"
#include "recognition/reading/reading_steps.h"
#include "recognition/reading/recog_events.h"
#include "recognition/reading/recog_task.h"
#include "recognition/recog_state.h"
#include "shell/open_documents.h"

namespace {

constexpr int kWaitMs = 50;
constexpr int kMessageUnits = 512;

volatile std::sig_atomic_t g_interrupted = 0;

// Ctrl-C in a read without windows is Esc in a window: the page being read is given up. The handler
// then steps aside, so a second Ctrl-C ends the program at once.
void OnInterrupt(int) {
    g_interrupted = 1;
    RecogState.stopRequested = true;
}

void CatchInterrupt() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

std::string MessageText(const char* key) {
    char16_t text[kMessageUnits];
    Msgs_Lookup(key, text, kMessageUnits);
    return Str_ToUTF8Static(text);
}

std::string WhyNotRead(const PageRecord& page) {
    if (page.flags & kPageStaveProblem) {
        const uint32_t code = (page.flags & kPageStaveProblemCode) >> 8;
        const char* key = code == 0 ? "ER_nostaves" : code == 4 ? "ER_no5linestaves" : nullptr;
        return "problem code " + std::to_string(code) +
               (key != nullptr ? " (" + std::string(key) + "): " + MessageText(key) : "");
    }
    if (const char* reason = Recog_OutcomeOf(page.id)) {
        return reason;
    }
    if (g_interrupted) {
        return "the read was interrupted";
    }
    return "the page gave no result";
}

}  // namespace

bool Reading_Startup() {
    Reading_InstallSteps();
    InitRunScanTable();
    const bool table = OutlineStepTable_Load();
    ScanOcrLanguages();
    Recog_InstallEventHandler();
    if (RecogEvents.appendRecognisedPage == nullptr) {
        RecogEvents.appendRecognisedPage = AppendRecognisedPageToScore;
    }
    return table;
}

void Reading_RunUntilIdle() {
    ToolboxEvent event;
    bool queueLeft = false;
    for (;;) {
        if (g_interrupted && !queueLeft) {
            // No page is started after the interruption: every page leaves the queue, unread, and the one
            // being read is given up. (Giving up each page as it started kept starting the first again:
            // the run never ended.)
            for (int32_t i = 0; i < PageTable.count; ++i) {
                PageTable.records[i].flags &= ~kPageInReadQueue;
            }
            RecogState.stopRequested = true;
            queueLeft = true;
        }
        if (EventQueue_Wait(&event, kWaitMs)) {
            EventQueue_Dispatch(event);
            continue;
        }
        if (!RecogState.running && EventQueue_Count() == 0) {
            break;
        }
    }
    Recog_JoinTask();
}

int ReadFilesCommand(const std::vector<std::u16string>& files, const std::string& exportOut) {
    if (!Reading_Startup()) {
        std::fprintf(stderr, "The data file \"otable\" is missing or damaged: pages cannot be read.\n");
        return 1;
    }
    const int32_t before = PageTable.count;
    if (!files.empty()) {
        OpenDocumentsRequest(files);
    }
    std::vector<int32_t> ids;
    for (int32_t i = before; i < PageTable.count; ++i) {
        PageRecord& page = PageTable.records[i];
        ids.push_back(page.id);
        // Appended to the score in the order the files gave them: each page goes in after the ones before
        // it (a page that is not read leaves its place to the next, as the task clamps the position to the
        // score's end).
        const uint32_t position = static_cast<uint32_t>(PageStartTable.pageCount + 1 + (i - before));
        page.state = kPageUnread;
        page.position = 0;
        page.flags = (page.flags & ~(kPageQueuePosition | kPageSelected)) | kPageSelected | kPageQueued |
                     (position << 16);
    }
    WritePagesIndex();
    CatchInterrupt();
    ReadQueue_StartNext();
    Reading_RunUntilIdle();

    bool allRead = !ids.empty() && !g_interrupted;
    bool anyRead = false;
    for (int32_t id : ids) {
        for (int32_t i = 0; i < PageTable.count; ++i) {
            const PageRecord& page = PageTable.records[i];
            if (page.id != id) {
                continue;
            }
            const std::string name = Str_ToUTF8Static(page.name);
            if (page.state >= kPageRead) {
                anyRead = true;
                std::printf("%s: read\n", name.c_str());
            } else {
                allRead = false;
                std::printf("%s: not read: %s\n", name.c_str(), WhyNotRead(page).c_str());
            }
            break;
        }
    }
    if (ids.empty()) {
        std::printf("No page to read.\n");
    }
    WritePagesIndex();
    if (!exportOut.empty()) {
        if (!anyRead) {
            std::fprintf(stderr, "tessarelle: no page was read: %s is not written\n", exportOut.c_str());
            return 1;
        }
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(exportOut, ec);
        std::u16string path;
        if (!Path_FromFileSystem(ec ? exportOut : absolute.lexically_normal().string(), &path)) {
            Msgs_Report(0, "ER_namenotutf8", path.c_str());
            return 1;
        }
        // The export writes beside the path under a temporary name and renames only a complete file.
        if (!ExportMusicXml(path.c_str())) {
            return 1;
        }
    }
    return allRead ? 0 : 1;
}

int ReadCommandLineFiles(const std::vector<std::string>& files, const std::string& exportOut) {
    std::vector<std::u16string> request;
    bool leftOut = false;
    for (const std::string& file : files) {
        std::u16string units;
        if (!Path_FromArgument(file, &units)) {
            leftOut = true;
            continue;
        }
        request.push_back(units);
    }
    const int status = ReadFilesCommand(request, exportOut);
    return leftOut ? 1 : status;
}

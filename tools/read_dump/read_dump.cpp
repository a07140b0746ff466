// read_dump PAGE: reads one page image as the program's --read does (preparation, staves, the engine, the
// stages per stave and the stave-group pipeline), in a fresh home of its own, and prints what each stave
// group holds just before it is written, one tab-separated line a record:
//   group     first stave, staves in the group
//   symbol    page stave, kind, value, left, right, doubt, top and bottom position codes
//   note      page stave, left, right, staff position, value, dots, doubt, confidence, and the marks as
//             code:left-right joined by commas ("-" for none)
//   mark      page stave, the note's number among the stave's notes above (from 1; 0 for a rest symbol),
//             mark code, text id, and the text's kind and words: one line for each mark that names a text
//   text      text id, kind, class, left, top, right, bottom, baseline, style, words: every text of the page
//             after each group, those that the passes dropped or used up (kind 255) too
// Symbols and notes come stave by stave, in array order. The page's own line from the read follows.
// With --dump-png DIR the recognition display is on and draws into DIR: one PNG a step that showed
// something ("001-stave02-noteheads.png", "014-group00-appendages.png", ...), the page with the boxes the
// step looked at. What is read stays the same.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assembly/texts/text_records.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "platform/roots/roots.h"
#include "platform/text/text_codec.h"
#include "recognition/reading/read_command.h"
#include "recognition/reading/reading_steps.h"
#include "recognition/reading/recog_task.h"
#include "recognition/reading/stave_group.h"
#include "recognition/templates/recognition_data.h"
#include "shell/program_startup.h"
#include "stages/recognition_step_dump.h"
#include "view/colour_table.h"

namespace {

namespace fs = std::filesystem;

StaveGroupHooks::Stage g_finish = nullptr;

int32_t GroupSize(const StaveGroupContext& g) {
    const int32_t count = *g.staveCount;
    int32_t n = 0;
    while (g.first + n < count && g.staves[g.first + n].system == g.staves[g.first].system) {
        ++n;
    }
    return n;
}

// Text marks name their text by id (16-31 the text marks, 208-215 the pedal and ornament words).
bool NamesText(int16_t code) {
    return (code >= 16 && code <= 31) || (code >= 208 && code <= 215);
}

void DumpTextMark(const PageArrays& a, int32_t stave, int32_t note, int16_t code, int32_t id) {
    const TextRef t = TextById(id, a.texts, a.textCount, a.textLines, a.textLineCount);
    if (!t.Valid()) {
        std::printf("mark\t%d\t%d\t%d\t%d\t-\t-\n", stave, note, code, id);
        return;
    }
    const std::u16string words(t.Text(), size_t(t.Length()));
    std::printf("mark\t%d\t%d\t%d\t%d\t%d\t%s\n", stave, note, code, id, t.Kind(),
                Str_ToUTF8Static(words.c_str()));
}

void DumpText(int32_t id, const TextRef& t) {
    const std::u16string words(t.Text(), size_t(t.Length()));
    std::printf("text\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\n", id, t.Kind(), t.ClassByte(), t.Left(),
                t.Top(), t.Right(), t.Bottom(), t.Baseline(), t.Style(), Str_ToUTF8Static(words.c_str()));
}

bool DumpGroup(StaveGroupContext* g) {
    if (g != nullptr && g->arrays != nullptr && g->staves != nullptr && g->staveCount != nullptr) {
        const PageArrays& a = *g->arrays;
        const int32_t size = GroupSize(*g);
        std::printf("group\t%d\t%d\n", g->first, size);
        for (int32_t n = 0; n < size; ++n) {
            const int32_t stave = g->first + n;
            for (int32_t i = 0; i < a.symbolCount && i < kMaxSymbols; ++i) {
                const SymbolRecord& r = a.symbols[i];
                if (r.staveInGroup == n) {
                    std::printf("symbol\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", stave, r.kind, r.value, r.left,
                                r.right, r.doubt, r.topCode, r.bottomCode);
                }
            }
            for (int32_t i = 0; i < a.noteCount && i < kMaxNotes; ++i) {
                const NoteRecord& r = a.notes[i];
                if (r.staveInGroup != n) {
                    continue;
                }
                std::string marks;
                for (int32_t k = 0; k < r.markCount && k < kMaxMarks; ++k) {
                    marks += (k > 0 ? "," : "") + std::to_string(r.marks[k].code) + ":" +
                             std::to_string(r.marks[k].left) + "-" + std::to_string(r.marks[k].right);
                }
                std::printf("note\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\n", stave, r.left, r.right, r.position,
                            r.value, r.dots, r.doubt, r.confidence, marks.empty() ? "-" : marks.c_str());
            }
            int32_t number = 0;
            for (int32_t i = 0; i < a.noteCount && i < kMaxNotes; ++i) {
                const NoteRecord& r = a.notes[i];
                if (r.staveInGroup != n) {
                    continue;
                }
                ++number;
                for (int32_t k = 0; k < r.markCount && k < kMaxMarks; ++k) {
                    if (NamesText(r.marks[k].code)) {
                        DumpTextMark(a, stave, number, r.marks[k].code, r.marks[k].reference);
                    }
                }
            }
            for (int32_t i = 0; i < a.symbolCount && i < kMaxSymbols; ++i) {
                const SymbolRecord& r = a.symbols[i];
                for (int32_t k = 0; r.staveInGroup == n && k < r.markCount && k < kMaxMarks; ++k) {
                    if (NamesText(r.marks[k].kind)) {
                        DumpTextMark(a, stave, 0, r.marks[k].kind, r.marks[k].link);
                    }
                }
            }
        }
        for (int32_t i = 0; i < a.textCount && i < kMaxTextItems; ++i) {
            DumpText(i, TextOf(&a.texts[i]));
        }
        for (int32_t i = 0; i < a.textLineCount && i < kMaxTextLines; ++i) {
            DumpText(kTextLineIdBase + i, TextOf(&a.textLines[i]));
        }
        std::fflush(stdout);
    }
    return g_finish == nullptr || g_finish(g);
}

// The step pictures: every stage hook is wrapped so that what it drew goes into a picture of its own.
struct StepPictures {
    std::unique_ptr<RecognitionStepDump> dump;
    bool pageSet = false;
    bool failed = false;
    RecogStageHooks stave;
    StaveGroupHooks group;
};
StepPictures g_pictures;

std::u16string Utf16(const std::string& text) {
    std::u16string units;
    TextCodec_FromUtf8(text.data(), text.size(), &units);
    return units;
}

void EndStep(const std::string& name) {
    const std::string key = g_pictures.dump->WriteStep(name);
    if (!key.empty() && !g_pictures.failed) {
        // The read goes on as it would without pictures; the run's status tells of the fault.
        g_pictures.failed = true;
        Msgs_Report(0, key.c_str(), Utf16(g_pictures.dump->LastPath()).c_str());
        RecognitionStepDump::SwitchOff();
    }
}

void StartStep(const uint8_t* pixels, int32_t width, int32_t height) {
    if (!g_pictures.pageSet) {
        g_pictures.dump->SetPage(pixels, width, height);
        g_pictures.pageSet = true;
    }
}

std::string Numbered(const char* what, int32_t n, const char* step) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%02d-%s", what, n, step);
    return name;
}

using StaveStage = bool (*)(const uint8_t*, int32_t, int32_t, StaveRecord*, int32_t, int32_t, PageArrays*,
                            int32_t, int32_t);
struct StaveStep {
    StaveStage RecogStageHooks::*hook;
    const char* name;
};
constexpr StaveStep kStaveSteps[] = {
    {&RecogStageHooks::recogniseNoteheads, "noteheads"},
    {&RecogStageHooks::recogniseGuitarTabNumbers, "tab-numbers"},
    {&RecogStageHooks::recogniseBigSymbols, "symbols"},
};

template <size_t N>
bool StaveStepPicture(const uint8_t* pixels, int32_t width, int32_t height, StaveRecord* staves,
                      int32_t count, int32_t stave, PageArrays* arrays, int32_t inGroup, int32_t first) {
    // The page behind the pictures is the first picture a stage is given (the page, for the noteheads).
    StartStep(pixels, width, height);
    const StaveStage inner = g_pictures.stave.*kStaveSteps[N].hook;
    const bool going = inner(pixels, width, height, staves, count, stave, arrays, inGroup, first);
    EndStep(Numbered("stave", stave, kStaveSteps[N].name));
    return going;
}

struct GroupStep {
    StaveGroupHooks::Stage StaveGroupHooks::*hook;
    const char* name;
};
constexpr GroupStep kGroupSteps[] = {
    {&StaveGroupHooks::noteRestToSymbols, "note-rests"},
    {&StaveGroupHooks::recogniseNoteValues, "note-values"},
    {&StaveGroupHooks::removeClashesWithRests, "rest-clashes"},
    {&StaveGroupHooks::findBarlines, "barlines"},
    {&StaveGroupHooks::resolveNoteSymbolOverlaps, "overlaps"},
    {&StaveGroupHooks::markDuplicateHeads, "duplicate-heads"},
    {&StaveGroupHooks::recogniseArticulations, "articulations"},
    {&StaveGroupHooks::recogniseAppenditures, "appendages"},
    {&StaveGroupHooks::recogniseSlursTiesHairpins, "curves"},
    {&StaveGroupHooks::addHandwrittenTupletTexts, "tuplet-texts"},
    {&StaveGroupHooks::classifyGroupTexts, "text-classes"},
    {&StaveGroupHooks::averageNoteFlag, "note-flags"},
    {&StaveGroupHooks::interpretGroupTexts, "texts"},
    {&StaveGroupHooks::recogniseGuitarFrames, "chord-frames"},
    {&StaveGroupHooks::fixTabStaveNotes, "tab-notes"},
    {&StaveGroupHooks::pairTabStaveSymbols, "tab-symbols"},
    {&StaveGroupHooks::combineBarRests, "bar-rests"},
    {&StaveGroupHooks::checkRestsAgainstNotes, "rest-checks"},
    {&StaveGroupHooks::finishStaveGroup, "finish"},
};

template <size_t N>
bool GroupStepPicture(StaveGroupContext* g) {
    if (g != nullptr) {
        StartStep(g->pixels, g->width, g->height);
    }
    const bool going = (g_pictures.group.*kGroupSteps[N].hook)(g);
    EndStep(Numbered("group", g != nullptr ? g->first : 0, kGroupSteps[N].name));
    return going;
}

bool FinishPagePicture(PageArrays* arrays, StaveRecord* staves, int32_t count) {
    const bool going = g_pictures.stave.finishPage(arrays, staves, count);
    EndStep("page-finish");
    g_pictures.pageSet = false;  // the next page brings its own picture
    return going;
}

// Wraps every installed hook whose step may draw; unset hooks stay unset, as the pipeline skips them.
template <size_t... N, size_t... M>
void WrapSteps(std::index_sequence<N...>, std::index_sequence<M...>) {
    g_pictures.stave = RecogStages;
    g_pictures.group = StaveGroupStages;
    ((RecogStages.*kStaveSteps[N].hook =
          RecogStages.*kStaveSteps[N].hook != nullptr ? StaveStepPicture<N> : nullptr),
     ...);
    ((StaveGroupStages.*kGroupSteps[M].hook =
          StaveGroupStages.*kGroupSteps[M].hook != nullptr ? GroupStepPicture<M> : nullptr),
     ...);
    if (RecogStages.finishPage != nullptr) {
        RecogStages.finishPage = FinishPagePicture;
    }
}

// Makes the picture folder and switches the display on; false after reporting the fault by its key.
bool StartPictures(const std::string& folder) {
    g_pictures.dump = std::make_unique<RecognitionStepDump>(folder);
    const std::string key = g_pictures.dump->Open();
    if (!key.empty()) {
        Msgs_Report(0, key.c_str(), Utf16(folder).c_str());
        g_pictures.dump.reset();
        return false;
    }
    // The colours the drawing start-up would give the table.
    ColourTable_Fill();
    WrapSteps(std::make_index_sequence<std::size(kStaveSteps)>(),
              std::make_index_sequence<std::size(kGroupSteps)>());
    g_pictures.dump->SwitchOn();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string pictures;
    if (argc == 4 && std::string(argv[1]) == "--dump-png") {
        pictures = fs::absolute(argv[2]).string();
        argv += 2;
        argc -= 2;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_dump [--dump-png FOLDER] PAGE\n");
        return 2;
    }
    char pattern[] = "/tmp/read_dump-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("read_dump");
        return 1;
    }
    const std::string home = pattern;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    Roots_SetDataHome(home + "/data");

    Startup_Foundation();
    int status = 1;
    if (Startup_ReadingData()) {
        Startup_PageStore(nullptr);
        // The stages that exist first, then the dump in front of the group writer.
        Reading_InstallSteps();
        g_finish = StaveGroupStages.finishStaveGroup;
        StaveGroupStages.finishStaveGroup = DumpGroup;
        if (pictures.empty() || StartPictures(pictures)) {
            status = ReadCommandLineFiles({fs::absolute(argv[1]).string()});
        }
        if (g_pictures.dump != nullptr) {
            RecognitionStepDump::SwitchOff();
            status = g_pictures.failed ? 1 : status;
        }
    }
    RecognitionData_Free();
    std::error_code ec;
    fs::remove_all(home, ec);
    return status;
}

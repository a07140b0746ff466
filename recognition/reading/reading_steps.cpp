// The recognition task's hooks for the steps that exist: stave finding, the staff import, the text pass,
// the notehead stage and the large-symbol stage.
#include "recognition/reading/reading_steps.h"

#include "assembly/pagetexts/group_texts.h"
#include "assembly/pagetexts/stave_name_slots.h"
#include "assembly/stave_group_lookups.h"
#include "assembly/texts/engine_words.h"
#include "assembly/texts/expression_texts.h"
#include "documents/page_store/page_buffer.h"
#include "engine/description/score_description.h"
#include "engine/staves/staff_finder.h"
#include "recognition/line_removal/stave_line_erasure.h"
#include "recognition/ocr/ocr_text_pass.h"
#include "recognition/ocr/text_char_finding.h"
#include "recognition/reading/arcs_lines.h"
#include "recognition/reading/recog_task.h"
#include "recognition/reading/stave_bands.h"
#include "recognition/reading/stave_group.h"
#include "recognition/reading/user_cancel.h"
#include "recognition/recog_state.h"
#include "recognition/staves/stave_finding.h"
#include "shell/reading_settings.h"
#include "stages/appendages/appendages.h"
#include "stages/barlines/barline_pass.h"
#include "stages/barlines/column_barlines.h"
#include "stages/curves/slurs_ties_hairpins.h"
#include "stages/engine_symbols.h"
#include "stages/group_stages.h"
#include "stages/handwritten_symbols.h"
#include "stages/heads/notehead_search.h"
#include "stages/keys/key_signatures.h"
#include "stages/symbols/big_symbols.h"
#include "stages/tablature/chord_frames.h"
#include "stages/tablature/tab_note_timing.h"
#include "stages/tablature/tab_numbers.h"
#include "stages/values/note_values.h"
#include "stages/writing/page_finishing.h"
#include "stages/writing/stave_group_finishing.h"

namespace {

// Hands the stave finder its progress, cancel and mode settings through StaveFindingServices
// before each search, then lets it work on the task's own page buffer. The two sizes arrive
// already reduced by one, so they pass through unchanged.
bool FindPageStaves(const uint8_t* pixels, int32_t rowWordsMinus1, int32_t heightMinus1, StaveRecord* staves,
                    int32_t* count) {
    StaveFindingServices.recogPostProgress = Recog_PostProgress;
    StaveFindingServices.pollUserCancel = PollUserCancel;
    // Copied at every call because Recog_TaskMain decides useParser anew for each page; a value
    // set once at installation would carry over to pages of the other sort.
    StaveFindingServices.handwrittenMusicMode = RecogState.useParser;
    return FindStaves(pixels, rowWordsMinus1, heightMinus1, staves, count, &RecogPageBuffer);
}

// The import's progress goes to the main task's progress bar, which shows nothing on this task.
void ImportStaves(const StaveRecord* staves, int32_t count) {
    // The line shapes go in as one run starting at stave 0, so record i of the stave table and
    // slot i of the buffer must be the same stave, as FindStavesAnew keeps them.
    EngineImportStaves(staves, &RecogPageBuffer.lineShapes[0][0][0], count, nullptr, PollUserCancel);
}

// The page copies hold whole 32-bit words a row: one bit a pixel, and one byte a pixel in the grey copy.
bool FindPageChars(uint8_t* copy, int32_t width, int32_t height, StaveRecord* staves, int32_t* count) {
    // Turns pixel sizes into the last word index of a row and the last row index. A width of 2481
    // needs 78 words, so 77 is passed.
    return Findchars(copy, (width + 31) / 32 - 1, height - 1, staves, count);
}

// Works out the row length of each copy by its own depth: 32 pixels a word in the first, 4 in the
// grey one, so a grey width of 1241 gives 311 words and passes 310. The pointer decides whether
// there is a grey copy, not secondWidth, because ReadSettledPage still passes the width when that
// copy could not be allocated.
bool ReadTexts(uint8_t* copy, uint8_t* second, int32_t width, int32_t secondWidth, StaveRecord* staves,
               int32_t* count, PageArrays* arrays) {
    return ReadPageTexts(copy, second, (width + 31) / 32 - 1,
                         second != nullptr ? (secondWidth + 3) / 4 - 1 : 0, staves, count, arrays->texts,
                         &arrays->textCount, arrays->textLines, &arrays->textLineCount);
}

// The page's stave bands come from its stave table, which the earlier steps have settled by now.
bool SlursTiesHairpins(StaveGroupContext* g) {
    PageArrays& a = *g->arrays;
    // Rebuilt on each call, before the recogniser runs, so that the bands match the stave table as
    // it stands for this group.
    StaveBands_FromStaves(g->staves, *g->staveCount);
    return RecogniseSlursTiesHairpins(g->pixels, (g->width + 31) / 32 - 1, g->width, g->height, g->staves,
                                      g->staveCount, a.notes, &a.noteCount, a.symbols, &a.symbolCount, a.arcs,
                                      &a.arcCount, a.lines, &a.lineCount, g->first, a.texts, a.textCount,
                                      a.textLines, a.textLineCount);
}

// Stave names and stream slots, read before the stages so that each stave knows the stream it feeds.
void InterpretNamesAndSlots(PageArrays* arrays, StaveRecord* staves, int32_t* count) {
    InterpretPageTexts(arrays->texts, &arrays->textCount, arrays->textLines, &arrays->textLineCount, staves,
                       count);
}

// The engine's clefs, time signatures, rests and bar lines of a printed stave, after the large-symbol
// stage's own finds.
void AddEngineSymbols(const StaveRecord* staves, int32_t, int32_t stave, int32_t indexInSystem,
                      SymbolRecord* symbols, int32_t* count, int32_t staveInGroup) {
    // The argument order differs from the hook's: the index within the system goes second and the
    // stave's index goes last. Both are plain integers, so the compiler would not notice a swap.
    SymbolsFromEngineStave(staves, indexInSystem, symbols, count, staveInGroup, stave);
}

// The engine's slurs and hairpins reach the arc and line lists through these. A system or stave the
// description does not hold (a page the engine did not read) has none.
bool DescriptionHolds(int32_t system, int32_t stave) {
    const ScoreDescription& d = Mscript_Description();
    // The null and count tests come first, so the engine is asked for its systems only when the
    // description has a page.
    if (d.pages == nullptr || d.npages < 1 || system < 0 || system >= Mscript_NumSystems(0)) {
        return false;
    }
    // A negative stave asks about the system alone, as ScriptSlurCount does with -1. In a system
    // of 4 staves, 3 is held and 4 is not.
    return stave < 0 || stave < Mscript_NumStaves(0, system);
}

// Answers 0 for a page other than 0 or a system that is not held, so a loop up to this count never
// reaches ScriptSlurAt, which checks nothing itself.
int32_t ScriptSlurCount(int32_t page, int32_t system) {
    return page == 0 && DescriptionHolds(system, -1) ? Mscript_NumSlurs(0, system) : 0;
}

// The pixel ends and the pixel radius, whose sign (negative: bulging up) is the arc lists' own.
ScriptSlur ScriptSlurAt(int32_t page, int32_t system, int32_t i) {
    const ScoreSlur s = Mscript_GetSlur(page, system, i);
    return ScriptSlur{s.x0, s.y0, s.x1, s.y1, s.pixelradius};
}

// Guards ScriptDynamicAt in the same way. The stave must be 0 or more here, since DescriptionHolds
// takes a negative one as no stave in particular.
int32_t ScriptDynamicCount(int32_t page, int32_t system, int32_t stave) {
    return page == 0 && DescriptionHolds(system, stave) ? Mscript_NumDynamics(0, system, stave) : 0;
}

// A hairpin's first and second y are the top and bottom of its box.
ScriptDynamic ScriptDynamicAt(int32_t page, int32_t system, int32_t stave, int32_t i) {
    const ScoreDynamic d = Mscript_GetDynamic(page, system, stave, i);
    return ScriptDynamic{d.type, d.left, d.top, d.right, d.bottom};
}

bool TabNumbers(const uint8_t* pixels, int32_t width, int32_t height, StaveRecord* staves, int32_t count,
                int32_t stave, PageArrays* arrays, int32_t inGroup, int32_t) {
    const BitPage page{pixels, (width + 31) / 32 - 1, width, height};
    // The stave count passed here is this function's own copy, so a change to it does not reach
    // the page's count.
    return RecogniseGuitarTabNumbers(page, staves, &count, stave, arrays->notes, &arrays->noteCount, inGroup);
}

// Passes the addresses of the note, symbol, text, arc, line and frame counts, so the recogniser
// can update them for the steps that follow; the staves are only counted.
bool GuitarFrames(StaveGroupContext* g) {
    PageArrays& a = *g->arrays;
    const BitPage page{g->pixels, (g->width + 31) / 32 - 1, g->width, g->height};
    return RecogniseGuitarFrames(page, g->staves, *g->staveCount, a.notes, &a.noteCount, a.symbols,
                                 &a.symbolCount, a.texts, &a.textCount, a.textLines, &a.textLineCount, a.arcs,
                                 &a.arcCount, a.lines, &a.lineCount, a.frames, &a.frameCount, g->first);
}

// Settles a group's tablature notes in three steps that build on each other: numbers at bar lines
// are dealt with first, then the notes are fixed, and the timing comes last because it works on
// what the other two leave.
bool TabNotes(StaveGroupContext* g) {
    PageArrays& a = *g->arrays;
    DropTabNumbersAtBarlines(g->staves, *g->staveCount, a.notes, a.noteCount, a.symbols, a.symbolCount,
                             g->first);
    FixTabStaveNotes(g->staves, *g->staveCount, a.notes, a.noteCount, g->first);
    // Both start at -1, so that a lookup which writes nothing hands the timing step a defined
    // value.
    int32_t numerator = -1, denominatorCode = -1;
    StaveGroup_TimeSignatureInForce(StaveStreamCount(), &numerator, &denominatorCode);
    TimeTabNotesBySpacing(g->staves, *g->staveCount, a.notes, a.noteCount, a.symbols, &a.symbolCount,
                          g->first, numerator, denominatorCode);
    return true;
}

// Gets the symbol count by address, as the pairing may change it, and always answers true, since
// the pairing's outcome is not tested.
bool TabRests(StaveGroupContext* g) {
    PageArrays& a = *g->arrays;
    PairTabStaveSymbols(g->staves, *g->staveCount, a.notes, a.noteCount, a.symbols, &a.symbolCount, g->first);
    return true;
}

}  // namespace

// Switches tempo texts on for the length of one call and then puts the user's setting back. The
// text must be an element of the group's own text array, because its index is found by subtracting
// the array's start: the address of element 5 gives 5.
void Reading_ReadDefaultTempo(StaveGroupContext* g, TextItem* text) {
    PageArrays& a = *g->arrays;
    // A reference, so the writes below change the shared setting that other code reads, not a
    // local copy.
    uint8_t& tempoSwitch = ReadingSettings.readTextType[kSwitchTempo];
    const uint8_t saved = tempoSwitch;
    tempoSwitch = 1;
    AttachTempoText(TextOf(text), g->staves, *g->staveCount, a.notes, a.noteCount, a.symbols, a.symbolCount,
                    g->first, static_cast<int32_t>(text - a.texts));
    tempoSwitch = saved;
}

// Fills several hook tables, each slot only while it is null. Calling it again therefore changes
// nothing already set, and a caller that wants its own step must set it beforehand.
void Reading_InstallSteps() {
    RecogStageHooks& hooks = RecogStages;
    // Left empty, this hook would not count as a failure: FindStavesAnew would go on with 0 staves
    // and the page would end as one without any.
    if (hooks.findStaves == nullptr)
        hooks.findStaves = FindPageStaves;
    if (hooks.importStaves == nullptr)
        hooks.importStaves = ImportStaves;
    if (hooks.estimateSingleLineGap == nullptr)
        hooks.estimateSingleLineGap = Stave_EstimateSingleLineGap;
    if (hooks.eraseLines == nullptr)
        hooks.eraseLines = Stave_EraseLines;
    if (hooks.findChars == nullptr)
        hooks.findChars = FindPageChars;
    if (hooks.readPageTexts == nullptr)
        hooks.readPageTexts = ReadTexts;
    if (hooks.interpretPageTexts == nullptr)
        hooks.interpretPageTexts = InterpretNamesAndSlots;
    // RunStages calls this for ordinary and few-line staves, and the guitar number hook below for
    // tablature; the large-symbol stage runs for every stave.
    if (hooks.recogniseNoteheads == nullptr)
        hooks.recogniseNoteheads = Noteheads_StaveStage;
    if (hooks.recogniseBigSymbols == nullptr)
        hooks.recogniseBigSymbols = BigSymbols_StaveStage;
    if (hooks.recogniseGuitarTabNumbers == nullptr)
        hooks.recogniseGuitarTabNumbers = TabNumbers;
    // The large-symbol stage keeps its own table of hooks, filled here apart from the page's.
    if (BigSymbolStages.findStaveBarlines == nullptr)
        BigSymbolStages.findStaveBarlines = FindBarlinesByColumns;
    if (BigSymbolStages.addHandwrittenSymbols == nullptr)
        BigSymbolStages.addHandwrittenSymbols = AddHandwrittenSymbols;
    if (BigSymbolStages.addEngineSymbols == nullptr)
        BigSymbolStages.addEngineSymbols = AddEngineSymbols;
    if (BigSymbolStages.match40Templates == nullptr)
        BigSymbolStages.match40Templates = KeySignatures_StaveStage;
    StaveGroupHooks& group = StaveGroupStages;
    if (group.findBarlines == nullptr)
        group.findBarlines = BarlinePass_GroupStage;
    if (group.recogniseAppenditures == nullptr)
        group.recogniseAppenditures = Appendages_GroupStage;
    if (group.averageNoteFlag == nullptr)
        group.averageNoteFlag = Appendages_AverageDotsStage;
    if (group.recogniseSlursTiesHairpins == nullptr)
        group.recogniseSlursTiesHairpins = SlursTiesHairpins;
    if (group.recogniseGuitarFrames == nullptr)
        group.recogniseGuitarFrames = GuitarFrames;
    if (group.fixTabStaveNotes == nullptr)
        group.fixTabStaveNotes = TabNotes;
    if (group.pairTabStaveSymbols == nullptr)
        group.pairTabStaveSymbols = TabRests;
    if (group.recogniseNoteValues == nullptr)
        group.recogniseNoteValues = NoteValues_GroupStage;
    if (group.interpretGroupTexts == nullptr)
        group.interpretGroupTexts = InterpretGroupTexts_Stage;
    // Placed between the group hooks on purpose of order: those above are already set when it
    // receives the table, and anything it puts into the two slots below is kept by their null
    // tests.
    GroupStages_Install(&group);
    if (TextPassServices.interpretTextWords == nullptr)
        TextPassServices.interpretTextWords = InterpretTextWords;
    if (group.readTempoText == nullptr)
        group.readTempoText = Reading_ReadDefaultTempo;
    if (group.finishStaveGroup == nullptr)
        group.finishStaveGroup = FinishStaveGroup_Stage;
    // One test covers the pair, so that the count and the records come from the same source. A
    // caller that sets numSlurs must set getSlur as well, since it is not filled in separately.
    if (ArcServices.numSlurs == nullptr) {
        ArcServices.numSlurs = ScriptSlurCount;
        ArcServices.getSlur = ScriptSlurAt;
    }
    // The same pairing for the hairpins, tested apart from the slurs so that either source can be
    // replaced alone.
    if (ArcServices.numDynamics == nullptr) {
        ArcServices.numDynamics = ScriptDynamicCount;
        ArcServices.getDynamic = ScriptDynamicAt;
    }
    // Runs once a page, after the last group; its answer becomes the answer of RunStages.
    if (hooks.finishPage == nullptr)
        hooks.finishPage = FinishPage_Stage;
}

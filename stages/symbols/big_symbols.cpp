/*
 * Takes one stave from ink regions to finished symbol records. RecogniseBigSymbols gathers the
 * regions, then SweepBand walks them band by band; TemplatePasses rules out templates that don't
 * suit the stave, position or ink before the costlier matching, and accepted matches are appended
 * to the caller's symbol array. A match table, reset per band, remembers what was accepted last
 * for a code and class, so neighbouring windows replace a weaker hit instead of adding a second
 * one. The clean-up passes and neighbour hooks then work on the tail of the array that starts at
 * the count found on entry. That start index holds only until the final sort by stave, which
 * therefore comes after the passes that use it.
 */
#include "stages/symbols/big_symbols.h"

#include <algorithm>
#include <memory>

#include "assembly/description_walks.h"
#include "assembly/stave_group_lookups.h"
#include "recognition/reading/arcs_lines.h"
#include "recognition/reading/recog_task.h"
#include "recognition/reading/user_cancel.h"
#include "recognition/templates/grid_sampling.h"
#include "recognition/templates/template_files.h"
#include "recognition/templates/template_matching.h"
#include "stages/recognition_display.h"
#include "stages/symbol_arrays.h"
#include "stages/symbols/big_symbol_cleanup.h"
#include "stages/symbols/clef_octave_marks.h"
#include "stages/symbols/signature_extent.h"
#include "stages/symbols/symbol_context.h"

// The hooks start out null, and RecogniseBigSymbols tests each one before calling it, so the stage
// also runs with none of them set.
BigSymbolHooks BigSymbolStages;

namespace {

constexpr int kTemplateBytes = 72;
constexpr int kSampleBytes = 68;
// Used twice: as the stop score handed to the matcher, and as the mean that lets the sweep jump
// past a place whose classes have all been found.
constexpr int32_t kStopScore = 96;
constexpr int32_t kLeastScore = 70;
constexpr int32_t kLowScore = 91;
constexpr int32_t kHighScore = 93;

// Cancelled makes the whole stage answer false. Full, when a symbol could not be added, ends only
// the sweep: the clean-up still runs and the answer stays true.
enum class SweepEnd { Done, Cancelled, Full };

// Holds references to the page and the regions and the caller's own count pointer, so all of these
// must outlive the sweep; additions show in the caller's count at once.
struct Sweep {
    const BitPage& page;
    const StaveRecord* staves;
    int32_t staveCount;
    int32_t stave;
    SymbolRecord* symbols;
    int32_t* count;
    int32_t staveInGroup;
    int32_t system;  // of the stave group's first stave, for the slur test
    double G;
    float h;
    // Window width and height are two gaps, the width rounded and the height cut off: a gap of
    // 10.3 gives 21 x 20. U widens and shifts the window, step moves it on.
    int32_t W0, H0, U, step;
    const BigSymbolRegions& regions;
    BigSymbolMatchTable table;
};

// Whether the template entry t may be tried in this window.
bool TemplatePasses(const Sweep& s, const uint8_t* entry, int32_t band, int32_t x, int32_t xp, int32_t Wd,
                    int32_t Hd, int32_t regionEnd, int32_t inkHeight) {
    const StaveRecord& st = s.staves[s.stave];
    // Read as signed, so a byte of 128 or more turns negative and is refused below.
    const int32_t code = static_cast<int8_t>(entry[0]);
    if (code < 0 || (code >= 48 && code <= 57)) {
        return false;
    }
    const bool timeElement = code >= 32 && code <= 43;
    if (st.kind == kStaveTablature && !(timeElement || (code >= 64 && code <= 74))) {
        return false;
    }
    if (st.kind == kStaveFewLines && !(timeElement && code != 42)) {
        return false;
    }
    if (code != 0) {
        // The reach is twelve gaps from the stave's left end. With leftX 100 and a gap of 10 it is
        // 220: codes 1 to 15 pass up to column 220, codes 80 to 87 only beyond it.
        const float clefReach = static_cast<float>(st.leftX) + 6.0f * static_cast<float>(2 * s.G);
        if (code == 42 && st.kind != kStaveFewLines) {
            return false;
        }
        if (code >= 1 && code <= 15 && !(static_cast<float>(x) <= clefReach)) {
            return false;
        }
        if (code >= 80 && code <= 87 && !(static_cast<float>(x) > clefReach)) {
            return false;
        }
    }
    // The low four bits of byte 1 give the band the template belongs to, the next two its class.
    // On staves of one or two lines certain codes move on by 2, which is one band, since bands run
    // in steps of 2.
    int32_t p = entry[1] & 15;
    const int32_t cls = (entry[1] >> 4) & 3;
    if ((code == 72 || code == 71) && p < 11 && st.lines == 1) {
        p += 2;
    }
    if (code == 70 && p < 11 && st.lines == 2) {
        p += 2;
    }
    // Ink lower than half the window can't fill the template, so it is refused, except for the
    // codes named here.
    if (code != 70 && code != 71 && inkHeight < Hd / 2 && !(code == 67 && cls == 0)) {
        return false;
    }
    // The template may overhang the region's end by two units plus its trim, in eighths of the
    // width. With Wd 20, U 1 and trim 2, 20 - 2 - 5 = 13 columns must be left.
    const int32_t trim = entry[2] & 7;
    if (regionEnd - xp < Wd - 2 * s.U - trim * Wd / 8) {
        return false;
    }
    // Values 0 to 13 name one band, 14 stands for bands 4 and 8, and 15 fits whichever band is
    // swept.
    if (p <= 13) {
        return p == band;
    }
    if (p == 14) {
        return band == 4 || band == 8;
    }
    return true;
}

SweepEnd SweepBand(Sweep& s, int32_t band, const TemplateBlock& block) {
    const StaveRecord& st = s.staves[s.stave];
    BigSymbols_ResetMatchTable(&s.table);
    // Kept across the band's regions, so that a region whose widened start reaches back into the
    // one before doesn't sweep those columns again.
    int32_t lastX = 2;
    uint8_t sample[kSampleBytes];
    for (int32_t j = 0; j < s.regions.count[band]; ++j) {
        if (PollUserCancel(1) == 0) {
            return SweepEnd::Cancelled;
        }
        const int32_t start = s.regions.xStart[band][j];
        const int32_t end = s.regions.xEnd[band][j];
        const int32_t inkHeight = s.regions.inkBottom[band][j] - s.regions.inkTop[band][j];
        // Windows don't start in the last third of a window width, where too little ink would
        // remain. Width 21 and region 100 to 130 give 123; a region too narrow for that, say 100
        // to 105, still gets the columns up to start + U.
        const int32_t xEnd = end - s.W0 / 3 >= start ? end - s.W0 / 3 : start + s.U;
        for (int32_t x = start - 3 * s.U; x < xEnd;) {
            int32_t xp = std::max(x, int32_t{st.leftX});
            if (xp < lastX) {
                xp = lastX + 1;
                x = xp;
            }
            lastX = std::max(lastX, xp);
            const int32_t y = Stave_YOfQuarterStep(s.staves, s.staveCount, s.stave, xp, band);
            const int32_t boxRight = xp + s.W0 / 2;
            const int32_t boxBottom = y + static_cast<int32_t>(2 * s.G);
            // A place already taken by a script symbol or crossed by a script slur is passed over
            // by two steps, without sampling.
            if (MscriptWalkSymbols(s.staves, s.staveCount, s.stave, xp, y, boxRight, boxBottom, 0, 0) > 0 ||
                Arcs_ScriptSlurCrossesBox(s.system, xp, y, boxRight, boxBottom)) {
                x = xp + 2 * s.step;
                continue;
            }
            bool abandoned = false;
            // The lowest top row at which the tallest window, H0 + U, still ends on the page.
            const int32_t lowestTop = s.page.height - 1 - (s.U + static_cast<int32_t>(2 * s.G));
            // Each position is tried at up to 2U + 1 rows with two widths and two heights: with U
            // 1, up to 12 windows.
            for (int32_t yy = std::max(y - s.U, 0); yy <= std::min(y + s.U, lowestTop) && !abandoned; ++yy) {
                for (int32_t Wd : {s.W0, s.W0 + s.U}) {
                    for (int32_t Hd : {s.H0, s.H0 + s.U}) {
                        // The break below leaves only the template loop. By then xp has moved on,
                        // so the remaining sizes and rows must be skipped through this flag, or
                        // they would be tried at the wrong column.
                        if (abandoned || xp < 0 || xp > s.page.width - Wd - 1 || block.count < 9) {
                            continue;
                        }
                        bool sampled = false;
                        // The record at the head of each run of eight supplies the code, class and
                        // flags tested here; the first eight records are not tried.
                        for (int32_t t = 8; t < block.count; t += 8) {
                            const uint8_t* entry = block.records + size_t(t) * kTemplateBytes;
                            if (!TemplatePasses(s, entry, band, x, xp, Wd, Hd, end, inkHeight)) {
                                continue;
                            }
                            const int32_t code = static_cast<int8_t>(entry[0]);
                            const int32_t cls = (entry[1] >> 4) & 3;
                            // How far to jump once this code is settled: the width less the trim,
                            // here in ninths. Wd 20 and trim 2 give 20 - 4 = 16.
                            const int32_t advance = Wd - (entry[2] & 7) * Wd / 9;
                            // Sampled once per window, and only when some template passes; the
                            // later templates share the sample.
                            if (!sampled) {
                                std::fill(sample, sample + kSampleBytes, 0);
                                Bitmap_SampleGrid(s.page.bits, xp, yy, Wd, Hd, s.page.rowWords, 8, 16, 8, 4,
                                                  2, 1, sample);
                                sampled = true;
                            }
                            const int32_t score =
                                Template_BestMatch72(sample, entry, block.count - t, kStopScore, kLeastScore);
                            // Accepting stores the current count as the new symbol's index, so the
                            // add must follow directly, with no other change to the array in
                            // between. The score is tested first because accepting can remove an
                            // earlier symbol.
                            if (score >= kLowScore && BigSymbols_AcceptMatch(xp, score, s.count, code, cls,
                                                                             s.h, &s.table, s.symbols)) {
                                if (!Symbols_AddClassified(s.symbols, s.count, entry, xp, Wd, band,
                                                           s.staveInGroup, score, kHighScore, kLowScore, s.h,
                                                           st.topY + s.U)) {
                                    return SweepEnd::Full;
                                }
                            }
                            if ((entry[3] & 0x04) != 0 &&
                                BigSymbols_SkipIfAllClassesSeen(&xp, code, s.h, kStopScore, &s.table,
                                                                advance)) {
                                abandoned = true;
                                break;
                            }
                        }
                    }
                }
            }
            // Starts from xp, not x, so that a jump made by the skip test counts.
            x = xp + s.step;
        }
    }
    return SweepEnd::Done;
}

}  // namespace

// Index -1 keeps a match in the new band from removing a symbol that an earlier band created.
void BigSymbols_ResetMatchTable(BigSymbolMatchTable* table) {
    for (auto& code : table->entries) {
        for (BigSymbolMatch& m : code) {
            m.x = -100;
            m.index = -1;
        }
    }
}

bool BigSymbols_AcceptMatch(int32_t x, int32_t score, int32_t* symbolCount, int32_t code, int32_t cls,
                            float h, BigSymbolMatchTable* table, SymbolRecord* symbols) {
    if (code < 0 || code > 127 || cls < 0 || cls > 3) {
        return false;
    }
    BigSymbolMatch& m = table->entries[code][cls];
    // On equal scores the earlier match stays. With h 10 the reach is 15 columns: after a 92 at x
    // 200, a 94 at 210 replaces it, while a match at 216 stands beside it.
    if (x - m.x <= 1.5f * h) {
        if (m.score >= score) {
            return false;
        }
        const int32_t removed = m.index;
        if (removed >= 0 && removed < *symbolCount) {
            Symbols_RemoveAt(symbols, symbolCount, removed);
            // Removing a symbol moves those behind it down by one, so the indexes stored for all
            // codes must follow, or a later replacement would remove the wrong symbol.
            for (auto& row : table->entries) {
                for (BigSymbolMatch& e : row) {
                    if (e.index > removed) {
                        --e.index;
                    }
                }
            }
        }
    }
    m.x = x;
    m.score = static_cast<int16_t>(score);
    m.index = static_cast<int16_t>(*symbolCount);
    return true;
}

bool BigSymbols_SkipIfAllClassesSeen(int32_t* x, int32_t code, float h, int32_t minimumMean,
                                     const BigSymbolMatchTable* table, int32_t advance) {
    if (code < 0 || code > 127) {
        return false;
    }
    // The loop includes n, so n + 1 classes are looked at. A class not seen nearby adds nothing
    // but still counts in the divisor: with n = 1, scores 97 and 95 give 96 and pass, a lone 97
    // gives 48 and doesn't.
    const int32_t n = BigSymbols_ClassCount(code);
    int32_t sum = 0;
    for (int32_t k = 0; k <= n; ++k) {
        const BigSymbolMatch& m = table->entries[code][k];
        if (*x - m.x >= 0 && *x - m.x <= 1.5f * h) {
            sum += m.score;
        }
    }
    if (sum / (n + 1) >= minimumMean) {
        *x += advance;
        return true;
    }
    return false;
}

bool RecogniseBigSymbols(const BitPage& page, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                         SymbolRecord* symbols, int32_t* symbolCount, int32_t staveInGroup, NoteRecord* notes,
                         int32_t* noteCount, int32_t groupFirstStave) {
    // Nothing to work on is not a cancel, so the answer is true and the page goes on.
    if (staves == nullptr || symbols == nullptr || symbolCount == nullptr || stave < 0 ||
        stave >= staveCount) {
        return true;
    }
    const StaveRecord& st = staves[stave];
    int32_t first = 0, last = 0;
    if (!BigSymbols_BandRange(st, &first, &last)) {
        return true;
    }
    // Handwritten pages take their symbols from the hook alone; the template sweep and its
    // clean-up are not run.
    if (RecogScale.HandwrittenPage) {
        SetStaffScale(staves, stave);
        const bool ok = BigSymbolStages.addHandwrittenSymbols == nullptr ||
                        BigSymbolStages.addHandwrittenSymbols(staves, staveCount, symbols, symbolCount,
                                                              staveInGroup, stave);
        Symbols_SortByStaveAndX(symbols, symbolCount);
        return ok;
    }
    // Symbols before this index were there already; the passes given it leave them out of their
    // range.
    const int32_t firstNew = *symbolCount;
    SetStaffScale(staves, stave);
    const double G = Stave_Gap(staves, staveCount, stave);
    const float h = static_cast<float>(G / 2);
    // At least 1: with 0, a narrow region would have no columns to sweep. The step is held to 1
    // below for a stronger reason, as a step of 0 would keep the sweep on one column for good.
    const int32_t U = std::max(ScaleUnit(), 1);
    // On the heap because the tables take about 51 KB.
    auto regions = std::make_unique<BigSymbolRegions>();
    BigSymbols_FindCandidateRegions(page, st.leftX - 2 * U, st.rightX + 2 * U, staves, staveCount, stave, h,
                                    regions.get());

    const int32_t systemStave =
        groupFirstStave >= 0 && groupFirstStave < staveCount ? groupFirstStave : stave;
    auto sweep = std::unique_ptr<Sweep>(new Sweep{page,
                                                  staves,
                                                  staveCount,
                                                  stave,
                                                  symbols,
                                                  symbolCount,
                                                  staveInGroup,
                                                  staves[systemStave].system,
                                                  G,
                                                  h,
                                                  static_cast<int32_t>(2 * G + 0.5),
                                                  static_cast<int32_t>(2 * G),
                                                  U,
                                                  std::max(HalfScaleUnit(), 1),
                                                  *regions,
                                                  {}});
    bool cancelled = false;
    // Without templates only the sweep is left out; the clean-up, bar lines and other hooks still
    // run.
    const TemplateBlock* block = TemplateStore_Block(8, 16);
    if (block != nullptr && block->records != nullptr && G > 0) {
        for (int32_t band = first; band <= last; band += 2) {
            const SweepEnd end = SweepBand(*sweep, band, *block);
            if (end == SweepEnd::Cancelled) {
                cancelled = true;
            }
            if (end != SweepEnd::Done) {
                break;
            }
        }
    }

    // The sweep appends band after band, so the new symbols are put in x order before the passes
    // that follow.
    Symbols_SortTailByX(symbols, firstNew, symbolCount);
    BigSymbols_AddRestAlternatives(symbols, firstNew, symbolCount);
    BigSymbols_MapClefChanges(symbols, firstNew, symbolCount);
    BigSymbols_MergeClassMatches(staves, staveCount, stave, symbols, firstNew, symbolCount, h, kLowScore,
                                 kHighScore);
    BigSymbols_MarkStackedDigits(symbols, firstNew, symbolCount);
    BigSymbols_DropHooksOfLongerRests(symbols, firstNew, symbolCount);
    BigSymbols_DropUprightHookedRests(page, staves, staveCount, stave, symbols, firstNew, symbolCount);
    // False for tablature and for a stave of a single line.
    const bool barLines = st.kind == kStaveOrdinary || (st.kind == kStaveFewLines && st.lines > 1);
    if (BigSymbolStages.findStaveBarlines != nullptr &&
        !BigSymbolStages.findStaveBarlines(page, 4 * (page.rowWords + 1), staves, staveCount, stave, symbols,
                                           symbolCount, staveInGroup, barLines)) {
        cancelled = true;
    }
    FindMultiBarRests(page, staves, staveCount, stave, symbols, symbolCount, staveInGroup);
    BigSymbols_ResolveOverlaps(staves, staveCount, stave, symbols, firstNew, symbolCount);
    RecognitionDisplay_DrawSymbols(staves, staveCount, stave, symbols, firstNew, *symbolCount);

    Symbols_SortTailByX(symbols, firstNew, symbolCount);
    if (BigSymbolStages.addEngineSymbols != nullptr) {
        // Marks where the engine's symbols begin, so that the signature check is given only those.
        const int32_t firstEngine = *symbolCount;
        BigSymbolStages.addEngineSymbols(staves, staveCount, stave,
                                         Stave_IndexInSystem(staves, staveCount, stave), symbols, symbolCount,
                                         staveInGroup);
        BigSymbols_DropPartSignatures(page, staves, staveCount, stave, symbols, firstEngine, *symbolCount);
    }
    if (BigSymbolStages.match40Templates != nullptr) {
        BigSymbolStages.match40Templates(page, staves, staveCount, stave, symbols, symbolCount, notes,
                                         noteCount);
    }
    BigSymbols_MarkOctaveClefs(page, staves, staveCount, stave, symbols, firstNew, *symbolCount);
    // This sort covers the whole array, after which firstNew no longer marks this stave's symbols;
    // the display below finds them by staveInGroup instead.
    Symbols_SortByStaveAndX(symbols, symbolCount);
    Recog_PostProgress(-1);
    if (RecognitionDisplay_Active()) {
        // The sort has gathered the stave's symbols, the engine's among them, into one stretch.
        int32_t from = 0;
        while (from < *symbolCount && symbols[from].staveInGroup != staveInGroup) {
            ++from;
        }
        int32_t to = from;
        while (to < *symbolCount && symbols[to].staveInGroup == staveInGroup) {
            ++to;
        }
        RecognitionDisplay_PaintSymbols(staves, staveCount, stave, symbols, from, to, kSymbolRestBase + 3,
                                        kDisplayHighlightColour);
    }
    return !cancelled;
}

bool BigSymbols_StaveStage(const uint8_t* copy, int32_t width, int32_t height, StaveRecord* staves,
                           int32_t count, int32_t stave, PageArrays* arrays, int32_t inGroup, int32_t first) {
    if (arrays == nullptr || arrays->symbols == nullptr || width <= 0) {
        return true;
    }
    // rowWords is one less than the 32-bit words in a row: width 1024 gives 31 and rows of 128
    // bytes, width 1025 gives 32 and 132 bytes.
    const BitPage page{copy, (width - 1) / 32, width, height};
    return RecogniseBigSymbols(page, staves, count, stave, arrays->symbols, &arrays->symbolCount, inGroup,
                               arrays->notes, &arrays->noteCount, first);
}

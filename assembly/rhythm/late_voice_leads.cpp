/*
 * Finds, for each voice whose first timed event comes after the first row, how long a hidden rest
 * must stand before it. A voice's row lengths are added up and set against the time the other
 * voices have reached by its first row; only when the two together overrun the bar is the opening
 * event's column turned into a time. The table is only read. The leads are cleared before the
 * first check, so a false answer leaves them all at zero ticks.
 */
#include "assembly/rhythm/late_voice_leads.h"

#include <algorithm>

namespace {

using namespace candidate_rows;

bool Timed(const CandidateRecord& r) {
    return Live(r) && !Has(r, kCandUntimed) && r.ticks > 0;
}

// The longest timed event of the voice in the row, 0 for none.
int32_t RowTicks(const CandidateTable& t, const int32_t counts[], int row, int voice) {
    int32_t ticks = 0;
    for (int e = 0; e < RowCount(counts, row); ++e) {
        const CandidateRecord& r = t.rows[row][e];
        if (Timed(r) && r.voice == voice) {
            ticks = std::max(ticks, r.ticks);
        }
    }
    return ticks;
}

}  // namespace

bool LateVoiceLeads(const CandidateTable& table, const int32_t counts[kCandidateRows], int rows,
                    int32_t barLength, int32_t startColumn, int32_t endColumn, VoiceLead leads[kVoiceCount]) {
    for (int v = 0; v < kVoiceCount; ++v) {
        leads[v] = VoiceLead{};
    }
    rows = ClampRows(rows);
    if (barLength <= 0 || rows < 2 || startColumn <= 0 || endColumn <= startColumn) {
        return false;
    }
    bool any = false;
    for (int v = 0; v < kVoiceCount; ++v) {
        // The first row is fixed by the first timed event, tuplet or not; when that row holds only
        // tuplet members of the voice, opening stays null and the voice gets no lead.
        int first = -1;
        const CandidateRecord* opening = nullptr;
        int32_t own = 0;
        for (int r = 0; r < rows; ++r) {
            const int32_t ticks = RowTicks(table, counts, r, v);
            if (ticks == 0) {
                continue;
            }
            if (first < 0) {
                first = r;
                for (int e = 0; e < RowCount(counts, r) && opening == nullptr; ++e) {
                    const CandidateRecord& x = table.rows[r][e];
                    if (Timed(x) && x.voice == v && x.tupletSpan == 0) {
                        opening = &x;
                    }
                }
            }
            own += ticks;
        }
        if (first <= 0 || opening == nullptr || opening->column <= startColumn ||
            opening->column >= endColumn || own >= barLength) {
            continue;
        }
        // Where the other voices stand when the voice's first slot comes, and the latest start among
        // their events of the slots before it: the voice's first event comes after that one.
        int32_t before = 0;
        int32_t latestStart = 0;
        for (int w = 0; w < kVoiceCount; ++w) {
            if (w == v) {
                continue;
            }
            // Starts are running sums, so a row where voice w has nothing timed neither moves its
            // clock nor counts as a start.
            int32_t time = 0;
            for (int r = 0; r < first; ++r) {
                const int32_t ticks = RowTicks(table, counts, r, w);
                if (ticks > 0) {
                    latestStart = std::max(latestStart, time);
                }
                time += ticks;
            }
            before = std::max(before, time);
        }
        if (before + own <= barLength) {
            continue;
        }
        // The start is rounded to the nearest whole step. With a bar of 1024 ticks, a step of 256
        // and columns 100 to 500, an opening at 200 gives (102400 + 51200) / 102400 = 1, so a lead
        // of 256.
        const int32_t step = opening->ticks;
        const int64_t across = static_cast<int64_t>(barLength) * (opening->column - startColumn);
        const int32_t span = endColumn - startColumn;
        int32_t lead = static_cast<int32_t>((across + static_cast<int64_t>(step) * span / 2) /
                                            (static_cast<int64_t>(step) * span)) *
                       step;
        lead = std::max(lead, step);  // a later slot than the first begins after the bar's start
        // Rounded down to whole steps, this is 0 when the voice leaves less than one step free;
        // the lead then fails the strict comparison with latestStart, which is at least 0.
        const int32_t latest = (barLength - own) / step * step;
        lead = std::min(lead, latest);
        VoiceLead found;
        if (lead > latestStart && SingleRestValue(lead, &found.valueCode, &found.dots)) {
            found.ticks = lead;
            leads[v] = found;
            any = true;
        }
    }
    return any;
}

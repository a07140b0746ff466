/*
 * Turns each live head's stave position into a page height and a distance beyond its stave,
 * compares it with the live heads of adjacent staves, and removes the losing twin from the
 * caller's array in place.
 */
#include "stages/heads/neighbour_stave_twins.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assembly/stave_group_lookups.h"

namespace {

struct Placed {
    bool valid = false;
    double y = 0;        // the head's centre on the page
    double gap = 0;      // its stave's gap
    int32_t beyond = 0;  // half gaps beyond the stave's outer line, 0 inside the stave
};

// The result stays invalid when the group lacks the head's stave, or the stave has no lines or no
// positive gap; such a head neither goes nor displaces another.
Placed PlaceOf(const StaveRecord* staves, int32_t staveCount, int32_t group, const NoteRecord& n) {
    Placed p;
    const int32_t stave = FindStaveInGroup(staves, staveCount, group, n.staveInGroup);
    if (stave < 0 || staves[stave].lines < 1) {
        return p;
    }
    const StaveRecord& s = staves[stave];
    const int32_t x = (n.left + n.right) / 2;
    // Position 12 is the bottom line and each step up is half a gap, so five lines put the top
    // line at 20; position 24 is then 4 beyond, position 9 is 3.
    const int32_t top = 12 + 2 * (s.lines - 1);
    p.gap = Stave_Gap(staves, staveCount, stave);
    p.y = s.topY + Stave_LineY(staves, stave, s.lines - 1, x) - (n.position - 12) * p.gap / 2;
    p.beyond = n.position < 12 ? 12 - n.position : n.position > top ? n.position - top : 0;
    p.valid = p.gap > 0;
    return p;
}

bool LiveHead(const NoteRecord& n) {
    return n.doubt <= kDoubtValid && n.headStyle != kHeadPlaceholder && n.value >= 0 && n.value <= 8;
}

}  // namespace

void Heads_DropTwinsOfNeighbourStaves(const StaveRecord* staves, int32_t staveCount, int32_t group,
                                      NoteRecord* notes, int32_t* noteCount) {
    if (staves == nullptr || notes == nullptr || noteCount == nullptr) {
        return;
    }
    for (int32_t i = 0; i < *noteCount;) {
        const NoteRecord& n = notes[i];
        bool farther = false;
        const Placed pn = LiveHead(n) ? PlaceOf(staves, staveCount, group, n) : Placed{};
        // A head under 2 beyond can't lose, since the other's distance is at least 0.
        for (int32_t k = 0; k < *noteCount && pn.valid && pn.beyond >= 2 && !farther; ++k) {
            const NoteRecord& e = notes[k];
            if (k == i || !LiveHead(e) || std::abs(e.staveInGroup - n.staveInGroup) != 1) {
                continue;
            }
            const int32_t overlap = std::min(n.right, e.right) - std::max(n.left, e.left);
            const int32_t narrower = std::min(n.right - n.left, e.right - e.left);
            // Columns that don't meet give a negative overlap and are skipped too; of a 12-pixel
            // head, 6 shared pixels suffice, 5 don't.
            if (2 * overlap < narrower) {
                continue;
            }
            const Placed pe = PlaceOf(staves, staveCount, group, e);
            // The margin of 2 means that two heads can't each displace the other.
            farther = pe.valid && std::abs(pe.y - pn.y) <= pn.gap / 2 && pn.beyond >= pe.beyond + 2;
        }
        // After a removal the index stays, so that the record now at i is examined as well.
        if (farther) {
            Notes_RemoveAt(notes, noteCount, i);
        } else {
            ++i;
        }
    }
}

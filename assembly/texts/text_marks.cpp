// Marks and stave choice shared by the text readers.
#include "assembly/texts/text_marks.h"

#include <cstdlib>

#include "score/staves/stave_records.h"

namespace {

// A negative count is refused as well as a full one, because the attach functions index marks with
// it. Equality still passes, so a record can end up holding kMarksBeforeFull + 1 marks.
template <typename Record>
bool HasRoom(const Record& r) {
    return r.markCount >= 0 && r.markCount <= kMarksBeforeFull;
}

}  // namespace

bool IsCandidateNote(const NoteRecord& note, int32_t s) {
    return note.doubt <= kDoubtValid && note.staveInGroup == s && HasRoom(note);
}

bool IsCandidateRest(const SymbolRecord& symbol, int32_t s) {
    return symbol.kind >= kRestKindFirst && symbol.kind <= kRestKindLast && symbol.doubt <= kDoubtValid &&
           symbol.staveInGroup == s && HasRoom(symbol);
}

void AttachTextMark(NoteRecord* note, int16_t kind, int32_t textId) {
    if (note == nullptr || !HasRoom(*note)) {
        return;
    }
    NoteMark& m = note->marks[note->markCount++];
    m = NoteMark{};
    m.code = kind;
    m.reference = textId;
}

void AttachTextMark(SymbolRecord* rest, int16_t kind, int32_t textId) {
    if (rest == nullptr || !HasRoom(*rest)) {
        return;
    }
    SymbolMark& m = rest->marks[rest->markCount++];
    m = SymbolMark{};
    m.kind = kind;
    m.link = textId;
}

int32_t StaveCentreY(const StaveRecord& stave) {
    // Integer halving: edges 101 and 204 give 152.
    return CentreOf(stave.topY, stave.bottomY);
}

int32_t NearestStaveByCentre(const StaveRecord* staves, int32_t count, int32_t centreY, int32_t except,
                             int32_t* distance) {
    int32_t best = -1;
    int32_t bestDistance = 0;
    // Null staves end the loop at once, which leaves the answer at -1.
    for (int32_t i = 0; staves != nullptr && i < count; ++i) {
        if (i == except) {
            continue;
        }
        const int32_t d = std::abs(StaveCentreY(staves[i]) - centreY);
        // The first stave looked at is taken at any distance. After that an equal distance also
        // wins: with centreY 150 and centres 100 and 200, both lie 50 away and stave 1 replaces
        // stave 0.
        if (best < 0 || d <= bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // When no stave was found this writes 0, so a caller has to test the returned index before
    // trusting the distance.
    if (distance != nullptr) {
        *distance = bestDistance;
    }
    return best;
}

bool SameGroup(const StaveRecord* staves, int32_t count, int32_t i, int32_t first) {
    return staves != nullptr && i >= 0 && i < count && first >= 0 && first < count &&
           staves[i].system == staves[first].system;
}

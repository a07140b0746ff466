// The fixed-size symbol table and the code tests. The table lives for one page: fixed-size symbol
// recognition fills it, the key-signature pass adds to it and the object graph deletes from it; the
// accessors refuse a deleted symbol so that no later stage reads a reading that lost.
#include "engine/symbols/fixed_symbols.h"

#include "engine/engine_array.h"
#include "engine/heap_arena.h"

namespace {

struct FixsymState {
    EngineArray<Fixsym> table;
};
// The one table behind all the Fixsym_ calls; it stays empty until the first Fixsym_Add, and
// Fixsym_FreeAll brings it back to that state.
FixsymState g_fixsym;

bool InRange(int32_t code, int32_t first, int32_t last) {
    return code >= first && code <= last;
}

// A live symbol's record; a deleted one is refused like a bad index.
const Fixsym& Live(int32_t i, EngineSourcePlace where = EngineSourcePlace::current()) {
    // The place defaults to the call of Live, so a stop names the accessor that was handed the
    // index and not this helper.
    const Fixsym& s = g_fixsym.table.At(i, where);
    if (s.deleted) {
        EngineFatal(where.file_name(), static_cast<int>(where.line()), kEngineTagBadIndex);
    }
    return s;
}

// The code of a symbol for the selection predicates, which never stop: -1 for a deleted symbol, and for
// an index outside the table, where the predicate answers 0 as it does for a deleted one.
int32_t SelectableType(int32_t i) {
    // The bounds are tested by hand and not through At, because here a bad index has an answer and
    // is no error.
    const EngineArray<Fixsym>& t = g_fixsym.table;
    if (i < 0 || i >= t.count || t.records[i].deleted) {
        // -1 lies outside every range and constant the predicates test, so none of them needs a
        // check of its own for it.
        return -1;
    }
    return t.records[i].type;
}

// Each of these seven codes has dotted counterparts at the same offset from 700, 710 and 720;
// Fixsym_AddRestDot and Fixsym_RestDots count on that.
bool IsDotlessRest(int32_t code) {
    return InRange(code, 40, 46);
}

}  // namespace

// Answers the new symbol's index. Growing may move the records, so a reference into the table must
// not be held across an add.
int32_t Fixsym_Add(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t type, int32_t cost,
                   int32_t anchorY) {
    EngineArray<Fixsym>& t = g_fixsym.table;
    // Room is made a step at a time: the first add allocates 1000 records, and the 1001st grows
    // the table to 2000.
    if (t.records == nullptr || t.count >= t.capacity) {
        const int32_t grown = t.capacity + kFixsymCapacityStep;
        const bool ok = t.records == nullptr ? Heap_AllocZeroOf(t.records, int64_t{grown} * sizeof(Fixsym))
                                             : Heap_ResizeOf(t.records, t.capacity, grown);
        if (!ok) {
            EngineStop(kEngineTagNoMemory);
        }
        // Raised only once the memory is there, so the capacity never claims more than the block
        // holds.
        t.capacity = grown;
    }
    Fixsym& s = t.AppendSlot();
    // The values go in by position: anchorY comes before type and cost in the record, though it is
    // the last parameter. The closing 0 makes the symbol live.
    s = Fixsym{left, top, right, bottom, anchorY, type, cost, 0};
    return t.count - 1;
}

// Deleted symbols are counted too: this is the bound for indices, not the number of live readings.
int32_t Fixsym_Count() {
    return g_fixsym.table.count;
}

int32_t Fixsym_Type(int32_t i) {
    return Live(i).type;
}

EngineBox Fixsym_Box(int32_t i) {
    const Fixsym& s = Live(i);
    return EngineBox{s.left, s.top, s.right, s.bottom};
}

int32_t Fixsym_Cost(int32_t i) {
    return Live(i).cost;
}

int32_t Fixsym_AnchorY(int32_t i) {
    return Live(i).anchorY;
}

// Only the flag changes. At is used and not Live, so deleting a symbol a second time does nothing
// more.
void Fixsym_Delete(int32_t i) {
    g_fixsym.table.At(i).deleted = 1;
}

// Goes past Live, which would stop on the very symbols this question is about.
uint8_t Fixsym_IsDeleted(int32_t i) {
    return g_fixsym.table.At(i).deleted;
}

int32_t Fixsym_Select(FixsymPredicate predicate, int32_t** list) {
    EngineCheckCallback(predicate);
    EngineCheckPointer(list);
    // Read once, before any predicate runs: the list has room for one entry per index, so the
    // writes below cannot pass its end.
    const int32_t count = g_fixsym.table.count;
    *list = nullptr;
    // One entry at least, so that the caller always holds a block to free.
    if (!Heap_AllocZeroOf(*list, static_cast<int64_t>(count > 0 ? count : 1) * sizeof(int32_t))) {
        EngineStop(kEngineTagNoMemory);
    }
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The flag is tested first, so a predicate that calls a stopping accessor such as
        // Fixsym_Type never meets a deleted symbol.
        if (!g_fixsym.table.records[i].deleted && predicate(i) != 0) {
            (*list)[written++] = i;
        }
    }
    return written;
}

void Fixsym_AddRestDot(int32_t i) {
    // Called for its check alone: it stops on a deleted symbol, but its record is const, so the
    // writable one is fetched separately.
    Live(i);
    Fixsym& s = g_fixsym.table.At(i);
    if (IsDotlessRest(s.type)) {
        // The offset keeps the kind of rest: 43 becomes 703, and a second dot makes it 713.
        s.type = 700 + (s.type - 40);
    } else if (InRange(s.type, 700, 706)) {
        s.type += 10;
    } else if (!InRange(s.type, 710, 716)) {
        // A third dot is never added: 710..716 stay. Any other code cannot take a dot.
        EngineStop(kEngineTagBadArgument);
    }
}

// A deleted symbol answers 0, like a rest without dots; a live symbol that is no rest stops the
// engine.
int32_t Fixsym_RestDots(int32_t i) {
    const Fixsym& s = g_fixsym.table.At(i);
    if (s.deleted || IsDotlessRest(s.type)) {
        return 0;
    }
    for (int32_t dots = 1; dots <= 3; ++dots) {
        // Each number of dots has its own block of ten codes: 713 lies in 710..716 and answers 2.
        const int32_t first = 700 + 10 * (dots - 1);
        if (InRange(s.type, first, first + 6)) {
            return dots;
        }
    }
    EngineStop(kEngineTagBadArgument);
}

int32_t Fixsym_TupletNumber(int32_t i) {
    const Fixsym& s = g_fixsym.table.At(i);
    if (s.deleted) {
        return -1;
    }
    if (!Fixtype_IsTupletNumber(s.type)) {
        EngineStop(kEngineTagBadArgument);
    }
    // Codes 352 to 356 stand for 2 to 6, so a triplet's 353 gives 3.
    return s.type - 350;
}

void Fixsym_FreeAll() {
    Heap_FreeOf(g_fixsym.table.records);
    // A fresh array also clears the count and capacity, so the next Fixsym_Add allocates anew and
    // numbers from 0; indices from before mean nothing then.
    g_fixsym.table = EngineArray<Fixsym>{};
}

uint8_t Fixsym_IsArticulation(int32_t i) {
    return Fixtype_IsArticulation(SelectableType(i));
}
// Leaves out the flags of four hooks, 64 and 74, which Fixtype_IsFlag accepts.
uint8_t Fixsym_IsFlag1to3(int32_t i) {
    const int32_t c = SelectableType(i);
    return InRange(c, 61, 63) || InRange(c, 71, 73);
}
uint8_t Fixsym_IsRest(int32_t i) {
    return Fixtype_IsRest(SelectableType(i));
}
// Breve, semibreve and minim rests without dots only: once a dot turns 42 into 702, the symbol is
// no longer selected here.
uint8_t Fixsym_IsLongRest(int32_t i) {
    return InRange(SelectableType(i), 40, 42);
}
uint8_t Fixsym_IsRepeatDot(int32_t i) {
    return SelectableType(i) == kFixtypeRepeatDot;
}
uint8_t Fixsym_IsAugDot(int32_t i) {
    return SelectableType(i) == kFixtypeAugDot;
}
uint8_t Fixsym_IsAccidental(int32_t i) {
    return Fixtype_IsAccidental(SelectableType(i));
}
uint8_t Fixsym_IsKeySig(int32_t i) {
    return Fixtype_IsKeySig(SelectableType(i));
}
uint8_t Fixsym_IsClef(int32_t i) {
    return Fixtype_IsClef(SelectableType(i));
}
uint8_t Fixsym_IsDynamic(int32_t i) {
    return Fixtype_IsDynamic(SelectableType(i));
}
uint8_t Fixsym_IsFlowMark(int32_t i) {
    return Fixtype_IsFlowMark(SelectableType(i));
}
uint8_t Fixsym_IsFloating(int32_t i) {
    return Fixtype_IsFloating(SelectableType(i));
}
uint8_t Fixsym_IsTupletNumber(int32_t i) {
    return Fixtype_IsTupletNumber(SelectableType(i));
}
uint8_t Fixsym_IsTextNeighbour(int32_t i) {
    const int32_t c = SelectableType(i);
    return Fixtype_IsDynamic(c) || Fixtype_IsRest(c) || Fixtype_IsAccidental(c) ||
           Fixtype_IsArticulation(c) || Fixtype_IsTupletNumber(c) || c == 50 || c == 51;
}
uint8_t Fixsym_IsStaveSig(int32_t i) {
    // Must come before SelectableType, which would turn a bad index into a plain 0. A deleted
    // symbol passes this check and still answers 0.
    EngineCheckIndex(i, g_fixsym.table.count);
    const int32_t c = SelectableType(i);
    return Fixtype_IsTimeSig(c) || Fixtype_IsKeySig(c) || Fixtype_IsClef(c);
}

// A test of the outer bounds only: codes between them that no narrower test knows pass as well.
bool Fixtype_IsFixed(int32_t code) {
    return InRange(code, kFixtypeFirstFixed, kFixtypeLastFixed);
}
bool Fixtype_IsRest(int32_t code) {
    return IsDotlessRest(code) || InRange(code, 700, 706) || InRange(code, 710, 716) ||
           InRange(code, 720, 726);
}
// Not Fixtype_IsRest with noteheads added: it also takes 47 and leaves out the dotted rests from
// 700 up.
bool Fixtype_IsRestOrHead(int32_t code) {
    return InRange(code, 40, 47) || code == kFixtypeHeadKind;
}
bool Fixtype_IsUpFlag(int32_t code) {
    return InRange(code, 61, 64);
}
bool Fixtype_IsDownFlag(int32_t code) {
    return InRange(code, 71, 74);
}
bool Fixtype_IsFlag(int32_t code) {
    return Fixtype_IsUpFlag(code) || Fixtype_IsDownFlag(code);
}
// The last digit of a flag's code is its number of hooks: 63 gives 3 and 74 gives 4.
int32_t Fixtype_FlagHooks(int32_t code) {
    if (Fixtype_IsUpFlag(code)) {
        return code - 60;
    }
    if (Fixtype_IsDownFlag(code)) {
        return code - 70;
    }
    EngineStop(kEngineTagBadArgument);
}
bool Fixtype_IsClef(int32_t code) {
    return InRange(code, 80, 82);
}
bool Fixtype_IsAccidental(int32_t code) {
    return InRange(code, 90, 96);
}
bool Fixtype_IsArticulation(int32_t code) {
    return InRange(code, 100, 110) || InRange(code, 120, 122);
}
bool Fixtype_IsRepeatDot(int32_t code) {
    return code == kFixtypeRepeatDot;
}
bool Fixtype_IsSharpKey(int32_t code) {
    return InRange(code, 500, 507);
}
bool Fixtype_IsFlatKey(int32_t code) {
    return InRange(code, 510, 517);
}
bool Fixtype_IsKeySig(int32_t code) {
    return Fixtype_IsSharpKey(code) || Fixtype_IsFlatKey(code);
}
bool Fixtype_IsTimeSig(int32_t code) {
    return InRange(code, 1001, 1999) || code == kFixtypeCommonTime || code == kFixtypeCutTime;
}
// Upper and lower numerals overlap: 402 and 404 may stand in either place, 412 only above and 416
// only below.
bool Fixtype_IsUpperNumeral(int32_t code) {
    return InRange(code, 402, 407) || code == 409 || code == 412;
}
bool Fixtype_IsLowerNumeral(int32_t code) {
    return code == 402 || code == 404 || code == 408 || code == 416;
}
bool Fixtype_IsDynamic(int32_t code) {
    return InRange(code, 300, 316);
}
bool Fixtype_IsFlowMark(int32_t code) {
    return InRange(code, 130, 135);
}
bool Fixtype_IsFloating(int32_t code) {
    return InRange(code, 160, 162) || InRange(code, 170, 174);
}
bool Fixtype_IsTupletNumber(int32_t code) {
    return InRange(code, 352, 356);
}

// Sharps count up and flats down: 503 gives 3 and 513 gives -3, while 500 and 510 both give 0.
int32_t Fixtype_KeyCount(int32_t code) {
    if (Fixtype_IsSharpKey(code)) {
        return code - 500;
    }
    if (Fixtype_IsFlatKey(code)) {
        return 510 - code;
    }
    EngineStop(kEngineTagBadArgument);
}

void Fixtype_TimeSig(int32_t code, int32_t* upper, int32_t* lower, int32_t* symbol) {
    // The symbol output tells a sign from figures: common time answers 4, 4 and 1, whereas 1042,
    // the same metre in figures, answers 4, 4 and 0.
    if (code == kFixtypeCutTime) {
        *upper = 2, *lower = 2, *symbol = 1;
    } else if (code == kFixtypeCommonTime) {
        *upper = 4, *lower = 4, *symbol = 1;
    } else if (InRange(code, 1001, 1999)) {
        *upper = (code - 1000) / 10;
        *lower = 1 << ((code - 1000) % 10);
        *symbol = 0;
    } else {
        EngineStop(kEngineTagBadArgument);
    }
}

int32_t Fixtype_TimeSigCode(int32_t upperCode, int32_t lowerCode) {
    if (!Fixtype_IsUpperNumeral(upperCode)) {
        EngineStop(kEngineTagBadArgument);
    }
    // The lower number is kept as its power of two, so that it fits the code's last digit.
    int32_t log2Lower = 0;
    switch (lowerCode) {
        case 402:
            log2Lower = 1;
            break;
        case 404:
            log2Lower = 2;
            break;
        case 408:
            log2Lower = 3;
            break;
        case 416:
            log2Lower = 4;
            break;
        default:
            EngineStop(kEngineTagBadArgument);
    }
    // Three over four, 403 and 404, gives 1000 + 30 + 2 = 1032; twelve over eight gives 1123.
    // Fixtype_TimeSig takes such a code apart again.
    return 1000 + 10 * (upperCode - 400) + log2Lower;
}

ObjectPoint Geom_Midpoint(ObjectPoint p, ObjectPoint q) {
    // Summed in 64 bits, so two large coordinates cannot overflow before the halving; rows 3 and 6
    // give 4.
    return ObjectPoint{static_cast<int32_t>((static_cast<int64_t>(p.row) + q.row) / 2),
                       static_cast<int32_t>((static_cast<int64_t>(p.column) + q.column) / 2)};
}

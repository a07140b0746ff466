#include "assembly/open_head_values.h"

namespace {

using namespace candidate_rows;

constexpr int32_t kCrotchetCode = 5;
constexpr int32_t kMinimCode = 6;

// The row's place across the page: its leftmost live event's column, 0 when none has one.
int32_t RowColumn(const CandidateTable& t, const int32_t counts[], int row) {
    int32_t column = 0;
    for (int e = 0; e < RowCount(counts, row); ++e) {
        const CandidateRecord& c = t.rows[row][e];
        if (Live(c) && c.column > 0 && (column == 0 || c.column < column)) {
            column = c.column;
        }
    }
    return column;
}

// A row of plain crotchets: at least one live chord, and every live event an undotted crotchet chord
// outside any tuplet start.
bool CrotchetRow(const CandidateTable& t, const int32_t counts[], int row) {
    bool any = false;
    for (int e = 0; e < RowCount(counts, row); ++e) {
        const CandidateRecord& c = t.rows[row][e];
        if (!Live(c)) {
            continue;
        }
        if (!IsChord(c) || c.valueCode != kCrotchetCode || c.dots != 0 || c.tupletCount != 0) {
            return false;
        }
        any = true;
    }
    return any;
}

// The room of row r: the step to the next row that has a place, 0 when there is none.
int32_t RowRoom(const CandidateTable& t, const int32_t counts[], int rows, int r) {
    const int32_t here = RowColumn(t, counts, r);
    if (here == 0) {
        return 0;
    }
    for (int n = r + 1; n < rows; ++n) {
        const int32_t next = RowColumn(t, counts, n);
        if (next > here) {
            return next - here;
        }
    }
    return 0;
}

}  // namespace

bool OpenHeadAsCrotchet(const CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                        int32_t* cost) {
    rows = ClampRows(rows);
    if (row < 0 || row >= rows || entry < 0 || entry >= RowCount(counts, row)) {
        return false;
    }
    const CandidateRecord& q = table.rows[row][entry];
    // A sure head (protected from drops) is still open to a value change, as with the other value moves.
    if (!Live(q) || !IsChord(q) || q.valueCode != kMinimCode || q.dots != 0 || q.tupletCount != 0 ||
        Has(q, kCandBeamed) || Has(q, kCandJoined)) {
        return false;
    }
    int32_t crotchetRoom = 0;
    for (int r = 0; r < rows; ++r) {
        if (CrotchetRow(table, counts, r)) {
            const int32_t room = RowRoom(table, counts, rows, r);
            crotchetRoom = room > crotchetRoom ? room : crotchetRoom;
        }
    }
    if (crotchetRoom == 0) {
        return false;
    }
    const int32_t limit = crotchetRoom + crotchetRoom / 8;
    const int32_t room = RowRoom(table, counts, rows, row);
    if (room > 0) {
        if (room > limit) {
            return false;
        }
    } else {
        // The last spaced row: the crotchets before it must be spaced as crotchets.
        const int32_t here = RowColumn(table, counts, row);
        const int32_t before = row > 0 ? RowColumn(table, counts, row - 1) : 0;
        if (here == 0 || before == 0 || here <= before || here - before > limit ||
            !CrotchetRow(table, counts, row - 1)) {
            return false;
        }
    }
    // Dearer than a value read from a beam: an open head on a stem is a minim unless the bar says not.
    *cost = 3;
    return true;
}

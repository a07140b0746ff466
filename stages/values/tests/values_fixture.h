// Hand-made note groups for the note-value passes: one or two five-line staves of gap 20 (unit 3), heads
// 20 x 20, and the four evidence arrays the stage allocates, all owned by the fixture.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "assembly/angle_tables.h"
#include "stages/values/stem_evidence.h"

class NoteValuesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitAngleTables();
        for (auto& e : evidence_) {
            e = std::make_unique<StemEvidence[]>(kEvidenceRecords);
        }
        notes_ = std::make_unique<NoteRecord[]>(kNotesAllocated);
        for (int k = 0; k < 4; ++k) {
            arrays_.corner[k] = evidence_[k].get();
        }
        staves_[0] = Stave(100, 1);
        staves_[1] = Stave(300, 2);
        SetStaffScale(staves_, 0);
    }

    static StaveRecord Stave(int16_t top, int16_t number) {
        StaveRecord s{};
        s.leftX = 0;
        s.rightX = 1000;
        s.topY = top;
        s.bottomY = static_cast<int16_t>(top + 80);
        s.rightY = top;
        s.lines = 5;
        s.kind = kStaveOrdinary;
        s.indexInSystem = number;
        s.linkA = s.linkB = -1;
        return s;
    }

    // A live filled head on stave 0 (or the given one) at x left and staff position (20 the top line, one
    // step a half gap).
    NoteRecord& Add(int16_t left, int16_t position, int32_t value = 5, int16_t stave = 0) {
        NoteRecord& n = notes_[count_++];
        n = NoteRecord{};
        n.left = left;
        n.right = static_cast<int16_t>(left + 20);
        n.top = static_cast<int16_t>(staves_[stave].topY + (20 - position) * 10 - 10);
        n.bottom = static_cast<int16_t>(n.top + 20);
        n.value = value;
        n.staveInGroup = stave;
        n.position = position;
        n.space = 20;
        n.topLineY = staves_[stave].topY;
        return n;
    }
    // A stem of `spaces` on corner k standing at the head's edge (offset 4U), vouched for up to its length.
    static void Stem(NoteRecord& n, int k, int16_t spaces, int limit = -1) {
        n.stemLength[k] = spaces;
        n.stemShape[k] = static_cast<int16_t>(12 | ((limit < 0 ? spaces + 1 : limit) << 8));
    }
    // n beams (or flag strokes when beams is false) on one side of note i's corner k.
    void Elements(int32_t i, int k, int side, int n, bool beams, bool doubtful = false) {
        StemEvidence& e = arrays_.corner[k][i];
        e.side[side].count = static_cast<uint8_t>(n);
        e.side[side].longCount = static_cast<uint8_t>(n);
        if (beams) {
            e.flags |= side == 0 ? kCornerBeams0 : kCornerBeams1;
        }
        if (doubtful) {
            e.flags |= side == 0 ? kCornerCross0 : kCornerCross1;
        }
    }

    StaveRecord staves_[2];
    std::unique_ptr<NoteRecord[]> notes_;
    int32_t count_ = 0;
    std::unique_ptr<StemEvidence[]> evidence_[4];
    EvidenceArrays arrays_;
};

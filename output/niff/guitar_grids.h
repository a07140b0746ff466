// Re-fingering a guitar chord frame or a tablature chord after a transposition: the notes move by the
// interval and keep their pitches, and a playable placement within a five-fret window is searched for,
// preferring low, compact shapes that keep every note.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "output/note_def.h"
#include "score/streams/score_items.h"

class CGuitarGrid {
public:
    explicit CGuitarGrid(int strings);
    virtual ~CGuitarGrid() = default;
    CGuitarGrid(const CGuitarGrid& other) = default;
    // Copies between grids of one size only (export check).
    void CopyFrom(const CGuitarGrid& other);

    virtual std::unique_ptr<CGuitarGrid> Clone() const { return std::make_unique<CGuitarGrid>(*this); }
    virtual void Write(ScoreItem* item, int32_t available, int position, int staff) const;
    virtual void Read(const ScoreItem* item, int32_t available);

    int Strings() const { return strings_; }
    int Pitch(int string) const;
    void Place(int string, int pitch);
    void Displace(int string);
    void RemoveDisplaced(int k);
    int FrettedStrings() const;
    int PlayedStrings() const;
    int Position() const;
    double Cost() const;
    int Gaps() const;
    double Score() const;
    bool HasNegativeFret() const;

    std::vector<int32_t> frets;
    std::vector<uint8_t> played;
    std::vector<int32_t> displaced;
    int32_t displacedCount = 0;
    bool valid = true;

protected:
    int strings_;
};

class CGuitarTabStaffChord : public CGuitarGrid {
public:
    using CGuitarGrid::CGuitarGrid;
    std::unique_ptr<CGuitarGrid> Clone() const override {
        return std::make_unique<CGuitarTabStaffChord>(*this);
    }
    // Rewrites the chord in the stave's stream (it may move: re-read the stave's base afterwards).
    void Write(ScoreItem* item, int32_t available, int position, int staff) const override;
    void Read(const ScoreItem* item, int32_t available) override;
};

int Refinger(CGuitarGrid& grid, int semitones);
void RefingerItem(ScoreItem* item, int32_t available, int semitones, const CGuitarGrid& prototype, int staff);
void TransposeChordFrame(ScoreItem* item, int32_t available, const CInterval& interval, int staff);
void TransposeTabChord(ScoreItem* item, int32_t available, const CInterval& interval, int strings, int staff);

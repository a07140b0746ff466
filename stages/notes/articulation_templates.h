// The articulation entries of the notation data (kind 253, the articulation code in byte 3) and the
// matcher that compares a page box with them.
#pragma once

#include <cstdint>
#include <vector>

#include "stages/notes/stem_scans.h"

constexpr uint8_t kArticulationEntryKind = 253;

struct ArticulationTemplateSet {
    std::vector<int16_t> codes;
    std::vector<uint32_t> entries;  // byte positions of the entries in the notation database
};

// Collects the articulation entries of the loaded notation data; empty when none is loaded.
ArticulationTemplateSet ArticulationTemplates_Load();

// The music-block confidence of the box (clamped into the page) against entry k of the set passed as
// context; -1 when the box holds too little ink or the page rows are not whole words.
int32_t ArticulationTemplates_Confidence(void* set, const NotePageBits& page, int32_t x0, int32_t y0,
                                         int32_t x1, int32_t y1, int32_t k);

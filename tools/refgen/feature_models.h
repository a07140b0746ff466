// Learned models of edge features: for each feature the (mean, spread class) whose summed feature cost
// over the training samples is least, packed two features a 32-bit word as the engine's references hold
// them. The notehead references use it, and so will the symbol and text references.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/edge_features.h"

using EdgeFeatures = std::array<uint8_t, kEdgeFeatureCount>;

struct FeatureModel {
    uint8_t mean = 0;
    uint8_t spread = 0;
};

// The model of one feature over its sample values: the least summed cost, the smallest mean and then
// the smallest spread class on ties. No values give (0, 0).
FeatureModel Refgen_FitFeature(const std::vector<uint8_t>& values);
// The models of all 90 features, packed: byte 0 the mean and byte 1 the spread class of feature 2k,
// bytes 2 and 3 of feature 2k + 1.
std::array<uint32_t, kEdgeFeatureCount / 2> Refgen_FitModels(const std::vector<EdgeFeatures>& samples);

// Fitting a feature model by exhaustive search: every mean between the smallest and the largest sample
// value and every spread class, the summed cost taken over the distinct values with their counts. The
// search skips only what cannot win, so its answer is the exhaustive one.
#include "tools/refgen/feature_models.h"

#include <algorithm>

FeatureModel Refgen_FitFeature(const std::vector<uint8_t>& values) {
    if (values.empty()) {
        return {};
    }
    Edgefeat_Init();
    uint32_t counts[256] = {};
    for (uint8_t v : values) {
        ++counts[v];
    }
    std::vector<int> distinct;
    std::vector<uint32_t> weight;
    for (int v = 0; v < 256; ++v) {
        if (counts[v] != 0) {
            distinct.push_back(v);
            weight.push_back(counts[v]);
        }
    }
    const int low = distinct.front();
    const int high = distinct.back();
    const uint64_t total = values.size();
    // The search starts at the median, so that a low cost is known early and cuts the rest short.
    std::vector<uint8_t> sorted = values;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const int median = sorted[sorted.size() / 2];
    FeatureModel best{static_cast<uint8_t>(low), 0};
    uint64_t bestCost = UINT64_MAX;
    auto consider = [&](int mean) {
        for (int spread = 0; spread < 256; ++spread) {
            const uint8_t* row = FeatureCostTable[spread];
            // Every sample costs at least the entry at difference 0, which grows with the spread.
            if (total * row[0] > bestCost) {
                break;
            }
            uint64_t cost = 0;
            for (size_t i = 0; i < distinct.size() && cost <= bestCost; ++i) {
                cost += uint64_t{weight[i]} * row[std::abs(distinct[i] - mean)];
            }
            const bool earlier = mean < best.mean || (mean == best.mean && spread < best.spread);
            if (cost < bestCost || (cost == bestCost && earlier)) {
                bestCost = cost;
                best = {static_cast<uint8_t>(mean), static_cast<uint8_t>(spread)};
            }
        }
    };
    consider(median);
    for (int mean = low; mean <= high; ++mean) {
        if (mean != median) {
            consider(mean);
        }
    }
    return best;
}

std::array<uint32_t, kEdgeFeatureCount / 2> Refgen_FitModels(const std::vector<EdgeFeatures>& samples) {
    std::array<uint32_t, kEdgeFeatureCount / 2> models{};
    std::vector<uint8_t> values(samples.size());
    for (int f = 0; f < kEdgeFeatureCount; ++f) {
        for (size_t i = 0; i < samples.size(); ++i) {
            values[i] = samples[i][f];
        }
        const FeatureModel m = Refgen_FitFeature(values);
        const uint32_t packed = uint32_t{m.mean} | uint32_t{m.spread} << 8;
        models[f / 2] |= f % 2 == 0 ? packed : packed << 16;
    }
    return models;
}

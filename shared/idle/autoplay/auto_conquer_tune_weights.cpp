#include "shared/idle/autoplay/auto_conquer_tune_weights.hpp"

#include <fmt/format.h>

namespace quorvel {

const AutoConquerTuneWeights& AutoConquerTuneWeights::Shared() {
    static const AutoConquerTuneWeights weights;
    return weights;
}

std::string AutoConquerTuneWeights::ToString() const {
    std::string text;
    for (const double weight : Weights) {
        text += (text.empty() ? "" : ", ") + fmt::format("{:.5f}", weight);
    }
    return text;
}

}  // namespace quorvel

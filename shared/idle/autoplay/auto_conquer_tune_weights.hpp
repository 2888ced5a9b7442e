#pragma once

#include <array>
#include <string>

namespace quorvel {

/// The fixed weights with which the advanced auto-conquer scores the territories it may take.
struct AutoConquerTuneWeights {
    std::array<double, 16> Weights = {85865.80753, 0.68583, 1553.34616, 0.8404, 1.0759, 1.4418, 1.0935,   2.94374,
                                      0.95348,     10.0,    1.0,        0.9,    1.3,    1.7293, -1.39051, 80};

    static const AutoConquerTuneWeights& Shared();

    double IsJointStrike() const { return Weights[0]; }
    double IsMine() const { return Weights[1]; }
    double IsArmyCamp() const { return Weights[2]; }
    double IsMarket() const { return Weights[3]; }
    double IsSmelter() const { return Weights[4]; }
    double IsCrafter() const { return Weights[5]; }
    double IsMercCamp() const { return Weights[6]; }
    double IsHospital() const { return Weights[7]; }
    double IsMortar() const { return Weights[8]; }
    double IsArmyCache() const { return Weights[9]; }
    double IsMoneyCache() const { return Weights[10]; }
    double IsResourceCache() const { return Weights[11]; }
    double IsRecipe() const { return Weights[12]; }
    double Cost() const { return Weights[14]; }
    /// The window of sorted candidates that the main pass tries.
    double TerrsToConsider() const { return Weights[15]; }

    std::string ToString() const;
};

}  // namespace quorvel

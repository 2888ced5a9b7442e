/*
 * Measures the distance between named palette colours and expects it inside a band, the same in
 * both directions. The bands leave room for rounding while keeping similar colours low and
 * different ones high.
 */
#include "shared/model/game/color_distance.hpp"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Throws on an unknown name, so that a misspelt row fails instead of comparing some other colour.
GameColor Named(const std::string& name) {
    for (const GameColor& color : GameColor::AllColors()) {
        if (color.Name() == name) {
            return color;
        }
    }
    throw std::invalid_argument("No colour " + name);
}

TEST(ColorDifference, ColoursOfOneFamilyLookAlikeAndOthersStandApart) {
    struct Case {
        const char* First;
        const char* Second;
        double Least, Most;
    };
    for (const Case& row : {
             Case{"Blue", "Blue", 0, 0},
             // Worked out by hand from the CIEDE2000 formulas, lightness halved.
             Case{"Green", "Sea Green", 10, 11},
             Case{"Green", "Dark Green", 18, 20},
             Case{"Blue", "Light Blue", 30, 32},
             Case{"Red", "Orange Red", 5, 6},
             Case{"Blue", "Red", 50, 100},
             Case{"Dark Gray", "Yellow", 32, 100},
         }) {
        const double difference = ColorDifference(Named(row.First), Named(row.Second));
        EXPECT_GE(difference, row.Least) << row.First << " / " << row.Second;
        EXPECT_LE(difference, row.Most) << row.First << " / " << row.Second;
        EXPECT_DOUBLE_EQ(difference, ColorDifference(Named(row.Second), Named(row.First))) << "either way round";
    }
    // Ties the threshold to the table: this pair measures 18 to 20, so the constant cannot drop
    // below 18 unnoticed.
    EXPECT_LE(ColorDifference(Named("Green"), Named("Dark Green")), kColorsLookAlike);
}

}  // namespace
}  // namespace quorvel

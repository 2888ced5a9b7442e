#pragma once

#include <string>

#include <gtest/gtest.h>

#include "tests/support/driver/driver.hpp"

namespace quorvel::test {

/// The name of a test of a suite whose parameter is its screen: "Desktop" or "Phone".
inline std::string SizeName(const testing::TestParamInfo<engine::ScreenInfo>& info) {
    return info.param.Size.x > info.param.Size.y ? "Desktop" : "Phone";
}

}  // namespace quorvel::test

/// Runs each test of the suite, whose parameter is its screen, at a desktop's size and at a phone's.
#define QUORVEL_AT_BOTH_SIZES(Suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(AtBothSizes, Suite,                                                          \
                             testing::Values(quorvel::test::kDesktopScreen, quorvel::test::kPhoneScreen), \
                             quorvel::test::SizeName)

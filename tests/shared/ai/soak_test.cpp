/*
 * Plays every bot that BotFactory::All lists through Soak with 8, naming each test after its bot
 * so that a failure tells which one broke.
 */
#include "tests/support/authority/soak.hpp"

#include <gtest/gtest.h>

#include "shared/foundation/core/enum_names.hpp"

namespace quorvel::test {

struct EveryBot : testing::TestWithParam<Bot> {};

TEST_P(EveryBot, PlaysUnderRandomRulesWithoutARefusedOrder) {
    Soak(BotFactory::MakerOf(GetParam()), 8);
}

INSTANTIATE_TEST_SUITE_P(, EveryBot, testing::ValuesIn(BotFactory::All()),
                         [](const auto& bot) { return EnumName(bot.param); });

}  // namespace quorvel::test

/*
 * Hands the random bot's maker to Soak; no check is made here.
 */
#include "tests/support/authority/soak.hpp"

#include <gtest/gtest.h>

#include "tests/support/authority/random_bot.hpp"

namespace quorvel::test {

TEST(Soak, RandomPlayUnderRandomRulesReplaysAndKeepsTheFog) {
    Soak(MakeRandomBot, 12);
}

}  // namespace quorvel::test

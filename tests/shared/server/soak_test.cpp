/*
 * Hands the shared soak routine the maker of random bots and 12.
 */
#include "tests/support/server/soak.hpp"

#include <gtest/gtest.h>

#include "tests/support/server/random_bot.hpp"

namespace quorvel::test {

TEST(Soak, RandomPlayUnderRandomRulesReplaysAndKeepsTheFog) {
    Soak(MakeRandomBot, 12);
}

}  // namespace quorvel::test

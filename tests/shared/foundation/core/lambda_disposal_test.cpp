/*
 * Checks that LambdaDisposal runs its lambda even when an exception leaves the scope, so that a
 * flag raised for one block does not stay raised.
 */
#include "shared/foundation/core/lambda_disposal.hpp"

#include <stdexcept>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(LambdaDisposal, UndoesAFlagEvenWhenTheBlockFails) {
    bool busy = false;
    const auto work = [&] {
        busy = true;
        const LambdaDisposal guard([&] { busy = false; });
        EXPECT_TRUE(busy);
        throw std::runtime_error("failed");
    };
    EXPECT_THROW(work(), std::runtime_error);
    EXPECT_FALSE(busy);
}

}  // namespace
}  // namespace quorvel

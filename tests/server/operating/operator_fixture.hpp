#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/server_process.hpp"

namespace quorvel::test {

/// The operator acts with the server's own program on the folder of a server that runs meanwhile.
class OperatorTest : public ServerTest {
protected:
    ServerCommandResult Run(const std::vector<std::string>& options) { return RunServerCommand(Data.Path(), options); }
    /// The command, which must succeed; what it said.
    std::string Do(const std::vector<std::string>& options) {
        const ServerCommandResult result = Run(options);
        EXPECT_EQ(result.Status, 0) << result.Output;
        return result.Output;
    }
};

}  // namespace quorvel::test

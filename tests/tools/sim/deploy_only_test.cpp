#include <sstream>

#include <gmock/gmock.h>

#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/text/strings.hpp"
#include "tools/sim/core/simulator.hpp"

namespace quorvel::test {
namespace {

struct EveryBotAgainstDeploys : testing::TestWithParam<Bot> {};

// The least that a bot must do: win whole games on the strategic 1 v 1 template against seats that only deploy.
TEST_P(EveryBotAgainstDeploys, WinsEveryGame) {
    std::ostringstream out;
    std::ostringstream errors;
    const std::string bot = EnumName(GetParam());
    const int status = sim::Run(
        Split("--template 11 --seed 7 --games 3 --max-turns 150 --opponent DeployOnly --bot " + bot, " "), out, errors);
    ASSERT_EQ(status, EXIT_SUCCESS) << errors.str();
    std::vector<std::string> lines = Split(out.str(), "\n");
    lines.pop_back();
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        EXPECT_THAT(line, testing::HasSubstr(R"("finished":true,"won":true)"));
    }
}

INSTANTIATE_TEST_SUITE_P(, EveryBotAgainstDeploys, testing::ValuesIn(BotFactory::All()),
                         [](const auto& bot) { return EnumName(bot.param); });

}  // namespace
}  // namespace quorvel::test

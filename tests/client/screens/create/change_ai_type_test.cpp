#include <gtest/gtest.h>

#include "client/screens/create/teams/change_ai_type_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/ai/bot_factory.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/bot.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

struct ChangeAIType : testing::Test, test::TestClient {
    GameTemplate Settings;

    ChangeAIType() { Settings.SinglePlayerLevelData.emplace(); }
};

TEST_F(ChangeAIType, EachChoiceIsStoredAtOnceWithItsDescription) {
    const std::vector<Bot> bots = BotFactory::All();
    ASSERT_GE(bots.size(), 2u);
    Settings.SinglePlayerLevelData->AIType = bots[0];
    auto& screen = Push<ChangeAITypeScene>(Settings);
    EXPECT_TRUE(screen.Buttons[0]->IsOn());
    EXPECT_NE(screen.SelectedAIInfoRichText->Text().find(BotFactory::Construct(bots[0])->Description()),
              std::string::npos);

    Click(screen.Buttons[1]);
    EXPECT_EQ(Settings.SinglePlayerLevelData->AIType, bots[1]);
    EXPECT_NE(screen.SelectedAIInfoRichText->Text().find(BotFactory::Construct(bots[1])->Description()),
              std::string::npos);
    Press(engine::KeyCode::Escape);
    EXPECT_EQ(Settings.SinglePlayerLevelData->AIType, bots[1]) << "there is no cancel";
}

TEST_F(ChangeAIType, ABotThatCannotPlayTheSettingsSaysWhyInRed) {
    // Local deployments are beyond some of the bots.
    Settings.LocalDeployments = true;
    auto& screen = Push<ChangeAITypeScene>(Settings);
    const std::vector<Bot> bots = BotFactory::All();
    bool anyUnsupported = false;
    for (std::size_t i = 0; i < bots.size(); ++i) {
        std::string whyNot;
        if (!BotFactory::Construct(bots[i])->SupportsSettings(Settings, whyNot)) {
            anyUnsupported = true;
            Click(screen.Buttons[i]);
            EXPECT_EQ(Settings.SinglePlayerLevelData->AIType, bots[i]) << "it can still be chosen";
            EXPECT_NE(screen.SelectedAIInfoRichText->Text().find("<color=red>"), std::string::npos);
        }
    }
    EXPECT_TRUE(anyUnsupported) << "no bot refuses local deployments";
}

}  // namespace
}  // namespace quorvel

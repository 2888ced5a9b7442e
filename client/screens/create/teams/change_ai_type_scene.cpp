/*
 * Lists every bot of the factory as a radio button and writes the chosen one into the level's data
 * as soon as its button turns on. Bots that do not support the current settings are tinted as a
 * danger but can still be picked. The panel below describes the selected bot and adds the reason
 * or advice that the bot gives about the settings.
 */
#include "client/screens/create/teams/change_ai_type_scene.hpp"

#include <ranges>

#include "client/ui/screen_kit.hpp"
#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/bot.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kBotNameFontSize = 14;

// Drops the reason and keeps the yes or no, which is all the tint needs; UpdateSelectedAIInfo asks
// again to get the text.
bool Supports(const ISendrakAI& ai, const GameSettingsBase& settings) {
    std::string whyNot;
    return ai.SupportsSettings(settings, whyNot);
}

}  // namespace

ChangeAITypeScene::ChangeAITypeScene(StackRef stack, GameTemplate& settings)
    : Screen(std::move(stack), "Change AI Type"), _settings(settings) {
    // Build and the button handlers dereference the level's data without testing it again.
    Assert::Fatal(_settings.SinglePlayerLevelData.has_value(), "Only a level has an AI type");
}

void ChangeAITypeScene::Build() {
    const std::vector<Bot> bots = BotFactory::All();
    Buttons.assign(bots.size(), {});
    // These serve the tints and the first description, and are destroyed when Build returns. The
    // handlers below therefore capture only the bot and construct a fresh AI when chosen.
    std::vector<std::unique_ptr<ISendrakAI>> ais;
    for (Bot bot : bots) {
        ais.push_back(BotFactory::Construct(bot));
    }
    ScreenPage(Section("Opponents are played by",
                       CardPanel(RadioGroup(Each(std::views::iota(std::size_t{0}, bots.size()),
                                                 [&](std::size_t i) {
                                                     const bool supported = Supports(*ais[i], _settings);
                                                     return RadioButton(Buttons[i], BotFactory::ChoiceName(bots[i]))
                                                         .FontSize(kBotNameFontSize)
                                                         .Tint(supported ? Theme::kStrongText : ColorOf(Tone::Danger))
                                                         .Named("AIRadioButton");
                                                 }))
                                     .As(RadioButtonContainer))),
               CardPanel(Paragraph(SelectedAIInfoRichText, "")));

    for (std::size_t i = 0; i < bots.size(); ++i) {
        const Bot bot = bots[i];
        if (_settings.SinglePlayerLevelData->AIType == bot) {
            // Showing the stored choice should not count as making one, so the button is set
            // silently, and the description is filled by a direct call.
            Buttons[i]->SetIsOnSilently(true);
            UpdateSelectedAIInfo(bot, *ais[i]);
        }
        // A button that turns off also reports, but carries no choice; only the one turning on is
        // stored.
        Buttons[i]->ValueChanged.Add([this, bot](bool on) {
            if (on) {
                _settings.SinglePlayerLevelData->AIType = bot;
                UpdateSelectedAIInfo(bot, *BotFactory::Construct(bot));
            }
        });
    }
}

// An unsupported bot gets its reason in red. Advice is asked for only when the settings are
// supported, so the two never appear together.
void ChangeAITypeScene::UpdateSelectedAIInfo(Bot bot, const ISendrakAI& ai) {
    std::string text = ai.Description();
    std::string whyNot;
    if (!ai.SupportsSettings(_settings, whyNot)) {
        text += "\n<color=red>" + RichTextUtility::Literal(whyNot) + "</color>";
    } else if (std::string advice; !ai.RecommendsSettings(_settings, advice)) {
        text += "\n" + RichTextUtility::Literal(advice);
    }
    // Added whatever the outcome above, so these two bots show it even with settings they support
    // and recommend.
    if (bot == Bot::Veduridevev || bot == Bot::Malvik) {
        text +=
            "\nNote: This AI can be very inefficient on large maps or in complex situations.   It is recommended "
            "to avoid large maps with this AI.  If the game hangs or crashes, choose a different one.";
    }
    SelectedAIInfoRichText->SetText(text);
}

}  // namespace quorvel

/*
 * Turns on several game rules and a range of cards in one settings object, then asks four bots for
 * their advice on it. Each bot must decline to recommend the settings and give exactly the
 * expected text. The rule sentences and card lines are joined in the order that bot reports them,
 * so wording, order and line breaks all count.
 */
#include <gtest/gtest.h>

#include "shared/ai/bot_factory.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {
namespace {

// Keeps the caller's order and ends each line with a newline: {"Gift", "Spy"} gives the Gift line,
// then the Spy line.
std::string CardLines(std::initializer_list<const char*> kinds) {
    std::string lines;
    for (const char* kind : kinds) {
        lines += fmt::format("This bot does not understand how to play {} cards.\n", kind);
    }
    return lines;
}

// Each bot names, in its own order, every rule of the game that it will play badly.
TEST(BotAdvice, NamesEveryCardAndRuleThatTheBotWillNotUse) {
    GameSettings settings;
    // No expected text mentions this rule, so a bot that began to warn about it would fail here.
    settings.OneArmyStandsGuard = true;
    settings.NoSplit = true;
    settings.Commanders = true;
    settings.MultiAttack = true;
    for (std::uint8_t token = 1; token <= 13; ++token) {
        settings.SetCard(*CardGame::CreateFromToken(token));
    }
    const std::string noSplit =
        "This bot does not understand no-split mode and will issue attacks as if no-split mode was disabled.\n";
    const std::string commanders = "This bot does not understand Commanders and won't move or attack with them.\n";
    const std::string multiAttack =
        "This bot does not understand Multi-Attack and will only attack one territory at a time.\n";
    // What is left out is tested too: Prod1_0 has no no-split or Commanders sentence, and its 12
    // card kinds lack only Reinforcement from Malvik's 13.
    const std::pair<Bot, std::string> expected[] = {
        {Bot::Prod1_0,
         multiAttack + CardLines({"Blockade", "Bomb", "Diplomacy", "Emergency Blockade", "Sanctions", "Order Priority",
                                  "Order Delay", "Airlift", "Gift", "Reconnaissance", "Spy", "Surveillance"})},
        {Bot::Prod2_0Random, noSplit + CardLines({"Order Priority", "Order Delay", "Airlift", "Gift", "Reconnaissance",
                                                  "Spy", "Surveillance"})},
        {Bot::Veduridevev, noSplit + commanders + multiAttack +
                               CardLines({"Blockade", "Bomb", "Diplomacy", "Emergency Blockade", "Sanctions", "Airlift",
                                          "Gift", "Reconnaissance", "Spy", "Surveillance"})},
        {Bot::Malvik,
         noSplit + commanders + multiAttack +
             CardLines({"Blockade", "Bomb", "Diplomacy", "Emergency Blockade", "Sanctions", "Reinforcement",
                        "Order Priority", "Order Delay", "Airlift", "Gift", "Reconnaissance", "Spy", "Surveillance"})},
    };
    for (const auto& [bot, lines] : expected) {
        // Declared inside the loop so that one bot's text cannot carry over into the next
        // comparison.
        std::string whyNot;
        EXPECT_FALSE(BotFactory::Construct(bot)->RecommendsSettings(settings, whyNot));
        // The bot's number identifies the failing entry, since EXPECT checks let the loop go on to
        // the remaining bots.
        EXPECT_EQ(whyNot, lines) << static_cast<int>(bot);
    }
}

}  // namespace
}  // namespace quorvel

/*
 * Builds up a text of warnings through chained calls, each adding a line if its rule is in use,
 * and hands it over in Verdict.
 */
#include "shared/ai/common/settings_advice.hpp"

#include <fmt/format.h>

#include "shared/model/cards/card_game.hpp"
#include "shared/model/settings/game_settings_base.hpp"

namespace quorvel {

SettingsAdvice& SettingsAdvice::Warn(bool applies, std::string_view line) {
    if (applies) {
        _lines += fmt::format("{}\n", line);
    }
    return *this;
}

SettingsAdvice& SettingsAdvice::IgnoresNoSplit() {
    return Warn(_settings.NoSplit,
                "This bot does not understand no-split mode and will issue attacks as if no-split mode was disabled.");
}

SettingsAdvice& SettingsAdvice::IgnoresMultiAttack() {
    return Warn(_settings.MultiAttack,
                "This bot does not understand Multi-Attack and will only attack one territory at a time.");
}

SettingsAdvice& SettingsAdvice::CannotPlay(std::initializer_list<CardType> cards) {
    for (const CardType& card : cards) {
        // Cuts the ending from the name, so "Bomb Card" becomes "Bomb"; a name without it stays
        // whole.
        const std::string_view kind = card.Name.substr(0, card.Name.rfind(" Card"));
        Warn(_settings.Cards.contains(card.CardID),
             fmt::format("This bot does not understand how to play {} cards.", kind));
    }
    return *this;
}

bool SettingsAdvice::Verdict(std::string& whyNot) const {
    // The caller's string is overwritten even when there is nothing to say, so no older text
    // survives in it.
    whyNot = _lines;
    return _lines.empty();
}

}  // namespace quorvel

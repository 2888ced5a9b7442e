#pragma once

#include <initializer_list>
#include <string>

#include "shared/model/cards/card_type.hpp"

namespace quorvel {

class GameSettingsBase;

/// Collects what a bot has to say about a game's rules, a line for each rule in use that it cannot handle.
class SettingsAdvice {
public:
    static constexpr std::string_view kNoCommerce =
        "This bot does not understand commerce games and won't be able to generate valid orders";

    explicit SettingsAdvice(const GameSettingsBase& settings) : _settings(settings) {}

    SettingsAdvice& Warn(bool applies, std::string_view line);
    SettingsAdvice& IgnoresNoSplit();
    SettingsAdvice& IgnoresMultiAttack();
    SettingsAdvice& CannotPlay(std::initializer_list<CardType> cards);

    /// True when there was nothing to say.
    bool Verdict(std::string& whyNot) const;

private:
    const GameSettingsBase& _settings;
    std::string _lines;
};

}  // namespace quorvel

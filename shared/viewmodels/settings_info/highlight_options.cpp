/*
 * Defines the highlight options a player can switch on, and builds them into one index on first
 * use. Three small factories bind an option to one field of `Player` and fill in its three
 * functions: test the settings, read the choice as text, and store a choice from text. An absent
 * value means off in both directions. The settings rows look options up here by key and keep
 * pointers to them, so the index is built once and then left alone.
 */
#include <algorithm>
#include <cstdlib>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/viewmodels/settings_info/game_setting_info.hpp"

namespace quorvel {
namespace {

using Data = const SettingsPanelData&;
using Option = GameSettingHighlightOption;
using Mode = GameSettingHighlightOptionMode;
using Value = Option::Value;
using SharedUtility::ParseOrZero;

/// How a choice reads as text and back.
template <class Choice>
struct TextForm {
    // The two directions belong together: what `Write` gives for a choice, `Read` has to accept,
    // since `GetValue` and `SetValue` pass the same kind of text.
    std::string (*Write)(Choice);
    Choice (*Read)(std::string_view);
};

// Case and surrounding spaces don't matter, so " TRUE " reads as true. Other words throw instead
// of quietly becoming false.
bool ReadTrueOrFalse(std::string_view text) {
    const std::string word = ToLower(Trim(text));
    if (word != "true" && word != "false") {
        throw FormatError(fmt::format(R"("{}" is neither True nor False)", text));
    }
    return word == "true";
}

constexpr TextForm<int> kNumber{[](int number) { return fmt::to_string(number); }, ParseOrZero};
// Players see whole percents while the settings hold fractions: "20" reads as 20 / 100.0 = 0.2.
// The divisor must stay a floating-point number, or an integer 20 / 100 would give 0.
constexpr TextForm<double> kPercent{[](double fraction) { return fmt::to_string(TruncateToPercent(fraction)); },
                                    [](std::string_view text) { return ParseOrZero(text) / 100.0; }};
// Uses the number of the level as text, the same form as the keys from `MakeFogLevelOptions`, so
// that a stored choice matches an entry of the drop-down.
constexpr TextForm<GameFogLevel> kFog{
    [](GameFogLevel fog) { return fmt::to_string(static_cast<int>(fog)); },
    [](std::string_view text) { return static_cast<GameFogLevel>(ParseOrZero(text)); }};
// The match is exact, so text other than "Enabled" reads as false without an error.
constexpr TextForm<bool> kEnabled{[](bool on) { return std::string(on ? "Enabled" : "Disabled"); },
                                  [](std::string_view text) { return text == "Enabled"; }};
constexpr TextForm<bool> kTrueOrFalse{[](bool on) { return std::string(on ? "True" : "False"); }, ReadTrueOrFalse};

/// An option that is simply on or off.
Option Switch(Option option, bool Player::*field, bool (*applies)(Data)) {
    // The lambdas copy the member pointer and the function pointer, so they stay valid after this
    // function returns.
    option.IsHighlighted = [=](const Player& player, Data data) { return player.*field && applies(data); };
    option.GetValue = [=](const Player& player) { return player.*field ? Value("") : std::nullopt; };
    // Whether a value is present decides; its text is ignored.
    option.SetValue = [=](Player& player, const Value& value) { player.*field = value.has_value(); };
    return option;
}

/// An option that is on while the player has chosen a value.
template <class Choice>
Option Chosen(Option option, std::optional<Choice> Player::*field, TextForm<Choice> form,
              std::type_identity_t<bool (*)(Data, Choice)> applies) {
    // Tests whether a choice exists, not whether it is true. With a `bool` choice, a stored false
    // means "Disabled" was chosen, and the option is still on. The check must come first because
    // the optional is then dereferenced.
    option.IsHighlighted = [=](const Player& player, Data data) {
        return player.*field && applies(data, *(player.*field));
    };
    option.GetValue = [=](const Player& player) {
        return player.*field ? Value(form.Write(*(player.*field))) : std::nullopt;
    };
    option.SetValue = [=](Player& player, const Value& value) {
        // The text is read before the field is assigned, so a reader that throws leaves the
        // earlier choice in place.
        player.*field = value ? std::optional(form.Read(*value)) : std::nullopt;
    };
    return option;
}

/// A warning of boot times below so many units, in games of one pace.
Option ShortBoot(Option option, int Player::*field, bool realTime, TimeSpan unit) {
    // The field is a plain `int` without an empty state, so -1 marks the option as off. Text has
    // no form for it: `GetValue` turns it into an absent value and `SetValue` turns that back.
    constexpr int kOff = -1;
    option.IsHighlighted = [=](const Player& player, Data data) {
        // The limit itself is not a warning. With 24 and a unit of one hour, a multi-day game of
        // 23 hours is highlighted and one of exactly 24 hours is not. A game of the other pace is
        // skipped whatever its boot time.
        return player.*field != kOff && data.Settings.RealTimeGame == realTime &&
               data.Settings.DirectBootTime < unit * (player.*field);
    };
    option.GetValue = [=](const Player& player) {
        return player.*field != kOff ? Value(kNumber.Write(player.*field)) : std::nullopt;
    };
    option.SetValue = [=](Player& player, const Value& value) { player.*field = value ? kNumber.Read(*value) : kOff; };
    return option;
}

Dictionary<std::string, std::string> MakeFogLevelOptions() {
    Dictionary<std::string, std::string> options;
    // Counts through the enum by number, so the levels from `NoFog` to `ExtremeFog` must stay
    // consecutive, and a level placed after `ExtremeFog` would not be offered.
    for (int level = static_cast<int>(GameFogLevel::NoFog); level <= static_cast<int>(GameFogLevel::ExtremeFog);
         ++level) {
        options.emplace(fmt::to_string(level),
                        ZkUtility::ToFriendlyStringGameFogLevel(static_cast<GameFogLevel>(level)));
    }
    return options;
}

bool IsOverriddenByMoreThan(Data data, const BonusDetails& bonus, int armies) {
    // Widens to 64 bits before subtracting, so two far-apart `int` values can't overflow. Raising
    // and lowering count alike: 9 instead of 7 differs by 2, which is more than 1 but not more
    // than 2.
    return std::abs(std::int64_t{data.Settings.OverriddenBonuses.at(bonus.ID)} - bonus.Amount) > armies;
}

bool AnyOverriddenByMoreThan(Data data, int armies) {
    // Going through `OverriddenBonuses` skips overrides for bonuses the map lacks, and ensures
    // that the `at` above finds its entry.
    return std::ranges::any_of(data.OverriddenBonuses(),
                               [&](const BonusDetails* bonus) { return IsOverriddenByMoreThan(data, *bonus, armies); });
}

bool SanctionsRaiseIncome(Data data) {
    // Without a sanctions card the lookup gives null, and there is nothing to warn about.
    const auto* sanctions = data.Settings.FindCard<CardGameSanctions>();
    return sanctions && sanctions->Percentage < 0;
}

std::vector<Option> MakeOptions() {
    const Dictionary<std::string, std::string> enabledOrDisabled = {{"Enabled", "Enabled"}, {"Disabled", "Disabled"}};
    // The keys must be unique, as they index the result, and setting_rows.cpp looks options up by
    // the same strings, so rename both together. Default values use the text form of their option,
    // such as "20" for percents.
    return {
        Chosen({"multiattack", Mode::DropDown, "Highlight if multi-attack is {0}", "Enabled", enabledOrDisabled},
               &Player::HighlightMultiAttack, kEnabled,
               [](Data data, bool on) { return data.Settings.MultiAttack == on; }),
        Chosen({"luckgt", Mode::NumericEntry, "Highlight if the luck modifier is greater than {0}%", "20"},
               &Player::HighlightLuckModifier, kPercent,
               [](Data data, double most) { return data.Settings.LuckModifier > most; }),
        Chosen({"fog", Mode::DropDown, "Highlight if the fog level is higher than {0}", "4", MakeFogLevelOptions()},
               &Player::HighlightFog, kFog, [](Data data, GameFogLevel most) { return data.Settings.FogLevel > most; }),
        Chosen({"override", Mode::NumericEntry,
                "Highlight if a bonus value is raised or lowered by more than {0} armies", "5"},
               &Player::HighlightOverride, kNumber, AnyOverriddenByMoreThan),
        Switch({"negsanctions", Mode::Constant, "Highlight if sanctions card percentage is negative"},
               &Player::HighlightNegativeSanctions, SanctionsRaiseIncome),
        ShortBoot({"lowdbootmd", Mode::NumericEntry,
                   "Highlight if the direct boot time in a multi-day game is less than {0} hours", "24"},
                  &Player::HighlightLowDirectMDBootInHours, /*realTime=*/false, TimeSpan::FromHours(1)),
        ShortBoot({"lowbootrt", Mode::NumericEntry,
                   "Highlight if the direct boot time in a real-time game is less than {0} minutes", "5"},
                  &Player::HighlightLowRTBootInMinutes, /*realTime=*/true, TimeSpan::FromMinutes(1)),
        Chosen({"armycap", Mode::DropDown, "Highlight if the army cap is {0}", "Enabled", enabledOrDisabled},
               &Player::HighlightArmyCap, kEnabled,
               [](Data data, bool on) { return data.Settings.ArmyCap.has_value() == on; }),
        Switch({"okillrate", Mode::Constant, "Highlight if offensive kill rate is non-standard"},
               &Player::HighlightOffensiveKillRates,
               [](Data data) { return data.Settings.OffenseKillRate != GameSettings::DefaultOffensiveKillRatio; }),
        Switch({"dkillrate", Mode::Constant, "Highlight if defensive kill rate is non-standard"},
               &Player::HighlightDefensiveKillRates,
               [](Data data) { return data.Settings.DefenseKillRate != GameSettings::DefaultDefensiveKillRatio; }),
        Switch({"cs", Mode::Constant, "Highlight if a custom scenario is used (multi-player only)"},
               &Player::HighlightCustomScenarioMP,
               [](Data data) { return !data.SinglePlayer() && data.Settings.UsesCustomScenario(); }),
        Chosen({"vac",
                Mode::DropDown,
                "Highlight if vacations are {0} in a multi-day game",
                "False",
                {{"True", "honored"}, {"False", "not honored"}}},
               &Player::HighlightVacations, kTrueOrFalse,
               [](Data data, bool honored) {
                   // Compares with the choice, so choosing "False" warns about multi-day games
                   // that don't honor vacations.
                   return !data.Settings.RealTimeGame && data.Settings.AllowVacations == honored;
               }),
        Switch({"localdeployment", Mode::Constant, "Highlight if local deployments are enabled", "False"},
               &Player::HighlightLocalDeployment, [](Data data) { return data.Settings.LocalDeployments; }),
    };
}

}  // namespace

const Dictionary<std::string_view, Option>& GameSettingInfo::HighlightIndex() {
    // A function-local static is built on the first call, even when several threads arrive at
    // once, and lives until the program ends. Rows rely on that when they keep the addresses of
    // its entries.
    static const auto index = SharedUtility::ToDictionary(MakeOptions(), &Option::Key);
    return index;
}

bool GameSettingInfo::IsOverrideHighlighted(const Player& player, Data data, const BonusDetails& bonus) {
    // A player without a limit gets no highlight, and the check guards the dereference that
    // follows.
    return player.HighlightOverride && IsOverriddenByMoreThan(data, bonus, *player.HighlightOverride);
}

}  // namespace quorvel

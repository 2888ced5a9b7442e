/*
 * Wraps a game or a tournament in one read-only view for the settings screens and answers the
 * questions they ask about it. Both factories fill `Settings`, so shared rules are read in one
 * way, while the optional pointers tell the two cases apart. A row's highlight test walks its own
 * options against a player, and the text helpers turn overrides and prerequisites into sentences.
 */
#include "shared/viewmodels/settings_info/game_setting_info.hpp"

#include <algorithm>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/tournaments/tournament.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"

namespace quorvel {

SettingsPanelData SettingsPanelData::CreateGame(const GameSettings& settings, const MapDetails& map,
                                                const GameZk* gameOpt, const Dictionary<ModIDType, Mod>* mods) {
    return {.Map = map, .Settings = settings, .Mods = mods, .GameOpt = &settings, .GameDetailsOpt = gameOpt};
}

SettingsPanelData SettingsPanelData::CreateTournament(const Tournament& tournament, const MapDetails& map,
                                                      const Dictionary<ModIDType, Mod>* mods) {
    // The return below binds a reference through this pointer, so a null has to be stopped before
    // it.
    Assert::Fatal(tournament.Settings, "The tournament came without its settings");
    return {.Map = map,
            .Settings = *tournament.Settings,
            .Mods = mods,
            .TournamentSettingsOpt = tournament.Settings.get(),
            .TournamentOpt = &tournament};
}

bool SettingsPanelData::SinglePlayer() const {
    // A tournament has no `GameOpt`, so it counts as multi-player.
    return GameOpt && GameOpt->SinglePlayer;
}

std::vector<const BonusDetails*> SettingsPanelData::OverriddenBonuses() const {
    std::vector<const BonusDetails*> bonuses;
    for (const BonusIDType id : Keys(Settings.OverriddenBonuses)) {
        if (const BonusDetails* bonus = SharedUtility::GetValueOrNull(Map.Bonuses, id)) {
            bonuses.push_back(bonus);
        }
    }
    return bonuses;
}

bool GameSettingInfo::IsHighlighted(const Player& player, const SettingsPanelData& data) const {
    // Stops at the first option that fires; a row without options is not highlighted.
    return std::ranges::any_of(WaysToHighlight, [&](const GameSettingHighlightOption* option) {
        // A report of a highlight test that fails names the test.
        ErrorHandlerVM::SetMarker1(fmt::format("IsHighlighted.ID={}", option->Key));
        return option->IsHighlighted(player, data);
    });
}

std::string GameSettingInfo::MakeOverriddenBonusString(const SettingsPanelData& data, const BonusDetails& bonus) {
    // The bonus must have an override, as those from `OverriddenBonuses` do, because `at` has no
    // fallback.
    return fmt::format(R"("{}" is worth {} instead of {})", bonus.Name, data.Settings.OverriddenBonuses.at(bonus.ID),
                       bonus.Amount);
}

std::string GameSettingInfo::OpenSeatPrerequisiteText(const SettingsPanelData& data) {
    std::string text =
        "The following are prerequisites that players must meet before they can join an open seat in this game: \n\n";
    for (const OpenSeatPrerequisite& prerequisite : data.Settings.VisibleOpenSeatPrerequisites()) {
        // A prerequisite without a description still adds its blank line.
        text += prerequisite.Description().value_or("") + "\n\n";
    }
    return text;
}

}  // namespace quorvel

#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/settings/settings_panel_category.hpp"

namespace quorvel {

class GameSettings;
class GameStartSettings;
class GameZk;
class Mod;
class TournamentSettings;
struct BonusDetails;
struct MapDetails;
struct Player;
struct Tournament;

/// The game or tournament whose settings a screen shows. It only refers to its parts, which must outlive it.
struct SettingsPanelData {
    const MapDetails& Map;
    /// The same object as whichever of `GameOpt` and `TournamentSettingsOpt` is set.
    const GameStartSettings& Settings;
    const Dictionary<ModIDType, Mod>* Mods = nullptr;
    const GameSettings* GameOpt = nullptr;
    const GameZk* GameDetailsOpt = nullptr;
    const TournamentSettings* TournamentSettingsOpt = nullptr;
    const Tournament* TournamentOpt = nullptr;

    static SettingsPanelData CreateGame(const GameSettings& settings, const MapDetails& map,
                                        const GameZk* gameOpt = nullptr,
                                        const Dictionary<ModIDType, Mod>* mods = nullptr);
    static SettingsPanelData CreateTournament(const Tournament& tournament, const MapDetails& map,
                                              const Dictionary<ModIDType, Mod>* mods = nullptr);

    bool SinglePlayer() const;
    /// The bonuses whose value the settings override, leaving out any that the map lacks.
    std::vector<const BonusDetails*> OverriddenBonuses() const;
};

enum class GameSettingHighlightOptionMode { Constant, DropDown, NumericEntry };

/// One way in which a player can ask to be warned of a setting. The choice itself is kept in the `Player`.
struct GameSettingHighlightOption {
    /// The choice as text; nothing while the option is off.
    using Value = std::optional<std::string>;

    std::string_view Key;
    GameSettingHighlightOptionMode Mode;
    /// "{0}" stands for the chosen value.
    std::string_view Description;
    std::string_view DefaultValue;
    /// From each value to its caption.
    Dictionary<std::string, std::string> DropDownOptions;
    std::function<bool(const Player&, const SettingsPanelData&)> IsHighlighted;
    std::function<Value(const Player&)> GetValue;
    std::function<void(Player&, const Value&)> SetValue;
};

/// What a screen shows in place of a plain label, or beside it.
enum class GameSettingInfoSpecial {
    None,
    Map,
    Template,
    OpenSeatPrerequisites,
    CustomScenario,
    /// The row has no label.
    ValueOnly,
    Tournament,
    BigText,
    /// One line for each bonus, highlighted on its own.
    OverriddenBonuses,
    Host,
};

/// One row of the settings screens. Values may hold text that a player wrote, so make them literal before showing them.
struct GameSettingInfo {
    static constexpr std::string_view CustomScenarioWarningText =
        "Warning: This game uses a custom scenario for distribution.  Custom scenarios can be configured to give "
        "specific players advantages.  Please review the scenario to ensure it's fair before joining!";

    std::string_view SettingsPanelDescription;
    /// The title of its help page; empty when it has none.
    std::string_view WikiPage;
    /// Ask `SettingsPanelValue` only about data that `Include` accepts.
    std::function<bool(const SettingsPanelData&)> Include;
    std::function<std::string(const SettingsPanelData&)> SettingsPanelValue;
    std::vector<const GameSettingHighlightOption*> WaysToHighlight;
    GameSettingInfoSpecial Special = GameSettingInfoSpecial::None;
    SettingsPanelCategory Category = SettingsPanelCategory::Header;

    /// In display order.
    static std::span<const GameSettingInfo> All();
    /// The options by their keys.
    static const Dictionary<std::string_view, GameSettingHighlightOption>& HighlightIndex();

    bool IsHighlighted(const Player& player, const SettingsPanelData& data) const;
    /// Whether one overridden bonus has moved further than the player wants to overlook.
    static bool IsOverrideHighlighted(const Player& player, const SettingsPanelData& data, const BonusDetails& bonus);

    /// `"Asia" is worth 9 instead of 7`
    static std::string MakeOverriddenBonusString(const SettingsPanelData& data, const BonusDetails& bonus);
    static std::string OpenSeatPrerequisiteText(const SettingsPanelData& data);
};

}  // namespace quorvel

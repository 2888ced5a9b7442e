/*
 * Supplies the rows for open seat prerequisites, Pure Skill and mods. The first and last pair a
 * rule with a revert that empties the setting, and an empty setting passes its rule with no right
 * needed. ModsRule looks up each chosen mod in the arguments to see whether this player may run
 * it, then measures the data saved with it.
 */
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "shared/authority/setup/settings_table/row_support.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/protocol/players/player.hpp"

namespace quorvel::CreateSettingRows {
namespace {

constexpr int kMaxModDataLength = 300'000;

Outcome OpenSeatPrerequisitesRule(GameSettingsBase& settings, const CheckComplianceArgs& args) {
    return LockedUnless(
        settings.OpenSeatPrerequisites.empty() || Skip(args) || args.HasFlag(PlayerFlags::CanUseOpenSeatPrerequisites),
        ErrorTypes::OpenSeatPrerequisitesLocked);
}

// A mod in development runs only for its author, and never where other players would run it too. No right lifts
// this.
Outcome ModsRule(GameSettingsBase& settings, const CheckComplianceArgs& args) {
    if (settings.Mods.empty()) {
        return std::nullopt;
    }
    for (const ModIDType id : Keys(settings.Mods)) {
        const auto found = args.Mods.find(id);
        // The caller must load every mod that the settings name into args.Mods beforehand. A gap
        // is a fatal assertion, not an error returned to the player.
        Assert::Fatal(found != args.Mods.end() && found->second, "Mod not found");
        const Mod& mod = *found->second;
        if (!mod.IsDevelopmentMod()) {
            continue;
        }
        if (args.IsMultiPlayer) {
            return ServerException(ErrorTypes::CannotUseDevelopmentModInMultiPlayer);
        }
        // A request without a player can't be the author's, so it is refused too. Skip is not
        // consulted here.
        if (!args.PlayerOpt || args.PlayerOpt->ID != mod.CreatedBy) {
            return ServerException(ErrorTypes::CannotUseDevelopmentModIfNotOwner);
        }
    }
    std::vector<std::string> ids;
    std::vector<int> sizes;
    for (const ModGame& mod : Values(settings.Mods)) {
        // Length is counted in UTF-16 units, and exactly 300,000 still passes. Oversized mods are
        // gathered first so that one error names them all, with IDs and sizes in the same order.
        if (const int size = Utf16Length(mod.SettingsSerialized); size > kMaxModDataLength) {
            ids.push_back(fmt::format("{}", mod.ModID));
            sizes.push_back(size);
        }
    }
    if (ids.empty()) {
        return std::nullopt;
    }
    return ServerException(ErrorTypes::ModGameTooBig,
                           fmt::format("Mod data is too large.  ModID={} dataSize={} dataLimit={}",
                                       fmt::join(ids, ", "), fmt::join(sizes, ", "), kMaxModDataLength));
}

// Without the mods that could hand them out, cards that no turn gives become ordinary ones.
void RevertMods(GameTemplate& t) {
    t.Mods.clear();
    for (auto entry = t.Cards.begin(); entry != t.Cards.end(); ++entry) {
        CardGame* card = entry.value().get();
        // Null entries are skipped, and all three numbers must be 0 for a card to change. A card
        // with weight 0 but 2 guaranteed pieces keeps its weight, because turns still give it.
        if (card && card->Weight == 0 && card->MinimumPiecesPerTurn == 0 && card->InitialPieces == 0) {
            card->Weight = 1;
        }
    }
}

}  // namespace

void AddOpenSeatSettings(std::vector<CreateSettingInfo>& rows) {
    rows.emplace_back("OpenSeatPrerequisites", "Open seat prerequisites", Category::OpenSeats,
                      WithFlag(PlayerFlags::CanUseOpenSeatPrerequisites), OpenSeatPrerequisitesRule,
                      [](GameTemplate& t) { t.OpenSeatPrerequisites.clear(); })
        .AddNA(CreateMode::CustomSinglePlayerGame)
        .AddNA(CreateMode::SinglePlayerLevel);
}

void AddPureSkillSettings(std::vector<CreateSettingInfo>& rows) {
    rows.emplace_back("PureSkill", "Pure Skill", Category::PureSkill, Everyone);
}

void AddModSetting(std::vector<CreateSettingInfo>& rows) {
    rows.emplace_back("Mods", "Mods", Category::Mods, Everyone, ModsRule, RevertMods);
}

}  // namespace quorvel::CreateSettingRows

/*
 * Builds the table of create-game settings once, checks it and answers lookups by ID. The first
 * call to AllSettings runs BuildTable, where each Add function appends its group to one vector, so
 * the order of those calls is the order of the rows. The check for distinct IDs comes last because
 * it needs the rows of every group. Get then searches the finished table and hands out references
 * into it, which stay good for the run.
 */
#include "shared/authority/setup/settings_table/create_setting_info.hpp"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "shared/foundation/core/containers.hpp"
#include "shared/protocol/players/player.hpp"

namespace quorvel {
namespace {

std::vector<CreateSettingInfo> BuildTable() {
    std::vector<CreateSettingInfo> rows;
    CreateSettingRows::AddBasicSettings(rows);
    CreateSettingRows::AddMapSettings(rows);
    CreateSettingRows::AddInitialDistributionSettings(rows);
    CreateSettingRows::AddArmySettings(rows);
    CreateSettingRows::AddCardSettings(rows);
    CreateSettingRows::AddOpenSeatSettings(rows);
    CreateSettingRows::AddPureSkillSettings(rows);
    CreateSettingRows::AddModSetting(rows);
    CreateSettingInfo::CheckIDsDistinct(rows);
    return rows;
}

}  // namespace

bool HasAccessArgs::HasFlag(PlayerFlags flag) const {
    // With no player the answer is false, so a row that needs a flag stays closed.
    return PlayerOpt && PlayerOpt->Flags.IsEnabled(flag, true);
}

CreateSettingInfo::CreateSettingInfo(std::string id, std::string name, CreateSettingInfoCategory category,
                                     AccessPredicate hasAccess, ComplianceRule isCompliant, Revert revertToDefault)
    : Category(category),
      SignedInPlayerHasAnyAccess(std::move(hasAccess)),
      ID(std::move(id)),
      Name(std::move(name)),
      IsCompliant(std::move(isCompliant)),
      RevertToDefault(std::move(revertToDefault)) {
    if (!IsCompliant) {
        IsCompliant = [](GameSettingsBase&, const CheckComplianceArgs&) -> std::optional<ServerException> {
            return std::nullopt;
        };
    }
}

CreateSettingInfo& CreateSettingInfo::AddNA(CreateMode mode) {
    DoesNotApplyTo.push_back(mode);
    // While the table is being built the row lives in a growing vector, so chain on this reference
    // at once and don't keep it past the next append.
    return *this;
}

bool CreateSettingInfo::AppliesTo(CreateMode mode) const {
    return std::ranges::find(DoesNotApplyTo, mode) == DoesNotApplyTo.end();
}

const std::vector<CreateSettingInfo>& CreateSettingInfo::AllSettings() {
    // The table never changes once built, so one copy serves every run. A build that fails is not kept.
    static const std::vector<CreateSettingInfo> all = BuildTable();
    return all;
}

const CreateSettingInfo& CreateSettingInfo::Get(std::string_view id) {
    const auto& all = AllSettings();
    const auto found = std::ranges::find(all, id, &CreateSettingInfo::ID);
    if (found == all.end()) {
        throw std::out_of_range(fmt::format("No create setting {}", id));
    }
    return *found;
}

void CreateSettingInfo::CheckIDsDistinct(const std::vector<CreateSettingInfo>& rows) {
    HashSet<std::string> ids;
    for (const CreateSettingInfo& row : rows) {
        ids.insert(row.ID);
    }
    // The set drops repeats, so a smaller set means a duplicate: rows A, B, A give 2 IDs against 3
    // rows, and the error lists "A,B,A".
    if (ids.size() != rows.size()) {
        std::vector<std::string_view> all;
        for (const CreateSettingInfo& row : rows) {
            all.push_back(row.ID);
        }
        throw std::runtime_error(fmt::format("IDs not distinct: {}", fmt::join(all, ",")));
    }
}

}  // namespace quorvel

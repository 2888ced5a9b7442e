#pragma once

#include <cmath>
#include <optional>

#include "shared/authority/setup/settings_table/create_setting_info.hpp"
#include "shared/foundation/errors/server_exception.hpp"

// What the groups of rows of the create-settings table share.
namespace quorvel::CreateSettingRows {

using Category = CreateSettingInfoCategory;
using Outcome = std::optional<ServerException>;

inline bool Everyone(const HasAccessArgs&) {
    return true;
}

/// Open to those who have the flag.
inline CreateSettingInfo::AccessPredicate WithFlag(PlayerFlags flag) {
    return [flag](const HasAccessArgs& args) { return args.HasFlag(flag); };
}

/// What a rule returns for a right that the player lacks, unless the right is not asked for.
inline Outcome LockedUnless(bool allowed, ErrorTypes locked) {
    return allowed ? std::nullopt : Outcome(ServerException(locked));
}

inline bool Skip(const CheckComplianceArgs& args) {
    return args.SkipPermissionChecks;
}

/// The card pieces that every turn must hand out before any random ones.
long long MinimumPiecesPerTurn(const GameSettingsBase& settings);

inline void RequireFinite(double value, ErrorTypes error) {
    Require(std::isfinite(value), error);
}

}  // namespace quorvel::CreateSettingRows

#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/players/profile.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

/// The small card of a player that several screens show when a player is tapped: the name and level that the caller
/// knows, and a tag line from the player's profile.
class MiniProfileVM {
public:
    MiniProfileVM(PlayerIDType playerID, std::string playerNameWithAI, std::string playerNameRaw, int level, bool isAI,
                  Action refreshCB, bool supressLoadingFromServer);
    MiniProfileVM(const MiniProfileVM&) = delete;
    MiniProfileVM& operator=(const MiniProfileVM&) = delete;

    PlayerIDType PlayerID;
    std::string TagLineText;
    std::string PlayerNameWithAI;
    std::string PlayerNameRaw;
    int Level = 0;

    const std::optional<quorvel::Profile>& Profile() const { return _profile; }
    void EndLoadProfile(std::optional<quorvel::Profile> ret);

    /// "On vacation until" and the date, or nothing without a date.
    static std::optional<std::string> VacationString(std::optional<DateTime> onVacationUntil);

private:
    std::optional<quorvel::Profile> _profile;
    Action _refreshCB;
    Lifetime _lifetime;
};

}  // namespace quorvel

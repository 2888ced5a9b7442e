#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/accounts/accounts.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/protocol/players/player_summaries.hpp"
#include "shared/protocol/players/profile.hpp"

namespace quorvel::server {

/// Private tournaments that every player may have waiting or in progress at once, whatever their level.
inline constexpr int kPrivateTournamentsOfEveryone = 5;

/// The account's player record as the client gets it, with what other tables hold filled in and the rights that
/// this server gives every player.
Player PlayerRecord(Transaction& db, const Account& account);
/// Enables the achievements that the account's age gives, its birthdays: what others see of a player's
/// achievements is the stored ones and these, which need no read.
void AddBirthdays(Player& player);

/// What lists of players show of one.
PlayerInfo InfoOf(const Account& account);
/// What a player's full profile shows of the record alone, without its achievements; the other tables' parts and
/// the time it is read at are filled in by the profile's read.
FullProfileData ProfileOfRecord(const Player& player);
/// Writes that part over what a profile showed of the record before.
void ShowRecordOn(const Player& player, FullProfileData& profile);
/// The achievements that the player has earned, birthdays included, in the order of the list.
std::vector<AchievementEnum> EarnedAchievements(const Player& player);
/// The account's age as its birthdays among the achievements tell it: whole years, up to the last that adds one.
int BirthdayAge(const Player& player, DateTime now);
/// A digest of what those lists and the account's profile show of the account, deleted or not: a save that leaves
/// it as it was leaves what is kept that shows the account (`KeptReads::ShownAs`).
KeptReads::ShownAs ShownAs(const Account& account);
PlayerSearchResult SearchResultOf(const Account& account);

/// What each answer of a full profile sets for itself: its reader's lists, how long the player has been idle, and
/// the server's time.
struct ProfileOfTheMoment {
    std::optional<TimeSpan> IdleFor;
    std::optional<bool> IsOnBlackList;
    std::optional<bool> IsOnInviteList;
    DateTime ServerTime;
};

/// A profile's encoding, made once for all its answers: the bytes that a profile's answer is written as, in parts,
/// cut where the fields of the moment go, so that an answer is those parts with its own fields between them rather
/// than the whole profile copied and encoded again. Made at the first answer, at that answer's protocol version;
/// an answer at another version is encoded whole.
class ProfileWire {
public:
    /// The answer as the profile with the moment's fields, written as a present `std::optional<FullProfileData>`
    /// at `version`, would be: the same bytes.
    Bytes Answer(const FullProfileData& profile, const ProfileOfTheMoment& moment, std::uint16_t version) const;

private:
    mutable std::once_flag _made;
    mutable std::uint16_t _version = 0;
    mutable std::vector<Bytes> _parts;
};

/// What a full profile shows whoever reads it and whenever, as the process keeps it (`KeptReads::Of::FullProfile`):
/// the reader's lists and the times are added as it is answered.
struct KeptProfile {
    FullProfileData Profile;
    /// Of the record, what else the profile is made from: the stored achievements and the creation, which the
    /// birthdays of the day of reading add to, and what its other parts are read by (who invited the player, her
    /// clan, whether she shows her single-player progress).
    Player Record;
    std::optional<DateTime> Seen;
    /// The age (`BirthdayAge`) that the profile's achievements and their share were worked out for: they are worked
    /// out again for an answer only once another birthday has passed.
    int AchievementsAge = -1;
    /// How the profile showed its player and whoever invited her, as it was read.
    KeptReads::ShownAs Shown;
    std::optional<KeptReads::ShownAs> InviterShown;
    /// The profile's encoding, made at its first answer from `Profile` as it then stands: a copy whose profile is
    /// then changed takes a new one, as `ShowAchievements` gives it.
    std::shared_ptr<const ProfileWire> Wire = std::make_shared<const ProfileWire>();
};
/// Fills in the achievements that the profile shows, birthdays included, and their share, for an account of the
/// given age (`BirthdayAge`), and gives it an encoding of its own to make.
void ShowAchievements(KeptProfile& kept, int age);
/// Before a save of the account tells how it is shown now (`shown`): a save that changes only the profile's part of
/// the record, such as an achievement or points, keeps the account's kept profile once its commit ends, made from
/// the record saved, rather than dropping it for a read of all of it again.
void KeepProfileThroughSave(Transaction& db, const Account& saved, const KeptReads::ShownAs& shown);
/// A player as a line beside something they made or did shows them.
PlayerInfo2 Info2Of(const Account& account);

/// The players whom `player` has blocked, in the order blocked.
std::vector<PlayerIDType> BlockedPlayers(Transaction& db, PlayerIDType player);

/// Keeps the single-player and Idle progress that a device made before it had an account, for the account to take
/// over, and folds the single-player results into the account's level results.
void KeepProgressFromDevice(Transaction& db, PlayerIDType player, const std::optional<std::string>& singlePlayer,
                            const std::optional<Bytes>& idle);

}  // namespace quorvel::server

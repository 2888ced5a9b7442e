#include "server/accounts/player_records.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "server/accounts/birthdays.hpp"
#include "server/accounts/coins.hpp"
#include "server/accounts/secrets.hpp"
#include "server/levels/level_handlers.hpp"
#include "server/net/answer_parts.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/achievements/achievement_list.hpp"

namespace quorvel::server {

Player PlayerRecord(Transaction& db, const Account& account) {
    Player player = account.Player;
    const DateTime now = TimeZk::Now();
    player.CachedAvailableCoins = Coins(db).Balance(player.ID);
    player.CachedCoinsControlled = player.CachedAvailableCoins;
    player.CanSpinWheel = now >= player.NextPossibleWheelSpin;
    // Every player may join tournaments and make a few private ones, so the record says so, or the game would offer
    // neither until a level that unlocks nothing here.
    player.Flags.Enable(PlayerFlags::CanJoinTournaments);
    player.TournamentLimit = std::max(player.TournamentLimit, kPrivateTournamentsOfEveryone);
    // The multi-player tab offers past games once one has ended; the end of a game records it for every human seat,
    // so the record says so from then on, on every device and after every refresh.
    if (db.Integer("SELECT 1 FROM games_played WHERE account = ? LIMIT 1", {std::int64_t{player.ID.GetValue()}})) {
        player.Flags.Enable(PlayerFlags::FinishedAMultiPlayerGame);
    }
    // The maps that a level unlocks stay unlocked: the record counts the highest level reached for them.
    player.LevelForMapUnlocks = std::max(player.LevelForMapUnlocks, player.Level);
    AddBirthdays(player);
    return player;
}

namespace {

/// The birthdays among the achievements: the first and the second, each enabled once the account is so many years old.
void EnableBirthdays(AchievementFlags& achievements, int years) {
    if (years >= 1) {
        achievements.Enable(AchievementEnum::OneYearOld);
    }
    if (years >= 2) {
        achievements.Enable(AchievementEnum::TwoYearsOld);
    }
}

}  // namespace

void AddBirthdays(Player& player) {
    EnableBirthdays(player.Achievements, AccountYears(player.Created, TimeZk::UtcNow()));
}

int BirthdayAge(const Player& player, DateTime now) {
    return std::min(AccountYears(player.Created, now), 2);
}

PlayerInfo InfoOf(const Account& account) {
    const Player& player = account.Player;
    return {.CanJoinTournaments = true,
            .Color = player.DefaultColor,
            .HasSignedUp = !player.Silent,
            .Reserved = player.Reserved,
            .Level = player.Level,
            .Name = player.Name.value_or(""),
            .OnVacationUntil = player.OnVacationUntil,
            .PlayerID = player.ID,
            .ProfileToken = player.ProfileToken,
            .Tag = player.NameTag};
}

void ShowRecordOn(const Player& player, FullProfileData& profile) {
    profile.CountryDisplayOpt = player.CountryDisplay;
    profile.CountryOpt = player.Country;
    profile.ImageIncre = player.ProfileIncre;
    profile.Reserved = player.Reserved;
    profile.Level = player.Level;
    profile.ReservedDate = player.ReservedDate;
    profile.NameOpt = player.Name;
    profile.OnVacationUntil = player.OnVacationUntil;
    profile.PointsInLast30Days = player.PointsInLast30Days;
    profile.ProfileToken = player.ProfileToken;
    profile.ShowWinStats = player.ShowRankedStatistics;
    profile.SignedUpOn = player.Created;
    profile.SuspendedUntil = player.SuspendedUntil;
    profile.Tag = player.NameTag;
}

FullProfileData ProfileOfRecord(const Player& player) {
    FullProfileData profile;
    ShowRecordOn(player, profile);
    return profile;
}

namespace {

/// The achievements that the flags hold, in the list's order.
std::vector<AchievementEnum> EnabledAchievements(const AchievementFlags& achievements) {
    std::vector<AchievementEnum> stored;
    for (const Achievement& achievement : AchievementList::All()) {
        if (achievements.IsEnabled(achievement.Enum)) {
            stored.push_back(achievement.Enum);
        }
    }
    return stored;
}

std::vector<AchievementEnum> StoredAchievements(const Player& player) {
    return EnabledAchievements(player.Achievements);
}

}  // namespace

std::vector<AchievementEnum> EarnedAchievements(const Player& player) {
    AchievementFlags aged = player.Achievements;
    EnableBirthdays(aged, AccountYears(player.Created, TimeZk::UtcNow()));
    return EnabledAchievements(aged);
}

void ShowAchievements(KeptProfile& kept, int age) {
    AchievementFlags aged = kept.Record.Achievements;
    EnableBirthdays(aged, age);
    kept.Profile.AchievementsUnlocked = EnabledAchievements(aged);
    std::vector<Achievement> earned;
    for (const AchievementEnum value : kept.Profile.AchievementsUnlocked) {
        earned.push_back(*AchievementList::TryFromEnum(value));
    }
    kept.Profile.AchievementsPercentage =
        AchievementList::AchievementsPercentage(earned, kept.Record.InvitedBy.has_value());
    kept.AchievementsAge = age;
    kept.Wire = std::make_shared<const ProfileWire>();
}

namespace {

/// The fields of `ProfileOfTheMoment`, in the order in which a profile's record lists them.
constexpr std::array<const char*, 4> kFieldsOfTheMoment{"IdleFor", "IsOnBlackList", "IsOnInviteList", "ServerTime"};

/// Writes a profile's fields as `BinaryIO` does, but leaves out those of the moment, cutting its bytes where each
/// would go.
class ProfileCutter {
public:
    explicit ProfileCutter(std::uint16_t version) : _parts(version) {
        // The flag of a present value, which the profile's answer is.
        const std::uint8_t present = 1;
        _parts.Io().Write(present);
    }

    template <class T, class... Option>
    void operator()(const char* name, T& field, const Option&... options) {
        if (_parts.Cuts() < kFieldsOfTheMoment.size() && std::strcmp(name, kFieldsOfTheMoment[_parts.Cuts()]) == 0) {
            _parts.Cut();
            return;
        }
        _parts.Io()(name, field, options...);
    }

    std::vector<Bytes> Parts() && {
        Assert::Fatal(_parts.Cuts() == kFieldsOfTheMoment.size(),
                      "A profile's record lists only {} of the fields of the moment", _parts.Cuts());
        return std::move(_parts).Take();
    }

private:
    AnswerParts _parts;
};

}  // namespace

Bytes ProfileWire::Answer(const FullProfileData& profile, const ProfileOfTheMoment& moment,
                          std::uint16_t version) const {
    std::call_once(_made, [&] {
        ProfileCutter cutter(version);
        const_cast<FullProfileData&>(profile).Fields(cutter);  // Writing changes nothing.
        _parts = std::move(cutter).Parts();
        _version = version;
    });
    if (version != _version) {
        std::optional<FullProfileData> whole = profile;
        whole->IdleFor = moment.IdleFor;
        whole->IsOnBlackList = moment.IsOnBlackList;
        whole->IsOnInviteList = moment.IsOnInviteList;
        whole->ServerTime = moment.ServerTime;
        BinaryIO io = BinaryIO::Writer(version);
        io.Write(whole);
        return io.TakeBytes();
    }
    Bytes out;
    out.reserve(SizeOfParts(_parts) + 32);
    const auto part = [&](std::size_t n) { out.insert(out.end(), _parts[n].begin(), _parts[n].end()); };
    part(0);
    AppendAnswerField(out, moment.IdleFor, version);
    part(1);
    AppendAnswerField(out, moment.IsOnBlackList, version);
    part(2);
    AppendAnswerField(out, moment.IsOnInviteList, version);
    part(3);
    AppendAnswerField(out, moment.ServerTime, version);
    part(4);
    return out;
}

KeptReads::ShownAs ShownAs(const Account& account) {
    // A deleted account shows as nothing, which no shown entry is; a digest that a crafted name cannot make collide.
    // Beside the entry of the lists, what its profile shows of the record: the achievements it stores (its
    // birthdays come from its creation, which is shown), who invited it, its clan and whether it shows its
    // single-player progress.
    // A list shows the entry alone, so that a change that only a profile shows leaves the lists.
    // The entry is written once: what the lists show is where the profile's bytes begin.
    Bytes shown;
    std::size_t listedBytes = 0;
    if (!account.Deleted) {
        const Player& player = account.Player;
        BinaryIO entry = BinaryIO::Writer();
        entry.Write(InfoOf(account));
        shown = entry.TakeBytes();
        listedBytes = shown.size();
        BinaryIO rest = BinaryIO::Writer();
        rest.Write(ProfileOfRecord(player), StoredAchievements(player), player.InvitedBy, player.ClanID,
                   player.ShowSPEStatistics);
        const Bytes more = rest.TakeBytes();
        shown.insert(shown.end(), more.begin(), more.end());
    }
    const auto digestOf = [&shown](std::size_t bytes) {
        const Bytes digest = TokenDigest(std::string_view(reinterpret_cast<const char*>(shown.data()), bytes));
        std::uint64_t value = 0;
        std::memcpy(&value, digest.data(), sizeof value);
        return value;
    };
    return {.Profile = digestOf(shown.size()), .Listed = digestOf(listedBytes)};
}

void KeepProfileThroughSave(Transaction& db, const Account& saved, const KeptReads::ShownAs& shown) {
    KeptReads* kept = db.Kept();
    if (!kept || saved.Deleted) {
        return;
    }
    const PlayerIDType id = saved.ID();
    const auto found = kept->Find<KeptProfile>(id, KeptReads::Of::FullProfile);
    const Player& player = saved.Player;
    // A save that shows the profile as it was leaves it kept; one that changes who invited the player, her clan or
    // whether she shows her progress changes what the profile reads elsewhere, which is read again.
    if (!found || found->Shown.Profile == shown.Profile || player.InvitedBy != found->Record.InvitedBy ||
        player.ClanID != found->Record.ClanID || player.ShowSPEStatistics != found->Record.ShowSPEStatistics ||
        player.Created != found->Record.Created) {
        return;
    }
    KeptProfile made = *found;
    ShowRecordOn(player, made.Profile);
    made.Record.Achievements = player.Achievements;
    ShowAchievements(made, BirthdayAge(player, TimeZk::UtcNow()));
    made.Shown = shown;
    std::vector<KeptReads::Showing> shows{{id, shown}};
    if (player.InvitedBy) {
        shows.emplace_back(*player.InvitedBy, found->InviterShown);
    }
    // Stamped now, before the save's drop: kept only if nothing else that it shows changes before the commit ends.
    db.KeepAfterCommit(id, KeptReads::Of::FullProfile, std::move(made), kept->Now(), std::move(shows));
}

PlayerSearchResult SearchResultOf(const Account& account) {
    const Player& player = account.Player;
    return {.CanJoinTournaments = true,
            .Color = player.DefaultColor,
            .Reserved = player.Reserved,
            .Level = player.Level,
            .Name = player.Name.value_or(""),
            .OnVacationUntil = player.OnVacationUntil,
            .PlayerID = player.ID,
            .ProfileToken = player.ProfileToken,
            .Tag = player.NameTag};
}

PlayerInfo2 Info2Of(const Account& account) {
    const Player& player = account.Player;
    return {.Name = player.Name.value_or(""),
            .Tag = player.NameTag,
            .ProfileIncre = player.ProfileIncre,
            .ProfileToken = player.ProfileToken,
            .Reserved = player.Reserved,
            .Level = player.Level,
            .ColorOpt = player.DefaultColor};
}

std::vector<PlayerIDType> BlockedPlayers(Transaction& db, PlayerIDType player) {
    std::vector<PlayerIDType> blocked;
    Rows rows = db.Query("SELECT blocked FROM blocked_players WHERE account = ? ORDER BY added, blocked",
                         {std::int64_t{player.GetValue()}});
    while (rows.executeStep()) {
        blocked.emplace_back(rows.getColumn(0).getInt());
    }
    return blocked;
}

void KeepProgressFromDevice(Transaction& db, PlayerIDType player, const std::optional<std::string>& singlePlayer,
                            const std::optional<Bytes>& idle) {
    if (singlePlayer || idle) {
        db.Execute("INSERT INTO device_progress (account, single_player, idle) VALUES (?, ?, ?)",
                   {std::int64_t{player.GetValue()}, singlePlayer ? SqlValue(*singlePlayer) : SqlValue(nullptr),
                    idle ? SqlValue(*idle) : SqlValue(nullptr)});
    }
    if (singlePlayer) {
        FoldInDeviceResults(db, player, *singlePlayer);
    }
}

}  // namespace quorvel::server

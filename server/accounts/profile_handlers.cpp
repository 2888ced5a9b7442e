#include <fstream>

#include "server/accounts/account_handlers.hpp"
#include "server/accounts/accounts.hpp"
#include "server/accounts/image_check.hpp"
#include "server/accounts/last_seen.hpp"
#include "server/accounts/player_records.hpp"
#include "server/accounts/profile_lists.hpp"
#include "server/accounts/toasts.hpp"
#include "server/community/clans/clans.hpp"
#include "server/games/end/game_results.hpp"
#include "server/ladders/ladders.hpp"
#include "server/maps/map_handlers.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/operating/server_settings.hpp"
#include "server/store/upload_slots.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/achievements/achievement_list.hpp"
#include "shared/protocol/requests/achievement_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"

// A player's public face: the profile and its photo, what it shows, and the achievements.

namespace quorvel::server {
namespace {

constexpr int kLongestTagline = 100;
constexpr int kLongestLink = 500;
constexpr int kLongestBio = 4000;
constexpr std::size_t kLargestImage = 3'000'000;
constexpr int kWidestImage = 4096;

struct ProfileText {
    std::optional<std::string> Bio, Tagline, Link;
};

constexpr std::string_view kProfileTextSql = "SELECT bio, tagline, link FROM profiles WHERE account = ?";
constexpr std::string_view kPastNamesSql =
    "SELECT name, abandoned FROM past_names WHERE account = ? ORDER BY abandoned DESC";
constexpr std::string_view kBlockedSql = "SELECT 1 FROM blocked_players WHERE account = ? AND blocked = ?";
constexpr std::string_view kFavouriteSql = "SELECT 1 FROM favourite_players WHERE account = ? AND favourite = ?";

ProfileText LoadProfileText(Transaction& db, PlayerIDType player) {
    Rows row = db.Query(kProfileTextSql, {Id(player)});
    ProfileText text;
    if (row.executeStep()) {
        const auto read = [&](int column) {
            return row.getColumn(column).isNull() ? std::nullopt : std::optional(row.getColumn(column).getString());
        };
        text = {read(0), read(1), read(2)};
    }
    return text;
}

/// A player that anyone may look at: one who exists and is not deleted.
Account Shown(Transaction& db, PlayerIDType player) {
    std::optional<Account> account = Accounts(db).Find(player);
    Require(account.has_value(), ErrorTypes::ServerPlayerKeyNotFound);
    Require(!account->Deleted, ErrorTypes::PlayerDeleted);
    return std::move(*account);
}

bool OnList(Transaction& db, std::string_view sql, PlayerIDType owner, PlayerIDType other) {
    return db.Integer(sql, {Id(owner), Id(other)}).has_value();
}

/// Every read of a full profile that waits for no other's rows, sent together: on PostgreSQL they cost one round
/// trip between them.
void ReadFullProfileAhead(Transaction& db, PlayerIDType player, std::optional<PlayerIDType> reader) {
    Accounts(db).FindAhead(player);
    db.Ahead(kProfileTextSql, {Id(player)});
    ReadPlayStatisticsAhead(db, player);
    Ladders(db).StatsAhead(player);
    ReadMapsOnProfileAhead(db, player);
    ReadProfileListsAhead(db, player);
    if (reader && *reader != player) {
        db.Ahead(kBlockedSql, {Id(*reader), Id(player)});
        db.Ahead(kFavouriteSql, {Id(*reader), Id(player)});
    }
    db.Ahead(kPastNamesSql, {Id(player)});
    LastSeenAhead(db, player);
}

std::optional<Profile> GetProfile(Guest& guest, PlayerIDType named) {
    const PlayerIDType playerID = AccountMeant(guest.Db, named);
    const Account account = Shown(guest.Db, playerID);
    const Player& player = account.Player;
    return Profile{.Country = player.Country,
                   .CountryDisplay = player.CountryDisplay,
                   .Incre = player.ProfileIncre,
                   .Tag = player.NameTag,
                   .Tagline = LoadProfileText(guest.Db, playerID).Tagline,
                   .Token = player.ProfileToken};
}

/// Reads the profile afresh, and keeps it while nothing that it shows changes (`KeptReads`): its account, that of
/// who invited it, its sign-ins and last sight, and the tables that its statements above read, each of whose
/// writers drops it. A profile that shows a coin-leaderboard season or a map is not kept: a season's standing moves
/// with every player's coins and with the clock, and a map's line names its maker as the maker's account is now.
KeptProfile ReadFullProfile(Visitor& who, PlayerIDType playerID) {
    Transaction& db = who.Db;
    const Account account = Shown(db, playerID);
    const Player& player = account.Player;
    const ProfileText text = LoadProfileText(db, playerID);

    KeptProfile read{.Profile = ProfileOfRecord(player)};
    read.Record.Achievements = player.Achievements;
    read.Record.Created = player.Created;
    read.Record.InvitedBy = player.InvitedBy;
    read.Record.ClanID = player.ClanID;
    read.Record.ShowSPEStatistics = player.ShowSPEStatistics;
    read.Shown = ShownAs(account);
    FullProfileData& profile = read.Profile;
    profile.Bio = text.Bio;
    profile.PlayerSuppliedLink = text.Link;
    profile.Tagline = text.Tagline;
    profile.RankedGameJson = RankedRecordJson(db, playerID);
    AddPlayStatistics(db, playerID, profile);
    profile.LadderData = Ladders(db).ShownOnProfile(playerID);
    MapsOnProfile maps = MapsOnProfileOf(who.Request.Server.Options, db, playerID);
    profile.CreatedMaps = std::move(maps.Created);
    profile.FavoritedMaps = std::move(maps.Favourites);
    profile.ClanOpt = Clans(db).ClanOf(player);
    const bool showsASeason = AddProfileLists(who.Request, db, player, profile);
    std::vector<KeptReads::Showing> shows{{playerID, read.Shown}};
    if (player.InvitedBy) {
        const std::optional<Account> inviter = Accounts(db).Find(*player.InvitedBy);
        read.InviterShown = inviter ? std::optional(ShownAs(*inviter)) : std::nullopt;
        shows.emplace_back(*player.InvitedBy, read.InviterShown);
        if (inviter && !inviter->Deleted) {
            profile.InvitedByID = inviter->ID();
            profile.InvitedByName = inviter->Player.Name;
            profile.InvitedByProfileToken = inviter->Player.ProfileToken;
            profile.InvitedByTag = inviter->Player.NameTag;
        }
    }
    ShowAchievements(read, BirthdayAge(player, TimeZk::UtcNow()));
    read.Seen = LastSeenOf(db, playerID);
    Rows names = db.Query(kPastNamesSql, {Id(playerID)});
    while (names.executeStep()) {
        profile.PastNames.push_back(
            {.DateAbandoned = DateTime(names.getColumn(1).getInt64(), DateTimeKind::Utc), .Name = names.getColumn(0)});
    }
    if (KeptReads* kept = db.Kept();
        kept && !showsASeason && profile.CreatedMaps.empty() && profile.FavoritedMaps.empty()) {
        kept->Keep(playerID, KeptReads::Of::FullProfile, read, db.KeptFrom(), shows);
    }
    return read;
}

/// Anyone may read a profile; a signed-in reader also learns whether the player is on their lists. The creator's
/// number means the account that the operator named, as for the short profile. The answer is the profile's encoding,
/// made once while it is kept, with the fields of the moment written between its parts (`ProfileWire`).
EncodedAnswer GetFullProfile(Visitor& who, PlayerIDType named) {
    Transaction& db = who.Db;
    const PlayerIDType playerID = AccountMeant(db, named);
    const std::optional<PlayerIDType> reader = who.ID;
    const bool readersLists = reader && *reader != playerID;
    KeptReads* kept = db.Kept();
    std::shared_ptr<const KeptProfile> found =
        kept ? kept->Find<KeptProfile>(playerID, KeptReads::Of::FullProfile) : nullptr;
    if (found) {
        if (readersLists) {
            db.Ahead(kBlockedSql, {Id(*reader), Id(playerID)});
            db.Ahead(kFavouriteSql, {Id(*reader), Id(playerID)});
        }
    } else {
        ReadFullProfileAhead(db, playerID, reader);
        found = std::make_shared<const KeptProfile>(ReadFullProfile(who, playerID));
    }
    const int age = BirthdayAge(found->Record, TimeZk::UtcNow());
    if (age != found->AchievementsAge) {
        // A birthday passed since the profile was kept.
        auto aged = std::make_shared<KeptProfile>(*found);
        ShowAchievements(*aged, age);
        found = std::move(aged);
    }
    ProfileOfTheMoment moment{.IdleFor = found->Profile.IdleFor,
                              .IsOnBlackList = found->Profile.IsOnBlackList,
                              .IsOnInviteList = found->Profile.IsOnInviteList,
                              .ServerTime = TimeZk::Now()};
    if (readersLists) {
        moment.IsOnBlackList = OnList(db, kBlockedSql, *reader, playerID);
        moment.IsOnInviteList = OnList(db, kFavouriteSql, *reader, playerID);
    }
    if (const std::optional<DateTime> seen = ShowLatestSight(db, playerID, found->Seen)) {
        const DateTime now = TimeZk::UtcNow();
        moment.IdleFor = now > *seen ? now - *seen : TimeSpan();
    }
    return {found->Wire->Answer(found->Profile, moment, who.Request.Message.Header.Version)};
}

std::optional<CommonGamesReturn> GetCommonGames(Caller& who, PlayerIDType playerID) {
    Require(playerID != who.ID, ErrorTypes::CommonGamesWithSelf);
    const Account other = Shown(who.Db, playerID);
    return CommonGamesReturn{.CommonGames = CommonGamesOf(who.Db, who.ID, playerID),
                             .PlayerName = other.Player.Name.value_or(""),
                             .ProfileToken = other.Player.ProfileToken};
}

std::optional<std::string> Limited(const std::optional<std::string>& text, int longest) {
    if (!text) {
        return std::nullopt;
    }
    std::string trimmed = Trim(*text);
    Require(Utf16Length(trimmed) <= longest, ErrorTypes::StringTooLong);
    return trimmed.empty() ? std::nullopt : std::optional(trimmed);
}

void StoreProfileData(Caller& who, const std::optional<std::string>& bio, const std::optional<std::string>& tagline,
                      const std::optional<std::string>& link, bool showRankedStatistics, bool showSPEStatistics) {
    const ProfileText text{Limited(bio, kLongestBio), Limited(tagline, kLongestTagline), Limited(link, kLongestLink)};
    if (text.Link) {
        // Only a web address, so that a link on a profile cannot run anything.
        const std::string lower = ToLower(*text.Link);
        Require((lower.starts_with("http://") || lower.starts_with("https://")) &&
                    text.Link->find_first_of(" \t\r\n\"'<>") == std::string::npos && text.Link->size() > 8,
                ErrorTypes::LinkInvalid);
    }
    const auto value = [](const std::optional<std::string>& part) {
        return part ? SqlValue(*part) : SqlValue(nullptr);
    };
    who.Db.Execute("INSERT OR REPLACE INTO profiles (account, bio, tagline, link) VALUES (?, ?, ?, ?)",
                   {std::int64_t{who.ID.GetValue()}, value(text.Bio), value(text.Tagline), value(text.Link)});
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    account.Player.ShowRankedStatistics = showRankedStatistics;
    account.Player.ShowSPEStatistics = showSPEStatistics;
    accounts.Save(account);
}

std::filesystem::path PhotoFile(const ServerCore& core, PlayerIDType player, int incre, ProfilePhotoSize size) {
    // Photos are served from the dynamic files, which lie in "s3/" below the server's files.
    return core.Options.DataDir / "files" / Profile::PhotoUrlFromIncre("s3/", player, incre, size);
}

void WriteFile(const std::filesystem::path& file, ByteSpan bytes) {
    std::filesystem::create_directories(file.parent_path());
    const std::filesystem::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            throw std::runtime_error("Could not write a profile photo");
        }
    }
    std::filesystem::rename(part, file);
}

/// A new photo gets a new number, so that caches of the old one are never shown for it. Without an image the photo
/// is removed.
/// The photo is decoded and kept as the JPEG that its address names, never as it was sent.
void StoreProfileImage(Caller& who, const std::optional<CheckedImage>& image) {
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    const int old = account.Player.ProfileIncre;
    if (image) {
        account.Player.ProfileIncre = old + 1;
        // The client draws the photo at the size it needs.
        for (const ProfilePhotoSize size : {ProfilePhotoSize::ProfileSize, ProfilePhotoSize::InGamePopOut}) {
            WriteFile(PhotoFile(who.Request.Server, who.ID, account.Player.ProfileIncre, size), image->Encoded);
        }
    } else {
        account.Player.ProfileIncre = 0;
    }
    accounts.Save(account);
    if (old > 0) {
        for (const ProfilePhotoSize size : {ProfilePhotoSize::ProfileSize, ProfilePhotoSize::InGamePopOut}) {
            std::error_code ignored;
            std::filesystem::remove(PhotoFile(who.Request.Server, who.ID, old, size), ignored);
        }
    }
}

std::optional<GetAchievementsReturn> GetAchievements(Guest& guest, PlayerIDType playerID) {
    const Player player = Shown(guest.Db, playerID).Player;
    return GetAchievementsReturn{.Achievements = EarnedAchievements(player),
                                 .InvitedByHasValue = player.InvitedBy.has_value(),
                                 .Name = player.Name.value_or("")};
}

/// Only what the client alone can see being earned may be reported by it. Each is earned once, with the points of
/// its reward, and the reply brings the notices that wait, those of what was new among them.
std::optional<ClientSideAchievementReturn> ClientSideAchievement(Caller& who,
                                                                 const std::vector<AchievementEnum>& achievements) {
    constexpr std::size_t kMostAtOnce = 400;
    Require(achievements.size() <= kMostAtOnce, ErrorTypes::ArgumentError);
    for (const AchievementEnum value : achievements) {
        const Achievement* achievement = AchievementList::TryFromEnum(value);
        Require(achievement && achievement->IsClientSide, ErrorTypes::ArgumentError);
    }
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    ClientSideAchievementReturn reply;
    bool earned = false;
    for (const AchievementEnum value : achievements) {
        earned |= EarnAchievement(who.Db, account, value, std::nullopt);
        reply.Awarded.emplace(value, true);
    }
    if (earned) {
        accounts.Save(account);
    }
    reply.Toasts = WaitingToasts(who.Request.Server.Options, who.Db, who.ID);
    return reply;
}

}  // namespace

void AddProfileHandlers(HandlerTable& table) {
    table.OnRead(Message::GetProfileAsync, GetProfile);
    table.OnReadWithOptionalLogin(Message::GetFullProfileAsync, GetFullProfile);
    table.OftenKept(Message::GetFullProfileAsync);
    table.OnRead(Message::GetCommonGamesAsync, GetCommonGames);
    table.On(Message::StoreProfileDataAsync, StoreProfileData);
    const auto pictures = std::make_shared<UploadSlots>();
    table.OnOwn(Message::StoreProfileImageAsync,
                [pictures](Call& call, const Auth& auth, const std::optional<Bytes>& image) {
                    TakeUpload(
                        call, auth, *pictures,
                        [&]() -> std::optional<CheckedImage> {
                            if (!image) {
                                return std::nullopt;
                            }
                            Require(image->size() <= kLargestImage, ErrorTypes::ImageTooBig);
                            return ReencodeImage(*image, kWidestImage, kWidestImage, ImageFormat::Jpeg);
                        },
                        StoreProfileImage);
                });
    table.OnRead(Message::GetFavoriteGamesAsync,
                 [](Caller& who) { return std::optional(FavouriteGameChoices(who.Db, who.ID)); });
    table.On(Message::SetFavoriteGameAsync,
             [](Caller& who, GameIDType game, bool set) { SetFavouriteGame(who.Db, who.ID, game, set); });
    table.OnRead(Message::GetFavoriteTournamentsAsync,
                 [](Caller& who) { return std::optional(FavouriteTournamentChoices(who.Request, who.Db, who.ID)); });
    table.On(Message::SetFavoriteTournamentAsync,
             [](Caller& who, int tournament, bool set) { SetFavouriteTournament(who.Db, who.ID, tournament, set); });
    table.OnRead(Message::GetLadderStatsAsync,
                 [](Caller& who) { return std::optional(Ladders(who.Db).StatsOf(who.ID)); });
    table.On(Message::SetLadderShowOnProfileAsync,
             [](Caller& who, LadderTeamIDType team, bool show) { Ladders(who.Db).ShowOnProfile(who.ID, team, show); });
    table.OnRead(Message::GetAchievementsAsync, GetAchievements);
    table.On(Message::ClientSideAchievementAsync, ClientSideAchievement);
}

}  // namespace quorvel::server

/*
 * Keeps clans in the database: their rows, members, managers, invitations, creation credits and
 * images. Changes made on a manager's behalf first go through `ManagedBy`, which both checks the
 * right and tells which clan is meant. Membership is kept twice, as a `clan_members` row and as
 * the clan fields of the player's account, and `Leave` and `Join` change the two together. Whoever
 * enters a clan goes through `Leave` and then `Join` with the same loaded `Account`, after the
 * checks that could refuse them. A clan's row outlives its members, so an empty clan keeps its
 * name and can be recovered. Image files are handled apart from the rows: `StoreImage` only
 * settles the file names, and the two functions at the end write and delete files.
 */
#include "server/community/clans/clans.hpp"

#include <filesystem>
#include <fstream>

#include "server/accounts/image_check.hpp"
#include "server/accounts/look_alikes.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/accounts/account_checks.hpp"

namespace quorvel::server {
namespace {

/// A time as the clans' rows keep it, in ticks of UTC.
DateTime ClanRowTime(std::int64_t ticks) {
    return DateTime(ticks, DateTimeKind::Utc);
}

/// Trimmed, and no longer than `longest` UTF-16 units.
std::string Limited(const std::string& text, int longest) {
    std::string trimmed = Trim(text);
    // Measured after trimming, so spaces at the ends don't count against the limit. A character
    // outside the basic plane, such as most emoji, counts as two units.
    Require(Utf16Length(trimmed) <= longest, ErrorTypes::StringTooLong);
    return trimmed;
}

// `ReadClan` reads these by position, so the order here and the column numbers there must change
// together. The last column, number 8, counts the members in the same query; `Open` reads it too.
constexpr const char* kClanColumns =
    "id, name, created_by, created, icon_incre, open_until, war_rating, war_order_by, "
    "(SELECT COUNT(*) FROM clan_members m WHERE m.clan = clans.id)";

// Expects a row selected with `kClanColumns` that the caller has already stepped to, and doesn't
// move on from it.
Clan ReadClan(Rows& rows) {
    Clan clan;
    clan.ID = ClanIDType(rows.getColumn(0).getInt());
    clan.Name = rows.getColumn(1).getString();
    clan.CreatedBy = PlayerIDType(rows.getColumn(2).getInt());
    clan.CreatedDate = ClanRowTime(rows.getColumn(3).getInt64());
    clan.IconIncre = rows.getColumn(4).getInt();
    // A time that has passed is left in the row but read as not open, so nothing has to clear it
    // when it runs out. The time must be later than now; one equal to now counts as over.
    if (!rows.getColumn(5).isNull() && rows.getColumn(5).getInt64() > TimeZk::UtcNow().Ticks()) {
        clan.OpenUntil = ClanRowTime(rows.getColumn(5).getInt64());
    }
    if (!rows.getColumn(6).isNull()) {
        clan.WarRating = rows.getColumn(6).getString();
    }
    clan.ClanWarOrderBy = rows.getColumn(7).getInt();
    clan.MaxPlayers = Constants::MaxPlayersInClan;
    // A clan that its last member left lies dormant until its creator recovers it.
    clan.Inactive = rows.getColumn(8).getInt() == 0;
    return clan;
}

}  // namespace

std::optional<Clan> Clans::Find(ClanIDType clan) {
    Rows rows = _db.Query(fmt::format("SELECT {} FROM clans WHERE id = ?", kClanColumns), {Id(clan)});
    return rows.executeStep() ? std::optional(ReadClan(rows)) : std::nullopt;
}

/// Points of the last 30 days, in thousands rounded up, so that any clan that has played lately is listed.
std::vector<Clan> Clans::All() {
    std::vector<Clan> clans;
    {
        // The clans are read to the end and the query is closed before the second pass runs
        // queries of its own for each clan.
        Rows rows = _db.Query(fmt::format("SELECT {} FROM clans ORDER BY id", kClanColumns));
        while (rows.executeStep()) {
            clans.push_back(ReadClan(rows));
        }
    }
    for (Clan& clan : clans) {
        std::int64_t points = 0;
        for (const Account& member :
             Accounts(_db).LoadAll("id IN (SELECT account FROM clan_members WHERE clan = ?)", {Id(clan.ID)})) {
            points += member.Player.PointsInLast30Days;
        }
        // 0 points stay 0, 1 point gives 1000 / 1000 = 1, 1000 points give 1999 / 1000 = 1, and
        // 1001 points give 2.
        clan.TotalPointsInThousands = static_cast<int>((points + 999) / 1000);
    }
    return clans;
}

// Lists clans whose opening time is still ahead and that have both a member and room for another.
// The member count comes from the row itself, so no further query is needed for each clan.
std::vector<ClanInfo> Clans::Open() {
    std::vector<ClanInfo> open;
    Rows rows = _db.Query(fmt::format("SELECT {} FROM clans WHERE open_until > ? ORDER BY id", kClanColumns),
                          {TimeZk::UtcNow().Ticks()});
    while (rows.executeStep()) {
        const int members = rows.getColumn(8).getInt();
        // A clan without members is left out even if its row still had an opening time.
        if (members > 0 && Clan::HasRoomBeside(members)) {
            open.push_back({ReadClan(rows), members});
        }
    }
    return open;
}

// Gathers the clan's page in steps, each query closed before the next begins. The viewer decides
// only which invitations are shown; without a viewer there are none.
std::optional<ClanForClient> Clans::ForClient(ClanIDType clanID, std::optional<PlayerIDType> viewer) {
    std::optional<Clan> clan = Find(clanID);
    if (!clan) {
        return std::nullopt;
    }
    ClanForClient page;
    page.Clan = std::move(*clan);
    page.ClanData.ClanID = clanID;
    {
        Rows rows = _db.Query("SELECT bio, tagline, link, image_incre FROM clans WHERE id = ?", {Id(clanID)});
        // The result needs no check, as `Find` has just found the row with this id.
        rows.executeStep();
        page.ClanData.Bio = rows.getColumn(0).getString();
        page.ClanData.Tagline = rows.getColumn(1).getString();
        page.ClanData.Link = rows.getColumn(2).getString();
        page.ClanData.ImageIncre = rows.getColumn(3).getInt();
    }
    {
        Rows rows = _db.Query(
            "SELECT account, manager, title FROM clan_members WHERE clan = ? ORDER BY joined, account", {Id(clanID)});
        while (rows.executeStep()) {
            const PlayerIDType member(rows.getColumn(0).getInt());
            page.PlayerIDs.push_back(member);
            if (rows.getColumn(1).getInt() != 0) {
                page.ClanData.Managers.push_back(member);
            }
            // No title is stored as NULL (see `SetTitle`), and such members get no entry in the
            // map.
            if (!rows.getColumn(2).isNull()) {
                page.ClanData.PlayerTitles.emplace(member, rows.getColumn(2).getString());
            }
        }
    }
    // Must come after the members are read, since it looks for the viewer among them.
    const bool member = viewer && std::ranges::find(page.PlayerIDs, *viewer) != page.PlayerIDs.end();
    {
        Rows rows = _db.Query("SELECT account FROM clan_invites WHERE clan = ? ORDER BY at, account", {Id(clanID)});
        while (rows.executeStep()) {
            const PlayerIDType invited(rows.getColumn(0).getInt());
            // Members see every pending invitation, an invited player sees only their own, and
            // anyone else sees none. An empty `viewer` equals no id.
            if (member || invited == viewer) {
                page.PendingInvites.push_back(invited);
            }
        }
    }
    {
        Rows rows = _db.Query("SELECT war, rank FROM clan_war_final_ranks WHERE clan = ? ORDER BY war", {Id(clanID)});
        while (rows.executeStep()) {
            page.ClanWarFinalRanks.emplace(rows.getColumn(0).getInt(), rows.getColumn(1).getInt());
        }
    }
    const DateTime now = TimeZk::UtcNow();
    // Members and the invited players this viewer may see both need a name and level on the page.
    // Invitations withheld above get no metadata either, so they don't show through here.
    std::vector<PlayerIDType> shown = page.PlayerIDs;
    shown.insert(shown.end(), page.PendingInvites.begin(), page.PendingInvites.end());
    for (const PlayerIDType id : shown) {
        const std::optional<Account> account = Accounts(_db).Find(id);
        // An id can be in both lists, as `JoinOpen` leaves a pending invitation in place; the
        // second time it is skipped. An id without an account stays in its list but gets no
        // metadata.
        if (!account || page.PlayerMetadata.contains(id)) {
            continue;
        }
        const Player& player = account->Player;
        // The last sign-in stands for the last time the player was seen.
        const std::int64_t seen =
            _db.Integer("SELECT MAX(COALESCE(last_used, created)) FROM login_tokens WHERE account = ?", {Id(id)})
                .value_or(0);
        // A player with no sign-in on record counts as last seen when the account was created.
        const DateTime lastSeen = seen > 0 ? ClanRowTime(seen) : player.Created;
        page.PlayerMetadata.emplace(
            id, PlayerMetadataForClan{.CanJoinTournaments = true,
                                      .InactiveFor = now > lastSeen ? now - lastSeen : TimeSpan(),
                                      .Reserved = player.Reserved,
                                      .Level = player.Level,
                                      .Name = account->Deleted ? std::string("(deleted)") : player.Name.value_or(""),
                                      .ProfileToken = player.ProfileToken,
                                      .Tag = player.NameTag});
    }
    return page;
}

// A player without a row has never been given a credit and counts as having 0.
bool Clans::CanCreate(PlayerIDType player) {
    return _db.Integer("SELECT credits FROM clan_credits WHERE account = ?", {Id(player)}).value_or(0) > 0;
}

void Clans::AddCredit(PlayerIDType player) {
    // The first credit inserts a row with 1; a second one finds that row and makes it 2.
    _db.Execute(
        "INSERT INTO clan_credits (account, credits) VALUES (?, 1) "
        "ON CONFLICT DO UPDATE SET credits = credits + 1",
        {Id(player)});
}

// Checks everything about the name before anything is written. The creator leaves their old clan,
// pays one credit and joins the new clan as its manager, so a new clan starts with one.
ClanIDType Clans::Create(PlayerIDType creatorID, const std::string& typed) {
    Account creator = Accounts(_db).Get(creatorID);
    Require(creator.Player.Name.has_value() && CanCreate(creatorID), ErrorTypes::PermissionDenied);
    // As sent, before trimming, which makes some invisible characters spaces: a clan's name passes for another's
    // by the same characters as a player's.
    if (const auto problem = ZkUtility::UserNameCharactersProblem(typed)) {
        throw ServerException(ErrorTypes::ArgumentError, std::string(*problem));
    }
    const std::string name = Limited(typed, kLongestName);
    // Spaces alone pass as typed text but trim to nothing, so emptiness is checked on the trimmed
    // name.
    Require(!name.empty(), ErrorTypes::ArgumentError);
    // A name that only looks like another clan's is taken too (`LookAlikeKey`).
    Require(!_db.Integer("SELECT 1 FROM clans WHERE name_key = ? OR name_skeleton = ?",
                         {ToLower(name), LookAlikeKey(name)}),
            ErrorTypes::ArgumentError);
    // Comes before the credit is taken and the clan is inserted: `Leave` throws if the creator is
    // the only manager of a clan with other members, and then nothing has been spent or made.
    Leave(creator);
    _db.Execute("UPDATE clan_credits SET credits = credits - 1 WHERE account = ?", {Id(creatorID)});
    _db.Execute("INSERT INTO clans (name, name_key, name_skeleton, created_by, created) VALUES (?, ?, ?, ?, ?)",
                {name, ToLower(name), LookAlikeKey(name), Id(creatorID), TimeZk::UtcNow().Ticks()});
    // Read straight after the insert, because an insert into another table, such as the one in
    // `Join`, would change it.
    const ClanIDType clan(static_cast<int>(_db.LastInsertRowID()));
    Join(creator, clan, true, ClanJoinMethod::Created);
    return clan;
}

void Clans::Update(PlayerIDType manager, const std::string& bio, const std::string& tagline, const std::string& link) {
    const ClanIDType clan = ManagedBy(manager);
    // The three texts are all checked before the statement runs, so one that is too long leaves
    // the other two unchanged as well.
    _db.Execute("UPDATE clans SET bio = ?, tagline = ?, link = ? WHERE id = ?",
                {Limited(bio, kLongestBio), Limited(tagline, kLongestTagline), Limited(link, kLongestLink), Id(clan)});
}

// Only adds an invitation; membership changes when the player accepts. Room in the clan isn't
// asked for here but in `AcceptInvite`, since it can change in between.
Clan Clans::Invite(PlayerIDType manager, PlayerIDType playerID) {
    const ClanIDType clan = ManagedBy(manager);
    const std::optional<Account> player = Accounts(_db).Find(playerID);
    // A deleted account is answered in the same way as one that doesn't exist.
    Require(player && !player->Deleted, ErrorTypes::ServerPlayerKeyNotFound);
    Require(!player->Player.ClanID, ErrorTypes::CannotInvitePlayerAlreadyInClan);
    Require(!_db.Integer("SELECT 1 FROM clan_invites WHERE clan = ? AND account = ?", {Id(clan), Id(playerID)}),
            ErrorTypes::PlayerAlreadyInvited);
    // Counts only invitations still pending, so each one accepted, rejected or revoked makes place
    // for another.
    Require(*_db.Integer("SELECT COUNT(*) FROM clan_invites WHERE clan = ?", {Id(clan)}) < kMostPendingInvites,
            ErrorTypes::CannotSpamClanInvites);
    _db.Execute("INSERT INTO clan_invites (clan, account, invited_by, at) VALUES (?, ?, ?, ?)",
                {Id(clan), Id(playerID), Id(manager), TimeZk::UtcNow().Ticks()});
    return Find(clan).value();
}

void Clans::AcceptInvite(PlayerIDType playerID, ClanIDType clan) {
    Require(
        _db.Integer("SELECT 1 FROM clan_invites WHERE clan = ? AND account = ?", {Id(clan), Id(playerID)}).has_value(),
        ErrorTypes::NotInvitedToClan);
    Account player = Accounts(_db).Get(playerID);
    // A player invited earlier may have come in through `JoinOpen` since. Accepting then just
    // clears the invitation, without leaving and joining again, which would lose their title,
    // manager right and join date.
    if (player.Player.ClanID == clan) {
        _db.Execute("DELETE FROM clan_invites WHERE clan = ? AND account = ?", {Id(clan), Id(playerID)});
        return;
    }
    // Checked before `Leave`, so that a player turned away by a full clan is still in their old
    // one.
    Require(Clan::HasRoomBeside(NumMembers(clan)), ErrorTypes::ClanFull);
    // If this throws because the player is the only manager of their old clan, the invitation is
    // still there to accept later.
    Leave(player);
    _db.Execute("DELETE FROM clan_invites WHERE clan = ? AND account = ?", {Id(clan), Id(playerID)});
    Join(player, clan, false, ClanJoinMethod::AcceptedInvite);
}

void Clans::RejectInvite(PlayerIDType playerID, ClanIDType clan) {
    // The number of deleted rows is the check itself: 0 means there was no such invitation.
    Require(_db.Execute("DELETE FROM clan_invites WHERE clan = ? AND account = ?", {Id(clan), Id(playerID)}) > 0,
            ErrorTypes::NotInvitedToClan);
}

void Clans::RevokeInvite(PlayerIDType manager, PlayerIDType playerID) {
    const ClanIDType clan = ManagedBy(manager);
    Require(_db.Execute("DELETE FROM clan_invites WHERE clan = ? AND account = ?", {Id(clan), Id(playerID)}) > 0,
            ErrorTypes::NotInvitedToClan);
}

// Lets a player with a name in without an invitation while the clan is open. Joining the clan they
// are already in succeeds and changes nothing, even if it has closed since.
void Clans::JoinOpen(PlayerIDType playerID, ClanIDType clanID) {
    const std::optional<Clan> clan = Find(clanID);
    Require(clan.has_value(), ErrorTypes::ClanKeyNotFound);
    Account player = Accounts(_db).Get(playerID);
    Require(player.Player.Name.has_value(), ErrorTypes::PermissionDenied);
    if (player.Player.ClanID == clanID) {
        return;
    }
    Require(clan->IsOpenBeside(NumMembers(clanID), TimeZk::UtcNow()), ErrorTypes::ClanNotOpen);
    // It is the creator's block list that counts, whether or not the creator is still a member.
    Require(!_db.Integer("SELECT 1 FROM blocked_players WHERE account = ? AND blocked = ?",
                         {Id(clan->CreatedBy), Id(playerID)}),
            ErrorTypes::Blacklisted);
    Leave(player);
    Join(player, clanID, false, ClanJoinMethod::OpenClan);
}

// Serves both for leaving and for being removed: players may always ask to remove themselves,
// while removing another takes a manager of the same clan. `Leave` then applies the rule on the
// last manager to both.
void Clans::Remove(PlayerIDType by, PlayerIDType playerID) {
    if (by != playerID) {
        const ClanIDType clan = ManagedBy(by);
        const std::optional<Member> member = MemberRow(playerID);
        Require(member && member->Clan == clan, ErrorTypes::NotInClan);
    }
    Account player = Accounts(_db).Get(playerID);
    // Needed for players removing themselves, because `Leave` accepts an account that is in no
    // clan without complaint.
    Require(MemberRow(playerID).has_value(), ErrorTypes::NotInClan);
    Leave(player);
}

void Clans::SetTitle(PlayerIDType manager, PlayerIDType playerID, const std::string& title) {
    const ClanIDType clan = ManagedBy(manager);
    const std::optional<Member> member = MemberRow(playerID);
    Require(member && member->Clan == clan, ErrorTypes::NotInClan);
    // Kept as typed: a title of spaces shows as none.
    Require(Utf16Length(title) <= kLongestTitle, ErrorTypes::StringTooLong);
    _db.Execute("UPDATE clan_members SET title = ? WHERE account = ?",
                {title.empty() ? SqlValue(nullptr) : SqlValue(title), Id(playerID)});
}

void Clans::SetManager(PlayerIDType manager, PlayerIDType playerID, bool isManager) {
    const ClanIDType clan = ManagedBy(manager);
    const std::optional<Member> member = MemberRow(playerID);
    Require(member && member->Clan == clan, ErrorTypes::NotInClan);
    // Refuses only to take the right from the last manager. With two managers one can be demoted;
    // with one, that fails, while promoting anyone or demoting a member who isn't a manager still
    // passes.
    Require(isManager || !member->Manager || NumManagers(clan) > 1, ErrorTypes::CannotRemoveLastClanManager);
    _db.Execute("UPDATE clan_members SET manager = ? WHERE account = ?", {std::int64_t{isManager}, Id(playerID)});
}

// Gives the creator back the management of their clan. If they are still a member, their row is
// promoted in place; otherwise they leave any other clan and join this one as a manager, which
// also wakes a clan with no members.
void Clans::Recover(PlayerIDType creatorID, ClanIDType clanID) {
    const std::optional<Clan> clan = Find(clanID);
    Require(clan.has_value(), ErrorTypes::ClanKeyNotFound);
    Require(clan->CreatedBy == creatorID, ErrorTypes::NotClanCreator);
    const std::optional<Member> member = MemberRow(creatorID);
    const bool inIt = member && member->Clan == clanID;
    if (!clan->RecoverableBy(creatorID, inIt && member->Manager)) {
        return;  // they manage it already
    }
    if (inIt) {
        _db.Execute("UPDATE clan_members SET manager = 1 WHERE account = ?", {Id(creatorID)});
        return;
    }
    // Comes before `Leave`, as in `AcceptInvite`, so a full clan doesn't cost the creator their
    // present one.
    Require(Clan::HasRoomBeside(NumMembers(clanID)), ErrorTypes::ClanFull);
    Account creator = Accounts(_db).Get(creatorID);
    Leave(creator);
    // The creator may have been invited back as well; once they are in, that invitation has no
    // more use.
    _db.Execute("DELETE FROM clan_invites WHERE clan = ? AND account = ?", {Id(clanID), Id(creatorID)});
    Join(creator, clanID, true, ClanJoinMethod::RecoverClan);
}

void Clans::SetOpen(PlayerIDType manager, ClanIDType clan, bool open) {
    // Managing some clan isn't enough: it must be the one named in the call.
    Require(ManagedBy(manager) == clan, ErrorTypes::MustBeClanManager);
    if (!open) {
        _db.Execute("UPDATE clans SET open_until = NULL WHERE id = ?", {Id(clan)});
        return;
    }
    // Only opening needs room; a full clan can still be closed. `Join` closes a clan as it fills
    // up, and this keeps a full one from being opened again.
    Require(Clan::HasRoomBeside(NumMembers(clan)), ErrorTypes::ClanFull);
    // Counted from now, so opening a clan that is already open starts the full time anew.
    _db.Execute("UPDATE clans SET open_until = ? WHERE id = ?",
                {(TimeZk::UtcNow() + TimeSpan::FromDays(kDaysOpen)).Ticks(), Id(clan)});
}

CheckedImage Clans::CheckImage(const Bytes& image, bool icon) {
    // The size is checked before the image is decoded, so an oversized upload costs no decoding.
    Require(image.size() <= kLargestImage, ErrorTypes::ImageTooBig);
    const auto [width, height] = icon ? Clan::IconSize : ClanData::ImageSize;
    return ReencodeImage(image, width, height, icon ? ImageFormat::Png : ImageFormat::Jpeg);
}

// Moves the icon's or image's counter and returns the file names that go with it, without touching
// any file. The counter is part of the name, so a replaced image gets a new one: from 3, a new
// image gives `OldFile` for 3 and `NewFile` for 4. Removing the image gives `OldFile` for 3, no
// `NewFile`, and a counter of 0, which stands for no image.
Clans::StoredImage Clans::StoreImage(PlayerIDType manager, bool hasImage, bool icon) {
    const ClanIDType clan = ManagedBy(manager);
    // A column name can't be bound as a parameter, so it is put into the text of the query, always
    // as one of these two literals.
    const char* column = icon ? "icon_incre" : "image_incre";
    const int old =
        static_cast<int>(*_db.Integer(fmt::format("SELECT {} FROM clans WHERE id = ?", column), {Id(clan)}));
    const auto file = [&](int incre) {
        return icon ? Clan::IconUrlFromIncre("s3/", clan, incre) : ClanData::ImageUrlFromIncre("s3/", clan, incre);
    };
    StoredImage stored;
    if (old > 0) {
        stored.OldFile = file(old);
    }
    int incre = 0;
    if (hasImage) {
        incre = old + 1;
        stored.NewFile = file(incre);
    }
    _db.Execute(fmt::format("UPDATE clans SET {} = ? WHERE id = ?", column), {std::int64_t{incre}, Id(clan)});
    // The friends lists that show a member show the clan's icon.
    Rows members = _db.Query("SELECT account FROM clan_members WHERE clan = ?", {Id(clan)});
    while (members.executeStep()) {
        _db.DropKept(PlayerIDType(members.getColumn(0).getInt()), KeptReads::Shown);
    }
    return stored;
}

// Goes by the clan id in the loaded player, whereas the overload below asks `clan_members` and
// needs only the player's id.
std::optional<ClanPlayerInfo> Clans::ClanOf(const Player& player) {
    if (!player.ClanID) {
        return std::nullopt;
    }
    const std::optional<Clan> clan = Find(*player.ClanID);
    if (!clan) {
        return std::nullopt;
    }
    return ClanPlayerInfo{.ClanID = clan->ID, .Name = clan->Name, .IconIncre = clan->IconIncre};
}

std::optional<ClanPlayerInfo> Clans::ClanOf(PlayerIDType player) {
    Rows rows = _db.Query(
        "SELECT c.id, c.name, c.icon_incre FROM clan_members m JOIN clans c ON c.id = m.clan WHERE m.account = ?",
        {Id(player)});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    return ClanPlayerInfo{.ClanID = ClanIDType(rows.getColumn(0).getInt()),
                          .Name = rows.getColumn(1).getString(),
                          .IconIncre = rows.getColumn(2).getInt()};
}

ClanIDType Clans::ClanOfMember(PlayerIDType player) {
    const std::optional<Member> member = MemberRow(player);
    Require(member.has_value(), ErrorTypes::NotInClan);
    return member->Clan;
}

// Reads a single row, which relies on a player being in one clan at most; calling `Leave` before
// each `Join` keeps it so.
std::optional<Clans::Member> Clans::MemberRow(PlayerIDType player) {
    Rows rows = _db.Query("SELECT clan, manager FROM clan_members WHERE account = ?", {Id(player)});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    return Member{ClanIDType(rows.getColumn(0).getInt()), rows.getColumn(1).getInt() != 0};
}

// Returns the manager's own clan, so callers act on that rather than on a clan named by the
// request. A player in no clan and a member without the right get different errors.
ClanIDType Clans::ManagedBy(PlayerIDType manager) {
    const std::optional<Member> member = MemberRow(manager);
    Require(member.has_value(), ErrorTypes::NotInClan);
    Require(member->Manager, ErrorTypes::MustBeClanManager);
    return member->Clan;
}

int Clans::NumMembers(ClanIDType clan) {
    // COUNT gives a row even when nothing matches, so the value is there to read and is 0 for an
    // empty or unknown clan.
    return static_cast<int>(*_db.Integer("SELECT COUNT(*) FROM clan_members WHERE clan = ?", {Id(clan)}));
}

int Clans::NumManagers(ClanIDType clan) {
    return static_cast<int>(
        *_db.Integer("SELECT COUNT(*) FROM clan_members WHERE clan = ? AND manager = 1", {Id(clan)}));
}

// Takes the player out of whatever clan they are in and saves the account. For a player in no clan
// it only clears the fields, so callers needn't ask first. The caller's `account` is updated too
// and must be the copy handed on to `Join`; one loaded earlier would still hold the old clan.
void Clans::Leave(Account& account) {
    const std::optional<Member> member = MemberRow(account.ID());
    if (member) {
        // The only manager may leave only a clan that nobody else is left in.
        Require(!member->Manager || NumManagers(member->Clan) > 1 || NumMembers(member->Clan) == 1,
                ErrorTypes::CannotRemoveLastClanManager);
        _db.Execute("DELETE FROM clan_members WHERE account = ?", {Id(account.ID())});
        // Counted after the delete. Closing the clan here means it won't be open to all when its
        // creator recovers it.
        if (NumMembers(member->Clan) == 0) {
            _db.Execute("UPDATE clans SET open_until = NULL WHERE id = ?", {Id(member->Clan)});
        }
    }
    account.Player.ClanID.reset();
    account.Player.ClanJoinDate.reset();
    account.Player.ClanJoinMethod.reset();
    Accounts(_db).Save(account);
}

// Adds the member without checking room, rights or an earlier membership, so callers must have
// done that and called `Leave`. It takes one time for both the row and the account, so the two
// join dates agree.
void Clans::Join(Account& account, ClanIDType clan, bool manager, ClanJoinMethod how) {
    const DateTime now = TimeZk::UtcNow();
    _db.Execute("INSERT INTO clan_members (account, clan, manager, joined) VALUES (?, ?, ?, ?)",
                {Id(account.ID()), Id(clan), std::int64_t{manager}, now.Ticks()});
    account.Player.ClanID = clan;
    account.Player.ClanJoinDate = now;
    account.Player.ClanJoinMethod = how;
    Accounts(_db).Save(account);
    // Counted with the new member included: whoever takes the last place closes the clan. It stays
    // closed if somebody leaves later, until a manager opens it again.
    if (!Clan::HasRoomBeside(NumMembers(clan))) {
        _db.Execute("UPDATE clans SET open_until = NULL WHERE id = ?", {Id(clan)});
    }
}

// Writes the bytes beside their final place and then renames the result, so a reader finds the
// earlier file or the whole new one, not a half-written one. It throws if folders can't be made or
// the writing fails.
void StoreServedFile(const ServerCore& core, const std::string& file, ByteSpan bytes) {
    const std::filesystem::path path = core.Options.DataDir / "files" / file;
    std::filesystem::create_directories(path.parent_path());
    // In the same folder as the final file, so the rename stays within one file system. A part
    // left by a failed write is overwritten by the next try.
    const std::filesystem::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // An open or write that failed leaves the stream in a failed state, so this one test
        // catches those as well as a failed flush.
        if (!out.flush()) {
            throw std::runtime_error("Could not write a served file");
        }
    }
    // The stream was closed at the end of the block above, before the file is moved. An existing
    // file of that name is replaced.
    std::filesystem::rename(part, path);
}

void RemoveServedFile(const ServerCore& core, const std::string& file) {
    std::error_code ignored;
    // With an error code passed in, a file that is already gone or can't be deleted raises no
    // exception.
    std::filesystem::remove(core.Options.DataDir / "files" / file, ignored);
}

}  // namespace quorvel::server

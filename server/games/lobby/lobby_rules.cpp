/*
 * Sets up and maintains the lobby of a hosted game: it checks the settings, builds the game, seats
 * people, AIs and open seats, gives out colours and starts the game once nobody is being waited
 * for. People with accounts hold seats in Players, while addresses without an account exist only
 * as rows of game_email_invites until ClaimEmailInvites turns them into seats. Those rows get seat
 * numbers worked out from their order, so a number has to be turned back into its address before
 * the rows change. A new hosted game is saved before its code is claimed or others are invited,
 * since both write rows that refer to it. CreateHostedGame and ChangeInvites then leave their last
 * seat changes in the HostedGame in memory, without a further save here.
 */
#include "server/games/lobby/lobby_rules.hpp"

#include <algorithm>
#include <vector>

#include "server/games/end/game_results.hpp"
#include "server/games/hosted/hooks_outside.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/mail/mailer.hpp"
#include "server/maps/map_store.hpp"
#include "server/mods/mod_store.hpp"
#include "server/net/server_core.hpp"
#include "server/store/outside_the_write.hpp"
#include "shared/authority/setup/server_game_validate.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/color_distance.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/settings_equality.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/invited_address.hpp"

namespace quorvel::server {
namespace {

/// AI seats are numbered apart from the accounts, as the client numbers its AIs.
PlayerIDType NextAIID(HostedGame& game) {
    // The counter goes up first and is then subtracted, so ids run downwards: with LastAIID at 0
    // the first AI gets AIUpperBound - 1 and the second AIUpperBound - 2. Nothing here lowers the
    // counter, so AIs seated after ChangeInvites removed the old ones get fresh ids.
    return PlayerIDType(Player::AIUpperBound - ++game.LastAIID);
}

void SeatAI(HostedGame& game, const PlayerInvite& invite) {
    // The id has to be drawn before the name is made, because drawing it advances LastAIID, which
    // the name shows. Two AIs become "AI 1" and "AI 2"; if the host's new list replaces them, the
    // next one is "AI 3".
    const PlayerIDType id = NextAIID(game);
    GamePlayer& seat = game.Game.AddPlayer(GamePlayer::Create(0, id, game.Game, invite.Team, false, true, invite.Slot));
    seat.State = GamePlayerState::Playing;
    seat.ColorLockedIn = true;
    seat.Player = GamePlayerPlayer{.PlayerID = id,
                                   .LastNudge = DateTime::MinValue,
                                   .DisplayName = fmt::format("AI {}", game.LastAIID),
                                   .OnVacationUntil = DateTime::MinValue};
    // An AI has neither a wish nor an account default, so it gets a random colour among those that
    // stand well apart from the ones taken.
    ChooseColor(game, seat, std::nullopt, std::nullopt);
}

// Leaves the seat's state for the caller to set: the host becomes Playing, somebody invited
// becomes Invited. The returned reference points into the game's own players, so changes made
// through it are changes to the game.
GamePlayer& SeatAccount(HostedGame& game, const Account& account, TeamIDType team, std::optional<SlotType> slot,
                        bool wasOpenSeat) {
    // A seat in whatever state blocks a second one, including one that was declined or removed.
    // That is why ChangeInvites updates the seat of a number already present instead of coming
    // through here.
    Require(!game.Game.Players.contains(account.ID()), ErrorTypes::PlayerAlreadyInvited);
    GamePlayer& seat =
        game.Game.AddPlayer(GamePlayer::Create(0, account.ID(), game.Game, team, wasOpenSeat, false, slot));
    seat.Player = ProfileOf(account);
    return seat;
}

void AddOpenSeat(HostedGame& game, const PlayerInvite& invite) {
    // Seats are appended, so the last one carries the latest number: after 1, 2 and 3 comes 4,
    // even if seat 1 has been taken meanwhile. An empty list begins at 1 again.
    const int id = game.Game.OpenSeats.empty() ? 1 : game.Game.OpenSeats.back().OpenSeatID + 1;
    game.Game.OpenSeats.push_back({.OpenSeatID = id, .Team = invite.Team, .Slot = invite.Slot});
}

/// An invitation by number or by the address of an account seats that account; one by an address that has no
/// account waits for somebody to sign up with it.
void Invite(GameStore& store, HostedGame& game, const PlayerInvite& invite) {
    Accounts accounts(store.Db());
    std::optional<Account> invited;
    // Text that parses as a whole number is taken for an account number and must belong to an
    // account that still exists. Everything else is treated as an address, which need not have an
    // account.
    if (const std::optional<int> number = SharedUtility::TryParseInt(invite.InviteString)) {
        invited = accounts.Find(PlayerIDType(*number));
        Require(invited && !invited->Deleted, ErrorTypes::InvalidPlayer);
    } else {
        invited = accounts.FindByEmail(invite.InviteString);
        // A deleted account counts as no account for its address, so the invitation waits for a
        // new sign-up. By number the same account is an error.
        if (!invited || invited->Deleted) {
            // A row that conflicts with one already there is skipped, so naming an address twice
            // does not fail; the earlier row keeps its team and slot.
            store.Db().Execute(
                "INSERT INTO game_email_invites (game, email, team, slot) VALUES (?, ?, ?, ?) "
                "ON CONFLICT DO NOTHING",
                {Id(game.Game.ID), invite.InviteString, Id(invite.Team),
                 invite.Slot ? SqlValue(Id(*invite.Slot)) : SqlValue(nullptr)});
            return;
        }
    }
    // A host who invites their own account, for instance by its address, already has a seat. Going
    // on would make SeatAccount throw PlayerAlreadyInvited.
    if (invited->ID() == game.Creator) {
        return;
    }
    // Whoever has blocked the host is not told of the host's games.
    Require(!store.Db().Integer("SELECT 1 FROM blocked_players WHERE account = ? AND blocked = ?",
                                {Id(invited->ID()), Id(game.Creator)}),
            ErrorTypes::InvalidPlayer);
    SeatAccount(game, *invited, invite.Team, invite.Slot, false).State = GamePlayerState::Invited;
}

void Seat(GameStore& store, HostedGame& game, const PlayerInvite& invite) {
    // The special strings must be told apart before Invite is called, because it takes any text
    // that is not a number for an address and would store it as a waiting invitation.
    if (invite.InviteString == PlayerInvite::AIPlayer) {
        SeatAI(game, invite);
    } else if (invite.InviteString == PlayerInvite::OpenSeat) {
        AddOpenSeat(game, invite);
    } else if (invite.InviteString == PlayerInvite::LocalNonSignedInPlayer) {
        // The host's own seat, which the host already holds; never an address to wait for.
    } else {
        Invite(store, game, invite);
    }
}

bool HasEmailInvites(Transaction& db, GameIDType game) {
    return db.Integer("SELECT 1 FROM game_email_invites WHERE game = ? LIMIT 1", {Id(game)}).has_value();
}

/// A host's list from a device that names a waiting address by its seat's number means that address.
std::vector<PlayerInvite> WithAddressesForTheirSeats(Transaction& db, GameIDType game,
                                                     std::span<const PlayerInvite> invites) {
    std::vector<PlayerInvite> named(invites.begin(), invites.end());
    // Seat numbers are worked out from the rows as they stand now, so this lookup is right only
    // while the game's address rows are still those that the device was shown.
    const std::vector<WaitingAddress> waiting = WaitingAddresses(db, game);
    for (PlayerInvite& invite : named) {
        const std::optional<int> number = SharedUtility::TryParseInt(invite.InviteString);
        // Text that is no number matches no seat, and neither does the number of a real account
        // that is not among the waiting seats; both pass through unchanged.
        const auto seat = std::ranges::find_if(
            waiting, [&](const WaitingAddress& address) { return number && address.Seat.GetValue() == *number; });
        if (seat != waiting.end()) {
            invite.InviteString = seat->Email;
        }
    }
    return named;
}

}  // namespace

// Sets the seat's colour in one of three ways: the colour asked for, the account's default if it
// stands apart well enough, or a random one of those that do. It throws ColorInUse when the wish
// is taken or no colour is left.
void ChooseColor(HostedGame& game, GamePlayer& seat, std::optional<GameColor> wanted,
                 std::optional<GameColor> accountDefault) {
    std::vector<GameColor> used;
    for (const GamePlayer& other : Values(game.Game.Players)) {
        // The seat itself is skipped by address, so a player may choose again without their
        // present colour counting as taken. Seats that are neither playing nor invited, such as
        // declined or removed ones, give their colour back.
        if (&other != &seat && other.Color &&
            (other.State == GamePlayerState::Playing || other.State == GamePlayerState::Invited)) {
            used.push_back(*other.Color);
        }
    }
    const auto inUse = [&](GameColor color) { return SharedUtility::Contains(used, color); };
    // An explicit wish has to be one of the game's colours and not taken, but it is not measured
    // for likeness: a player may ask for a shade close to another's.
    if (wanted) {
        Require(SharedUtility::Contains(game.Game.PotentialColors(), *wanted), ErrorTypes::ArgumentError);
        Require(!inUse(*wanted), ErrorTypes::ColorInUse);
        seat.Color = wanted;
        return;
    }
    std::vector<GameColor> free = SharedUtility::Where(game.Game.PotentialColors(), std::not_fn(inUse));
    // Besides reporting that the colours ran out, this keeps the list non-empty for the maximum
    // taken below.
    Require(!free.empty(), ErrorTypes::ColorInUse);
    // A colour that the player did not ask for keeps apart from those on the map already, as far as nearly the best
    // choice does, so that no two players look alike there (two greens, dark and light blue) and the colours left for
    // later players stay apart too. With so many players that every colour is near one taken, the best is given.
    // The account's own colour is given when it is such a choice, and stays as it is for the next game either way.
    constexpr double kNearlyTheBest = 0.8;
    // How far each free colour stands from the nearest one taken is worked out once: it is costly, and a seat is
    // given in its write, on the store's one writer.
    std::vector<double> apart;
    apart.reserve(free.size());
    for (const GameColor color : free) {
        // The distance at an index belongs to the colour at the same index in the free list, which
        // standsApart relies on; neither list may be reordered or filtered on its own.
        apart.push_back(NearestDifference(color, used));
    }
    const double best = std::ranges::max(apart);
    // Suppose kColorsLookAlike were 20. With a best distance of 50 the bar is 40, which is 0.8 of
    // the best; with 22 it is 20, as 17.6 would let lookalikes in; with 10 it is 10, so only the
    // best passes. Capping the bar at the best means that at least one colour meets it, which the
    // random pick needs.
    const double enough = std::min(best, std::max(kColorsLookAlike, kNearlyTheBest * best));
    const auto standsApart = [&](GameColor color) {
        const auto at = std::ranges::find(free, color);
        return at != free.end() && apart[static_cast<std::size_t>(at - free.begin())] >= enough;
    };
    if (accountDefault && SharedUtility::Contains(free, *accountDefault) && standsApart(*accountDefault)) {
        seat.Color = accountDefault;
        return;
    }
    seat.Color = RandomUtility::RandomWhere(free, standsApart);
}

/// Every mod that the game names is kept here, and the creator may use it: an approved mod anyone, one in
/// development only its author.
Dictionary<ModIDType, std::shared_ptr<const Mod>> UsableMods(Transaction& db, const GameSettingsBase& settings,
                                                             PlayerIDType creator) {
    Dictionary<ModIDType, std::shared_ptr<const Mod>> usable;
    for (const ModIDType modID : Keys(settings.Mods)) {
        auto mod = std::make_shared<const Mod>(Mods(db).Get(modID));
        // The first mod that the creator may not use ends the whole check with an exception, so a
        // returned dictionary covers each mod named in the settings.
        Require(IsApproved(mod->Approved) || mod->CreatedBy == creator, ErrorTypes::CannotUseDevelopmentModIfNotOwner);
        usable.emplace(modID, std::move(mod));
    }
    return usable;
}

namespace {

/// Whether the settings are still those of the built-in template that they name. What needs no right (the name,
/// the message, boot times and coins) may differ: a player sets those on any template.
bool StillTheBuiltInTemplate(const GameStartSettings& settings) {
    // Settings without a template, or with an id that is no built-in one, give a null pointer here
    // and are judged as ordinary custom settings.
    const LazyLoadGameTemplate* builtIn =
        settings.TemplateIDUsed ? BuiltInTemplate::TryGetBuiltInTemplate(*settings.TemplateIDUsed) : nullptr;
    if (!builtIn) {
        return false;
    }
    // The sent settings are laid over a clone, so the shared built-in template stays untouched and
    // both sides of the comparison have the same type.
    GameTemplate asSent = builtIn->Template().Clone();
    asSent.InitFrom(settings);
    return TemplatesAreIdentical(builtIn->Template(), asSent,
                                 {.NameAndPersonalMessage = true, .BootTimeSettings = true, .CoinSettings = true});
}

void ValidateSettings(GameStartSettings& settings, const Account& chooser, const CheckedSettings& checked,
                      bool checkedBefore) {
    // Rights are judged for the chooser, who need not be the game's creator. Settings checked
    // before skip only the permission checks; the rest of the validation still runs. The map is
    // passed as a bare pointer, so the checked settings must outlive this call.
    ServerGameValidate::ValidateGameOrTournamentSettings(settings,
                                                         {.IsMultiPlayer = true,
                                                          .SkipPermissionChecks = checkedBefore,
                                                          .PlayerOpt = &chooser.Player,
                                                          .Map = checked.Map.get(),
                                                          .Mods = checked.Mods},
                                                         {.EqualsTemplateOpt = StillTheBuiltInTemplate});
}

/// The id of a new game and when it was made. A game whose mods make its settings asks for their hooks outside the
/// write, which is tried again once they ran on the game as it was made: each try makes it with the id that the first
/// drew, unless another game took that id meanwhile, and at the first try's time, so that the hooks saw the game that
/// is kept. On PostgreSQL an id drawn is never drawn again, so only a game of this write's first try could have it.
struct NewGame {
    GameIDType ID;
    DateTime At;
};
NewGame NewGameMark(Transaction& db, bool withMods) {
    // Without mods, or outside a store's write, there are no kept values to go back to, and the
    // game simply gets a new id and the present time.
    OutsideTheWrite* const outside = withMods && Store::WritingHere() ? OutsideTheWrite::Here() : nullptr;
    if (!outside) {
        return {GameRows(db).NextID(), TimeZk::Now()};
    }
    // The count is part of both names, so an id and its time are kept and found again as a pair.
    const int count = outside->Count("new game");
    const std::string id = fmt::format("game id {}", count);
    const std::string at = fmt::format("game made at {}", count);
    // An id kept by an earlier try is used again only while no game has it. Otherwise a new id is
    // drawn below, and it is kept with its time under the same names.
    if (const std::optional<std::int64_t> kept = outside->Kept(id);
        kept && !db.Integer("SELECT 1 FROM games WHERE id = ?", {*kept})) {
        const DateTime now = TimeZk::Now();
        // Only ticks are kept, so the kind of the time is taken from the present clock. The
        // present time also stands in if no time was kept.
        return {GameIDType(static_cast<int>(*kept)), DateTime(outside->Kept(at).value_or(now.Ticks()), now.Kind())};
    }
    const NewGame made{GameRows(db).NextID(), TimeZk::Now()};
    outside->Keep(id, Id(made.ID));
    outside->Keep(at, made.At.Ticks());
    return made;
}

}  // namespace

// The map and mods are fetched for the chooser and handed back with shared ownership, so that
// settings changed later by the mods' scripts can be validated against the very same ones.
CheckedSettings CheckNewGameSettings(const ServerOptions& options, Transaction& db, GameStartSettings& settings,
                                     const Account& chooser, bool checkedBefore) {
    CheckedSettings checked{.Map = MapForNewGame(options, db, settings.MapID, chooser.ID()),
                            .Mods = UsableMods(db, settings, chooser.ID())};
    ValidateSettings(settings, chooser, checked, checkedBefore);
    return checked;
}

HostedGame CreateHostedGame(GameStore& store, const Account& creator, std::span<const PlayerInvite> invites,
                            int atStartDivideIntoTeamsOf, GameStartSettings settings,
                            std::optional<int> megaGamePlayers, SettingsRights rights) {
    // The settings may have been chosen by somebody other than the creator. That person's rights
    // then decide on the map, mods and settings, while the seat and the ownership of the game stay
    // with the creator.
    const Account chooser =
        rights.ChosenBy && *rights.ChosenBy != creator.ID() ? Accounts(store.Db()).Get(*rights.ChosenBy) : creator;
    const CheckedSettings checked =
        CheckNewGameSettings(store.Core().Options, store.Db(), settings, chooser, rights.CheckedBefore);
    const std::shared_ptr<const MapDetails>& map = checked.Map;
    const bool byCode = settings.GameInviteCode.has_value();
    if (!byCode && !megaGamePlayers) {
        // Games joined by code and mega games skip this check of the list. The address validator
        // passed here does nothing, so it turns no address away.
        ServerGameValidate::ValidateInviteStrings(invites, settings, *map,
                                                  {.CreatorOpt = &creator.Player,
                                                   .AtStartDivideIntoTeamsOf = atStartDivideIntoTeamsOf,
                                                   .ValidateEmailOpt = [](const std::string&) {}});
    }

    HostedGame game;
    const NewGame made = NewGameMark(store.Db(), settings.HasMods());
    game.CreateHelper(made.ID, atStartDivideIntoTeamsOf, settings, map);
    game.Game.LastTurnTime = made.At;
    auto linked = std::make_shared<GameSettings>(game.Settings());
    linked->Created = made.At;
    linked->SinglePlayer = false;
    linked->StartedBy = creator.ID();
    linked->MegaGame = megaGamePlayers;
    game.Game.LinkSettings(linked);
    // The mods are linked before the creation hooks below are run on the game.
    store.LinkMods(game);
    // The chooser and the checked map and mods are captured by value, so the callback does not
    // depend on this function's locals. Inside it, "made" is the game the hooks run on, not the id
    // and time of the same name outside.
    RunHooksOf(game, "created", [chooser, checked, checkedBefore = rights.CheckedBefore](HostedGame& made) {
        auto handed = std::make_shared<GameSettings>(made.Settings());
        made.Game.LinkSettings(handed);
        const auto check = [&](const GameSettings& changed) {
            // ValidateSettings takes settings that it may change, so a script's trial check works
            // on a copy and leaves the script's own object alone.
            GameSettings copy = changed;
            ValidateSettings(copy, chooser, checked, checkedBefore);
        };
        if (made.InvokeModHook(ModHook::Server_Created, SettingsHookArguments{handed, check})) {
            // The scripts keep their hold on the settings they were handed; the game goes on with a copy of what
            // they made of them, which must still be a game this server hosts.
            ValidateSettings(*handed, chooser, checked, checkedBefore);
            made.Game.LinkSettings(std::make_shared<GameSettings>(*handed));
        }
    });
    // Built only after the hooks, which may have replaced the linked settings; made earlier, the
    // cached text could differ from the settings the game is played with.
    game.SetCachedSettingsString();
    game.Creator = creator.ID();
    game.Created = made.At;
    // Open games are listed for as long as they have open seats, so theirs never stop being advertised.
    game.Game.OpenSeatExpirationDate = DateTime::MaxValue;
    game.MegaGame = megaGamePlayers;

    const PlayerInvite* own = nullptr;
    for (const PlayerInvite& invite : invites) {
        // The host's seat is named by the host's number, or, in the seats of a template, as whoever plays here.
        if (SharedUtility::TryParseInt(invite.InviteString) == creator.ID().GetValue() ||
            (!own && invite.InviteString == PlayerInvite::LocalNonSignedInPlayer)) {
            own = &invite;
        }
    }
    // A host who is not in the list still gets a seat, without a team or slot.
    GamePlayer& host = SeatAccount(game, creator, own ? own->Team : NoTeam, own ? own->Slot : std::nullopt, false);
    host.State = GamePlayerState::Playing;
    ChooseColor(game, host, std::nullopt, creator.Player.DefaultColor);
    // The game's row comes first, for the invitations by code or address to point to.
    store.Save(game);

    if (byCode) {
        // The condition on an empty game column makes the check and the claim one statement, so a
        // code serves one game only. It must also belong to the creator.
        const int taken =
            store.Db().Execute("UPDATE game_invite_codes SET game = ? WHERE code = ? AND account = ? AND game IS NULL",
                               {Id(game.Game.ID), *settings.GameInviteCode, Id(creator.ID())});
        // No row changed means that the code was either spent or never this creator's. The second
        // query tells the two apart: a row found means spent, none means unknown.
        if (taken == 0) {
            Require(!store.Db().Integer("SELECT 1 FROM game_invite_codes WHERE code = ? AND account = ?",
                                        {*settings.GameInviteCode, Id(creator.ID())}),
                    ErrorTypes::GameInviteCodeUsedAlready);
            throw ServerException(ErrorTypes::GameInviteCodeKeyNotFound);
        }
    }

    for (const PlayerInvite& invite : invites) {
        // Compared by address, not by content, so just the one entry used for the host is passed
        // over.
        if (&invite != own) {
            Seat(store, game, invite);
        }
    }
    // The host fills one of the places, so counting starts at 1: a mega game for 40 gets 39 open
    // seats. Without a number of players the loop ends before the value is read.
    for (int seat = 1; megaGamePlayers && seat < *megaGamePlayers; ++seat) {
        AddOpenSeat(game, PlayerInvite{.InviteString = PlayerInvite::OpenSeat});
    }
    // A game joined by code is not started here, even when no seat is open or waiting;
    // ChangeInvites keeps to the same rule.
    if (!byCode) {
        StartIfFull(store.Db(), game);
    }
    return game;
}

HostedGame CreateAutoGame(GameStore& store, const std::string& autoGameID, GameStartSettings settings, int seats,
                          int atStartDivideIntoTeamsOf) {
    const std::shared_ptr<const MapDetails> map =
        MapForNewGame(store.Core().Options, store.Db(), settings.MapID, std::nullopt);
    // No player is given, since nobody creates this game, and so there is no account whose rights
    // could allow anything.
    ServerGameValidate::ValidateGameOrTournamentSettings(settings, {.IsMultiPlayer = true, .Map = map.get()});
    // With mods refused, this path needs neither the linking of mods nor the creation hooks that
    // CreateHostedGame runs.
    Require(settings.Mods.empty(), ErrorTypes::ModsLocked);

    HostedGame game;
    game.CreateHelper(GameRows(store.Db()).NextID(), atStartDivideIntoTeamsOf, settings, map);
    auto linked = std::make_shared<GameSettings>(game.Settings());
    linked->SinglePlayer = false;
    linked->AutoGameID = autoGameID;
    game.Game.LinkSettings(linked);
    game.SetCachedSettingsString();
    game.Creator = kNoCreator;
    game.Created = TimeZk::Now();
    game.Game.OpenSeatExpirationDate = DateTime::MaxValue;
    // Nobody is seated as host, so unlike in a mega game all places are open: 4 seats give 4 open
    // seats.
    for (int seat = 0; seat < seats; ++seat) {
        AddOpenSeat(game, PlayerInvite{.InviteString = PlayerInvite::OpenSeat});
    }
    store.Save(game);
    return game;
}

// Works only while the game waits for players. It first settles who leaves, then drops AIs, open
// seats and address rows, and finally seats the new list, keeping the seats of people already
// there.
void ChangeInvites(GameStore& store, HostedGame& game, std::span<const PlayerInvite> asSent) {
    Require(game.Game.State == GameState::WaitingForPlayers, ErrorTypes::InvalidGameState);
    // This must come before the address rows are deleted below, because the numbers of waiting
    // seats can be turned back into addresses only from those rows.
    const std::vector<PlayerInvite> invites = WithAddressesForTheirSeats(store.Db(), game.Game.ID, asSent);
    ServerGameValidate::ValidateInviteStrings(invites, game.Settings(), game.Map(),
                                              {.AtStartDivideIntoTeamsOf = game.Settings().AtStartDivideIntoTeamsOf,
                                               .ValidateEmailOpt = [](const std::string&) {}});

    // The creator counts as named from the start, so a list that leaves the host out does not take
    // the host's seat away.
    HashSet<PlayerIDType> named{game.Creator};
    for (const PlayerInvite& invite : invites) {
        if (const std::optional<int> number = SharedUtility::TryParseInt(invite.InviteString)) {
            named.insert(PlayerIDType(*number));
        } else if (PlayerInvite::IsEmailAddress(invite.InviteString) &&
                   !PlayerInvite::IsSpecialInviteString(invite.InviteString)) {
            if (const std::optional<Account> account = Accounts(store.Db()).FindByEmail(invite.InviteString)) {
                named.insert(account->ID());
            }
        }
    }
    for (GamePlayer& seat : Values(game.Game.Players)) {
        // For somebody not on the new list the state decides: an open invitation is withdrawn, a
        // declined or removed seat stays as it is, and a player who already accepted makes the
        // whole change fail.
        if (seat.IsAI() || named.contains(seat.ID()) || seat.State != GamePlayerState::Invited) {
            Require(seat.IsAI() || named.contains(seat.ID()) || seat.State != GamePlayerState::Playing,
                    ErrorTypes::CannotRemovePlayerThatAlreadyAccepted);
            continue;
        }
        seat.State = GamePlayerState::RemovedByHost;
    }
    // AI seats, open seats and invitations by address are as the new list has them.
    for (const PlayerIDType ai : SharedUtility::ToVector(Keys(game.Game.Players))) {
        if (game.Game.Players.at(ai).IsAI()) {
            game.Game.Players.erase(ai);
        }
    }
    game.Game.OpenSeats.clear();
    store.Db().Execute("DELETE FROM game_email_invites WHERE game = ?", {Id(game.Game.ID)});
    for (const PlayerInvite& invite : invites) {
        const std::optional<int> number = SharedUtility::TryParseInt(invite.InviteString);
        if (number && game.Game.Players.contains(PlayerIDType(*number))) {
            GamePlayer& seat = game.Game.Players.at(PlayerIDType(*number));
            // A seat that an earlier list removed can be invited again, but somebody who declined
            // cannot be brought back by the host. A seat already playing or invited keeps its
            // state and takes only the new team and slot.
            if (seat.State == GamePlayerState::RemovedByHost || seat.State == GamePlayerState::Declined) {
                Require(seat.State != GamePlayerState::Declined, ErrorTypes::CannotAddDeclinedPlayerBack);
                seat.State = GamePlayerState::Invited;
            }
            seat.Team = invite.Team;
            seat.Slot = invite.Slot;
            continue;
        }
        // The creator's number gets this far only when the creator holds no seat; it is then
        // skipped rather than invited.
        if (!number || PlayerIDType(*number) != game.Creator) {
            Seat(store, game, invite);
        }
    }
    game.Game.AdoptPlayers();
    if (!game.Settings().GameInviteCode) {
        StartIfFull(store.Db(), game);
    }
}

// Answers from the cheapest test to the dearest: a game without a code has nothing to hide, a
// reader without an account learns nothing, and the database is asked only about readers without a
// current seat.
bool MayKnowInviteCode(Transaction& db, const HostedGame& game, std::optional<PlayerIDType> reader) {
    if (!game.Settings().GameInviteCode) {
        return true;
    }
    if (!reader) {
        return false;
    }
    if (const GamePlayer* seat = game.FindSeat(*reader);
        seat && (seat->State == GamePlayerState::Playing || seat->State == GamePlayerState::Invited)) {
        return true;
    }
    return db
        .Integer(
            "SELECT 1 FROM game_invite_code_holders h JOIN game_invite_codes c ON c.code = h.code "
            "WHERE c.game = ? AND h.account = ?",
            {Id(game.Game.ID), Id(*reader)})
        .has_value();
}

void NoteInviteCodeHolder(Transaction& db, const std::string& code, PlayerIDType player) {
    // Looking first makes the call repeatable: noting the same player for the same code again
    // leaves the one row.
    if (!db.Integer("SELECT 1 FROM game_invite_code_holders WHERE code = ? AND account = ?", {code, Id(player)})) {
        db.Execute("INSERT INTO game_invite_code_holders (code, account) VALUES (?, ?)", {code, Id(player)});
    }
}

void StartIfFull(Transaction& db, HostedGame& game) {
    const bool waiting = std::ranges::any_of(
        Values(game.Game.Players), [](const GamePlayer& seat) { return seat.State == GamePlayerState::Invited; });
    // Each condition stands for somebody who may still come: an unanswered invitation, an open
    // seat or a waiting address. A host alone never starts, as two playing seats are needed. The
    // query for addresses comes last, so it runs only when all else is ready.
    if (game.Game.State == GameState::WaitingForPlayers && !waiting && game.Game.OpenSeats.empty() &&
        game.Game.PlayingPlayers().size() >= 2 && !HasEmailInvites(db, game.Game.ID)) {
        game.Start();
    }
}

std::vector<WaitingAddress> WaitingAddresses(Transaction& db, GameIDType game) {
    std::vector<WaitingAddress> waiting;
    // The order by address is what gives the seats their numbers, so it must stay the same
    // wherever these numbers are shown or read back.
    Rows rows = db.Query("SELECT email, team, slot, last_mailed FROM game_email_invites WHERE game = ? ORDER BY email",
                         {Id(game)});
    while (rows.executeStep()) {
        // The first address gets UpperBound and the second UpperBound - 1. No number is stored: a
        // new address that sorts before both takes UpperBound and moves each of them down by one.
        waiting.push_back(
            {.Seat = PlayerIDType(InvitedAddress::UpperBound - static_cast<int>(waiting.size())),
             .Email = rows.getColumn(0).getString(),
             .Team = TeamIDType(rows.getColumn(1).getInt()),
             .Slot = rows.getColumn(2).isNull() ? std::nullopt : std::optional(SlotType(rows.getColumn(2).getInt())),
             .LastMailed = rows.getColumn(3).isNull() ? DateTime::MinValue
                                                      : DateTime(rows.getColumn(3).getInt64(), DateTimeKind::Local)});
    }
    return waiting;
}

void MailEmailInvite(Caller& who, const HostedGame& game, const std::string& email) {
    Mailer& mail = *who.Request.Server.Mail;
    // Leaving before the update below means that an address is not marked as mailed when the
    // server sends no mail.
    if (!mail.Sends()) {
        return;
    }
    const Account host = Accounts(who.Db).Get(game.Creator);
    const std::string hostName = host.Player.DisplayName(std::nullopt);
    const GameSettings& settings = game.Settings();
    std::string body = fmt::format("Hello,\n\n{} invited you to play the game \"{}\" in Quorvel.\n\n", hostName,
                                   std::string(settings.Name));
    if (!settings.PersonalMessage.empty()) {
        body += fmt::format("{} wrote:\n\n{}\n\n", hostName, std::string(settings.PersonalMessage));
    }
    body += fmt::format(
        "To play, sign up at {} with this address, {}: the game then waits for you among your games, where you join "
        "or decline it.\n\nIf you do not know {}, you can ignore this e-mail.\n",
        who.Request.Server.Options.Mail.Site, email, hostName);
    MailMessage message{
        .To = email, .Subject = fmt::format("{} invited you to a game of Quorvel", hostName), .Body = std::move(body)};
    // The time is written in the caller's transaction, so it is kept only if the change itself is.
    who.Db.Execute("UPDATE game_email_invites SET last_mailed = ? WHERE game = ? AND email = ?",
                   {TimeZk::Now().Ticks(), Id(game.Game.ID), email});
    // Sent only after the commit, so a write that is undone mails nobody. The message is moved out
    // when the callback runs, so it can run only once; the mailer is held by reference and must
    // still exist by then.
    who.Request.AfterCommit.push_back(
        [&mail, message = std::move(message)]() mutable { mail.Send(std::move(message)); });
}

// The earlier list has to be read before the invitations are changed; passing the present one
// would mail nobody.
void MailNewEmailInvites(Caller& who, const HostedGame& game, const std::vector<WaitingAddress>& before) {
    for (const WaitingAddress& address : WaitingAddresses(who.Db, game.Game.ID)) {
        // Addresses are compared rather than seat numbers, since one added address can shift the
        // numbers of the others.
        const bool known = std::ranges::any_of(
            before, [&](const WaitingAddress& old) { return EqualsIgnoreCase(old.Email, address.Email); });
        if (!known) {
            MailEmailInvite(who, game, address.Email);
        }
    }
}

AddressesShown AddressesShownTo(const HostedGame& game, std::optional<PlayerIDType> reader) {
    const GamePlayer* seat = reader ? game.FindSeat(*reader) : nullptr;
    // Waiting addresses are shown only in the lobby, and only to those playing or invited. The
    // host sees who they are; the others learn just that such seats exist.
    if (game.Game.State != GameState::WaitingForPlayers || !seat ||
        (seat->State != GamePlayerState::Playing && seat->State != GamePlayerState::Invited)) {
        return AddressesShown::None;
    }
    // A seat was found, so the reader is known to be set here.
    return *reader == game.Creator ? AddressesShown::SeatsAndAddresses : AddressesShown::Seats;
}

void ShowWaitingAddresses(Transaction& db, const HostedGame& game, std::optional<PlayerIDType> reader, GameZk* details,
                          std::vector<GamePlayerPlayer>* references) {
    const AddressesShown shown = AddressesShownTo(game, reader);
    if (shown == AddressesShown::None || (!details && !references)) {
        return;
    }
    for (const WaitingAddress& address : WaitingAddresses(db, game.Game.ID)) {
        // The time of the last mail travels as the last nudge. Readers other than the host get an
        // empty name, so the address itself never leaves the server for them.
        const GamePlayerPlayer profile{
            .PlayerID = address.Seat,
            .LastNudge = address.LastMailed,
            .DisplayName = shown == AddressesShown::SeatsAndAddresses ? address.Email : std::string(),
            .OnVacationUntil = DateTime::MinValue};
        if (references) {
            references->push_back(profile);
        }
        if (details) {
            // The seat is added to the details being sent, not to the hosted game, where the
            // address stays a row without a player. Its number is the one that
            // WithAddressesForTheirSeats later turns back into the address.
            GamePlayer seat = GamePlayer::Create(0, address.Seat, *details, address.Team, false, false, address.Slot);
            seat.State = GamePlayerState::Invited;
            seat.Player = profile;
            details->AddPlayer(std::move(seat));
        }
    }
}

void ClaimEmailInvites(GameStore& store, const Account& account, Call& call) {
    if (!account.Email) {
        return;
    }
    struct Pending {
        GameIDType Game;
        TeamIDType Team;
        std::optional<SlotType> Slot;
    };
    // All rows are read into memory and the query is closed at the end of the block, because the
    // loop after it deletes from the same table.
    std::vector<Pending> pending;
    {
        Rows rows =
            store.Db().Query("SELECT game, team, slot FROM game_email_invites WHERE email = ?", {*account.Email});
        while (rows.executeStep()) {
            pending.push_back(
                {GameIDType(rows.getColumn(0).getInt()), TeamIDType(rows.getColumn(1).getInt()),
                 rows.getColumn(2).isNull() ? std::nullopt : std::optional(SlotType(rows.getColumn(2).getInt()))});
        }
    }
    for (const Pending& invite : pending) {
        // The row goes in either case: if the game has started or the account already has a seat,
        // the invitation simply lapses.
        store.Db().Execute("DELETE FROM game_email_invites WHERE game = ? AND email = ?",
                           {Id(invite.Game), *account.Email});
        HostedGame game = store.Load(invite.Game);
        if (game.Game.State == GameState::WaitingForPlayers && !game.Game.Players.contains(account.ID())) {
            // The new player is only invited and still has to accept, so the game cannot become
            // ready to start through this and StartIfFull is not called.
            SeatAccount(game, account, invite.Team, invite.Slot, false).State = GamePlayerState::Invited;
            store.Save(game);
            // The address was invited before it had an account: the game's maker brought this player.
            NoteBroughtBy(store.Db(), account.ID(), game.Creator);
            TellGameChanged(call, game.Game.ID, false, true);
            // The others' lists are refreshed after the commit, when this game object is gone, so
            // its id and the people in it are copied into the callback. The account itself is left
            // out of them.
            std::vector<PlayerIDType> others = PeopleIn(game);
            std::erase(others, account.ID());
            call.AfterCommit.push_back(
                [&core = call.Server, id = game.Game.ID, others] { PushToTheirLists(core, id, others); });
        }
    }
}

}  // namespace quorvel::server

#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "server/games/game_access.hpp"
#include "shared/model/settings/player_invite.hpp"

namespace quorvel {
class Mod;
struct MapDetails;
}  // namespace quorvel

// How a game fills its seats before it starts.

namespace quorvel::server {

struct ServerOptions;

/// Whose rights the settings of a new game must keep within. Their values are checked whoever chose them.
struct SettingsRights {
    /// The player who chose the settings when that is not the host, such as the owner of a quick-match template.
    std::optional<PlayerIDType> ChosenBy;
    /// The settings were checked against whoever chose them already, as a tournament's are when it is made.
    bool CheckedBefore = false;
};

/// Checks a new game's or tournament's settings against the rules of the settings table and the chooser's rights,
/// with the error of the first rule that they break. A built-in template keeps its id, and needs no rights, only
/// while the settings are still that template's. Gives the map and the mods that the checks used.
struct CheckedSettings {
    std::shared_ptr<const MapDetails> Map;
    Dictionary<ModIDType, std::shared_ptr<const Mod>> Mods;
};
CheckedSettings CheckNewGameSettings(const ServerOptions& options, Transaction& db, GameStartSettings& settings,
                                     const Account& chooser, bool checkedBefore = false);

/// Makes a game in its lobby from the host's settings and invitations. It starts at once when nobody is left to
/// wait for.
HostedGame CreateHostedGame(GameStore& store, const Account& creator, std::span<const PlayerInvite> invites,
                            int atStartDivideIntoTeamsOf, GameStartSettings settings,
                            std::optional<int> megaGamePlayers = std::nullopt, SettingsRights rights = {});

/// The creator of the games that the server makes by itself, who has no seat and is no host.
inline constexpr PlayerIDType kNoCreator{0};

/// Makes a game of an automatic series: all its seats are open, and nobody hosts it.
HostedGame CreateAutoGame(GameStore& store, const std::string& autoGameID, GameStartSettings settings, int seats,
                          int atStartDivideIntoTeamsOf);

/// Replaces the invitations of a game in its lobby: those no longer named leave, the new ones are invited.
void ChangeInvites(GameStore& store, HostedGame& game, std::span<const PlayerInvite> invites);

/// Gives the seat a colour: the one asked for, or the account's own, or any that is free.
void ChooseColor(HostedGame& game, GamePlayer& seat, std::optional<GameColor> wanted,
                 std::optional<GameColor> accountDefault);

/// Starts the game once it waits for nobody: every invitation answered, those by address included, and every open
/// seat taken.
void StartIfFull(Transaction& db, HostedGame& game);

/// An invitation by an address that has no account yet, as its seat shows in the game's lobby and lists.
struct WaitingAddress {
    PlayerIDType Seat;
    std::string Email;
    TeamIDType Team;
    std::optional<SlotType> Slot;
    /// When the invitation was last mailed; `DateTime::MinValue` when it never was.
    DateTime LastMailed = DateTime::MinValue;
};
/// The game's invitations by address that wait for an account, in the order of their addresses. Each seat is
/// numbered in the range of `Player::IsInvitedAddress` by that order.
std::vector<WaitingAddress> WaitingAddresses(Transaction& db, GameIDType game);

/// Whether the reader is told of the invitations by address: the game's players are, while it waits for them. Only
/// its host, who typed them, reads the addresses, which are otherwise nobody's business.
enum class AddressesShown { None, Seats, SeatsAndAddresses };
AddressesShown AddressesShownTo(const HostedGame& game, std::optional<PlayerIDType> reader);

/// Adds the seats of the waiting invitations by address to a game's details as the reader is shown them, and their
/// nameless profiles (named by the address for the host) to its references; either may be left out, as a refresh
/// asks for the profiles without the game.
void ShowWaitingAddresses(Transaction& db, const HostedGame& game, std::optional<PlayerIDType> reader, GameZk* details,
                          std::vector<GamePlayerPlayer>* references);

/// Where the server sends mail, mails the address the game's invitation once the call commits, and notes when.
void MailEmailInvite(Caller& who, const HostedGame& game, const std::string& email);
/// Mails the invitations by address that the game has and `before` lacks.
void MailNewEmailInvites(Caller& who, const HostedGame& game, const std::vector<WaitingAddress>& before);

/// Whether the reader may know the game's invite code, and so join by it: its players may, and whoever was given the
/// code and looked it up. The game's number is no secret, so nobody else learns the code from the game.
bool MayKnowInviteCode(Transaction& db, const HostedGame& game, std::optional<PlayerIDType> reader);
/// Notes that the player looked the code up, which lets them take a seat in its game.
void NoteInviteCodeHolder(Transaction& db, const std::string& code, PlayerIDType player);

/// Seats the invitations by e-mail that wait for this account, in every game still in its lobby. Once the call
/// commits, the game's open screens and its other players' lists hear that the address's seat is hers.
void ClaimEmailInvites(GameStore& store, const Account& account, Call& call);

}  // namespace quorvel::server

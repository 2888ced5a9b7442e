/*
 * Builds single-player games from invites and settings, from a level template, or from the
 * position of an existing game. Every route goes through `ServerGameSP::Create`, which forces the
 * local settings, validates, lets mods change the settings, seats and colours the players, and
 * then starts the distribution. A level with its own data and a game made from another one go on
 * to amend the first standing, which is possible only after `Create` has made it and before a turn
 * is played. The signed-in player, the human's colour and the mods come from `LocalHost`.
 */
#include "shared/authority/local/local_host.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/authority/setup/server_game_validate.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/make_sp_from_mp.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/model/templates/card_modifications.hpp"
#include "shared/protocol/players/player.hpp"

namespace quorvel {
namespace {

using namespace SharedUtility;
using Invites = std::span<const PlayerInvite>;

bool IsAISeat(const PlayerInvite& invite) {
    return invite.InviteString == PlayerInvite::AIPlayer;
}

/// Nobody is waiting for the player, and no seat changes hands.
void ForceLocalSettings(GameStartSettings& settings) {
    settings.RealTimeGame = false;
    settings.DirectBootTime = TimeSpan::FromHours(4);
    // The largest time span there is, so no wait grows long enough to reach it.
    settings.AutoBootTime = TimeSpan::MaxValue;
    // `Create` clears this again after the mods have run, because `ServerGameSP::ConvertHumanToAI`
    // does nothing but throw.
    settings.SurrenderedPlayersTurnIntoAIs = false;
    settings.AIsSurrenderWhenOneHumanRemains = false;
}

// Looking up the mods is part of the check: `ModsOf` throws when the settings name a mod that the
// device lacks, so `Create` stops before it has built a server.
void ValidateSettings(GameStartSettings& settings, const MapDetails& map, const Player& creator,
                      const LocalGameOptions& options) {
    ServerGameValidate::ValidateGameOrTournamentSettings(settings,
                                                         {.SkipPermissionChecks = options.SkipPermissionChecks,
                                                          .PlayerOpt = &creator,
                                                          .Map = &map,
                                                          .Mods = LocalHost::Current().ModsOf(settings)});
}

void ValidateInvites(Invites invites, const GameStartSettings& settings, const MapDetails& map, const Player& creator,
                     const LocalGameOptions& options) {
    ServerGameValidate::ValidateInviteStrings(invites, settings, map,
                                              {.SinglePlayer = true,
                                               .CreatorOpt = &creator,
                                               .AtStartDivideIntoTeamsOf = options.AtStartDivideIntoTeamsOf,
                                               .IsTutorial = settings.TemplateIDUsed == BuiltInTemplate::Tutorial,
                                               .SkipPermissionChecks = options.SkipPermissionChecks});
    // Only the upper limit is tested here: a game of nothing but AIs passes. Two invites that are
    // not for AIs fail unless `AllowMultipleHumans` is set.
    if (!options.AllowMultipleHumans && CountWhere(invites, std::not_fn(IsAISeat)) > 1) {
        throw std::invalid_argument("Cannot have more than one human player, inviteStrings=" +
                                    JoinToStrings(invites, "  --  "));
    }
}

/// An invite may name its id. Otherwise the first human is the signed-in player, and the rest get the lowest ids
/// that neither of those can claim.
std::vector<PlayerIDType> PlayerIDsFor(Invites invites, const Player* signedIn) {
    // All the ids to skip are gathered before the first one is generated, so a later invite that
    // names its id does not find it taken. An invite without a number adds 0, which is harmless
    // because generated ids start at 1.
    HashSet<int> claimed{signedIn ? signedIn->ID.GetValue() : 0};
    for (const PlayerInvite& invite : invites) {
        claimed.insert(ParseOrZero(invite.InviteString));
    }

    int lastGenerated = 0;
    // With player 5 signed in, the invites human, AI, "2", AI get 5, 1, 2 and 3: the claimed ids
    // are 0, 2 and 5, so the second AI steps over 2. The invites must be taken in order, since
    // `lastGenerated` and `signedIn` change along the way.
    return Select(invites, [&](const PlayerInvite& invite) {
        if (const std::optional<int> named = TryParseInt(invite.InviteString)) {
            if (*named < 1) {
                throw UserConsumeableException("player IDs must be positive integers");
            }
            return PlayerIDType(*named);
        }
        if (signedIn && !IsAISeat(invite)) {
            // Clearing the local pointer gives the account's id away only once, so a second human
            // without an id falls through to a generated one.
            return std::exchange(signedIn, nullptr)->ID;
        }
        do {
            ++lastGenerated;
        } while (claimed.contains(lastGenerated));
        return PlayerIDType(lastGenerated);
    });
}

// A human is called "You" only while nobody is signed in; otherwise the account's name, level and
// vacation replace the defaults. An AI keeps the defaults, with its id in the name, as in "AI 3".
GamePlayerPlayer MakeClientGPP(PlayerIDType playerID, bool isAI, const Player* signedIn) {
    GamePlayerPlayer profile{.PlayerID = playerID,
                             .LastNudge = DateTime::MaxValue,
                             .DisplayName = isAI ? fmt::format("AI {}", playerID) : "You",
                             .OnVacationUntil = DateTime::MinValue};
    if (signedIn && !isAI) {
        profile.DisplayName = signedIn->DisplayName(signedIn->ID);
        profile.Level = signedIn->Level;
        profile.OnVacationUntil = signedIn->OnVacationUntil;
    }
    return profile;
}

void SeatPlayers(ServerGameSP& server, Invites invites) {
    const LocalHost& host = LocalHost::Current();
    const Player* signedIn = host.SignedInPlayer();
    // `SignedInEmail` has no default, and calling an empty function throws, so it is asked only
    // when somebody is signed in.
    const std::string humanEmail = signedIn ? host.SignedInEmail() : PlayerInvite::LocalNonSignedInPlayer;
    const std::vector<PlayerIDType> playerIDs = PlayerIDsFor(invites, signedIn);

    for (std::size_t i = 0; i < invites.size(); ++i) {
        const PlayerIDType playerID = playerIDs[i];
        const bool isAI = IsAISeat(invites[i]);
        // `PlayerIDsFor` does not stop two invites from naming the same id, so the second one is
        // refused here.
        if (server.Game.Players.contains(playerID)) {
            throw std::runtime_error(fmt::format("Game already has a player with ID {}", playerID));
        }
        GamePlayer& seat = server.Game.AddPlayer(GamePlayer::Create(ServerGameSP::GamePlayerID, playerID, server.Game,
                                                                    invites[i].Team, false, isAI, invites[i].Slot));
        seat.Player = MakeClientGPP(playerID, isAI, signedIn);
        // Seats are in play before the territories are dealt: no local player has an invitation to
        // accept.
        seat.State = GamePlayerState::Playing;
        server.ClientPlayers[playerID] = {isAI ? fmt::format("AI_{}@quorvel.invalid", playerID) : humanEmail, isAI};
    }
}

/// Greys, near-whites and near-blacks look like the neutral territories or the sea beside them on the map: far from
/// every hue, or too dark to show one.
bool ReadsAsNeutral(GameColor color) {
    // (200, 130, 130) has a saturation of 70 / 200 = 0.35 and counts as neutral, while (200, 100,
    // 100) has 0.5 and does not. (50, 0, 0) is fully saturated, but its strongest channel is below
    // 64, so it counts too.
    const int most = std::max({color.R(), color.G(), color.B()});
    const int least = std::min({color.R(), color.G(), color.B()});
    // Black would divide by zero, so it is given 0 outright.
    const double saturation = most == 0 ? 0 : static_cast<double>(most - least) / most;
    return saturation < 0.4 || most < 64;
}

/// An AI never takes the human's colour while there is another to be had, nor one that reads as neutral.
GameColor DetermineClientColor(const GamePlayer& player, const GameZk& game, const SinglePlayerLevelData* levelOpt) {
    const GameColor humanColor = LocalHost::Current().DefaultColor();
    if (!player.IsAI()) {
        return humanColor;
    }
    // The level's colour is a wish, looked up by slot. It is passed over when it is the human's or
    // when another seat already wears it, and a random one is drawn instead. Unlike the random
    // ones, it is not tested for reading as neutral.
    if (const std::uint16_t* index =
            levelOpt && player.Slot ? GetValueOrNull(levelOpt->SetColors, *player.Slot) : nullptr) {
        const GameColor wanted = GameColor::FromIndex(*index);
        if (wanted != humanColor && !Contains(Select(Values(game.Players), &GamePlayer::Color), wanted)) {
            return wanted;
        }
    }
    std::vector<GameColor> available = game.ColorsAvailable();
    // The human may not have been coloured yet, so this colour is struck out here rather than left
    // to the seats already coloured.
    std::erase(available, humanColor);
    std::vector<GameColor> distinct = Where(available, [](GameColor color) { return !ReadsAsNeutral(color); });
    // Colours that read as neutral are drawn only when no other is left, and the human's own is
    // shared only when nothing is left at all.
    const std::vector<GameColor>& pool = distinct.empty() ? available : distinct;
    return pool.empty() ? humanColor : RandomUtility::Random(pool);
}

void InitClientGame(ServerGameSP& server, Invites invites, const SinglePlayerLevelData* levelOpt) {
    SeatPlayers(server, invites);
    // Coloured one at a time, so that each choice sees the colours given before it.
    for (GamePlayer& player : Values(server.Game.Players)) {
        player.Color = DetermineClientColor(player, server.Game, levelOpt);
    }
    if (server.Settings().AtStartDivideIntoTeamsOf > 0) {
        server.DetermineRandomTeams();
    }
    // Comes last, because it deals to the seats and teams as they stand. It also makes the
    // standing that `AmendFirstStanding` needs.
    server.StartTerritoryDistributionPhase();
}

// Null when nobody holds the slot; a seat without a slot never matches. The result is the game's
// own seat, so changes made through it reach the game.
GamePlayer* GetBySlot(GameZk& game, SlotType slot) {
    const auto seats = Values(game.Players);
    return FirstOrNull(seats, [&](const GamePlayer& player) { return player.Slot == slot; });
}

/// Changes the position from which a game that has not advanced yet starts.
void AmendFirstStanding(ServerGame& server, const std::function<void(GameStanding&)>& amend) {
    // A played turn was resolved from this position, so changing it afterwards would make the two
    // disagree.
    Assert::Fatal(server.Game.NumberOfLogicalTurns() == 0, "Game already advanced");
    Assert::Fatal(server.TurnZeroStanding != nullptr, "masterStanding is null");
    Assert::Fatal(server.PreviousTurnStanding == nullptr, "PreviousTurnStanding already initialized");
    // Other copies of the game may share the old standing, so a copy is changed and put in its
    // place.
    const auto standing = std::make_shared<GameStanding>(*server.TurnZeroStanding);
    amend(*standing);
    server.TurnZeroStanding = standing;
    // A latest standing means that play has begun, and it gets its own copy because turns will
    // change it. Without one the players are still picking, and what they pick from becomes the
    // amended standing too.
    if (server.LatestTurnStanding) {
        server.LatestTurnStanding = *standing;
    } else {
        server.DistributionStanding = standing;
    }
}

void ApplyLevelData(const SinglePlayerLevelData& level, ServerGameSP& server) {
    for (const auto& [slot, name] : level.SetNames) {
        // Only AIs are renamed: a human in a named slot keeps the name from `MakeClientGPP`. A
        // slot that nobody holds is skipped.
        if (GamePlayer* holder = GetBySlot(server.Game, slot); holder && holder->IsAI()) {
            holder->Player->DisplayName = name;
        }
    }
    AmendFirstStanding(server, [&](GameStanding& standing) {
        for (const auto& [slot, modification] : level.CardModifiers) {
            if (const GamePlayer* holder = GetBySlot(server.Game, slot)) {
                ApplyCardModification(modification, server.Game, holder->ID(), standing);
            }
        }
    });
    server.IntroTextOpt = level.IntroTextOpt;
    server.AIDirectivesOpt = level.AIDirectivesOpt;
}

}  // namespace

// The game comes back either waiting for picks or already in play, as its settings decide. A
// failure at any step throws, and the caller gets no game.
ServerGameSP ServerGameSP::Create(GameIDType gameID, Invites invites, GameStartSettings startSettings,
                                  std::shared_ptr<const MapDetails> map, const LocalGameOptions& options) {
    Assert::Fatal(map, "map is null");
    const Player* signedIn = LocalHost::Current().SignedInPlayer();
    // Id 0 cannot clash with a seat: named ids must be at least 1, and generated ones start there.
    const Player creator = signedIn ? *signedIn : Player::Create(PlayerIDType(0), std::nullopt, "You");
    // Comes before the validation, so that the settings checked are the ones the game will use.
    ForceLocalSettings(startSettings);
    ValidateSettings(startSettings, *map, creator, options);
    ValidateInvites(invites, startSettings, *map, creator, options);

    ServerGameSP server;
    server.GameTokenOpt = RandomUtility::GenerateToken(14, 19, true);
    server.AIType = options.AIType;
    server.CreateHelper(gameID, options.AtStartDivideIntoTeamsOf, startSettings, map);

    // The linked settings are read-only, so the two fields are set on a copy. This happens before
    // the hook, so that mods already see them.
    const auto settings = std::make_shared<GameSettings>(server.Settings());
    settings->SinglePlayer = true;
    settings->StartedBy = creator.ID;
    server.Game.LinkSettings(settings);
    // A local game cannot hand a human's seat to the AI, whatever the mod set.
    const auto check = [&](const GameSettings& made) {
        // Validation takes the settings by mutable reference; the copy keeps a check from touching
        // what the scripts hold.
        GameSettings local = made;
        local.SurrenderedPlayersTurnIntoAIs = false;
        ValidateSettings(local, *map, creator, options);
    };
    if (server.InvokeModHook(ModHook::Server_Created, SettingsHookArguments{settings, check})) {
        // The scripts keep their hold on these settings. The game goes on with a copy.
        settings->SurrenderedPlayersTurnIntoAIs = false;
        // A script may change the settings after its last check, or never ask for one, so the
        // final values are validated once more.
        ValidateSettings(*settings, *map, creator, options);
        server.Game.LinkSettings(std::make_shared<GameSettings>(*settings));
        server.SetCachedSettingsString();
    }

    // Waits for the final settings, since the teams and the deal depend on them.
    InitClientGame(server, invites, options.LevelDataOpt);
    return server;
}

// The level's data is used in two steps: its colours inside `Create`, while the seats are being
// coloured, and its names, cards, intro text and directives afterwards, when seats and standing
// exist.
ServerGameSP ServerGameSP::CreateLevel(GameIDType gameID, const GameTemplate& level,
                                       std::shared_ptr<const MapDetails> map) {
    GameStartSettings settings = GameStartSettings::CreateFromTemplate(level, false);
    settings.Name = level.TemplateName;
    LocalGameOptions options{.AtStartDivideIntoTeamsOf = level.AtStartDivideIntoTeamsOf, .SkipPermissionChecks = true};
    if (level.SinglePlayerLevelData) {
        // Points into `level`, which outlives the call to `Create` that reads it.
        options.LevelDataOpt = &*level.SinglePlayerLevelData;
        options.AIType = level.SinglePlayerLevelData->AIType;
    }

    ServerGameSP server = Create(gameID, level.InvitedPlayers, std::move(settings), std::move(map), options);
    if (level.SinglePlayerLevelData) {
        ApplyLevelData(*level.SinglePlayerLevelData, server);
    }
    server.RecordedWin = false;
    return server;
}

ServerGameSP ServerGameSP::CreateCustomGame(GameIDType gameID, GameStartSettings settings, Invites players,
                                            int atStartDivideIntoTeamsOf, std::shared_ptr<const MapDetails> map,
                                            bool skipPermissionChecks) {
    ServerGameSP server =
        Create(gameID, players, std::move(settings), std::move(map),
               {.AtStartDivideIntoTeamsOf = atStartDivideIntoTeamsOf, .SkipPermissionChecks = skipPermissionChecks});
    server.IsCustomGame = true;
    return server;
}

// Starts a new game with the same id and map and no played turns, then writes the state of
// `latestStanding` into its first standing. The carrying over has to follow `Create`, because it
// works on the new game's seats.
ServerGameSP MakeSPfromMP::Go(const GameZk& game, PlayerIDType ourPlayerID, const GameStanding& latestStanding) {
    const Plan plan = MakePlan(game, ourPlayerID, latestStanding);
    ServerGameSP server =
        ServerGameSP::Create(game.ID, plan.Invites, plan.Settings, game.SharedMap(), {.SkipPermissionChecks = true});
    AmendFirstStanding(
        server, [&](GameStanding& standing) { CarryOver(game, latestStanding, plan.Slots, server.Game, standing); });
    return server;
}

}  // namespace quorvel

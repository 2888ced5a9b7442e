#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/authority/game/server_game.hpp"
#include "shared/authority/mods/mod_hooks.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/model/templates/bot.hpp"

namespace quorvel::server {

/// A multiplayer game hosted here: the turn engine's record and rules, with what only the host knows: who made it,
/// which bot plays its AI seats, and the host's own rules for booting, voting and coming back from the AI. One
/// request loads it, changes it and saves it inside one transaction, so a refusal leaves the stored game as it was.
class HostedGame final : public ServerGame {
public:
    PlayerIDType Creator;
    DateTime Created;
    Bot AIType = Bot::Prod2_0;
    /// The last number given to an AI seat. AIs are numbered below the accounts.
    int LastAIID = 0;
    /// How many turns the store already holds.
    int StoredTurns = 0;
    /// The last of them as the store holds it. A turn is never changed in place: a mod that amends it puts another
    /// in its place, which the next save writes over the stored one.
    GameTurnPtr StoredLastTurn;
    /// The mods that the settings name, as the server keeps them now: whoever loads or makes the game links them,
    /// and their hooks run in this game's turns.
    std::vector<std::shared_ptr<const Mod>> Mods;
    /// Told of each failure of a mod's hook, with the text that the players are shown, before the failure undoes the
    /// change that ran the hook; whoever links the mods files it for the mod's author.
    std::function<void(const Mod&, const std::string&)> ModFailed;
    /// The accounts booted since the game was loaded, each with the logical turn it was booted in, for the store to
    /// tell when it saves the game. Not stored.
    std::vector<std::pair<PlayerIDType, int>> NewlyBooted;

    HostedGame() = default;

    /// Everything but the played turns, which are kept one to a row, at the protocol version given.
    Bytes Serialize(std::uint16_t version) const;
    /// Links the game to `map`, which must be that of its settings. `version` is the one that wrote it.
    static HostedGame Deserialize(ByteSpan bytes, std::uint16_t version, std::shared_ptr<const MapDetails> map,
                                  std::vector<GameTurnPtr> turns);

    /// Null for someone who has no seat.
    GamePlayer* FindSeat(PlayerIDType playerID);
    const GamePlayer* FindSeat(PlayerIDType playerID) const;
    /// Throws `ServerException(NotInGame)`.
    GamePlayer& Seat(PlayerIDType playerID);
    bool IsRunning() const;
    /// The seat is waiting to be acted on by the account in it.
    bool WaitsFor(const GamePlayer& seat) const;

    /// The lobby is over: deals the territories, or starts the picking.
    void Start();
    /// Has the bot pick or order for every AI seat that has not. Play may move on a turn, and the AIs then move
    /// again; a game that only AIs still play goes on a turn at a time, at the timer's next look.
    void PlayAIs();
    /// Takes a seat away for keeping the game waiting. The seat passes to the AI where the settings say so.
    void Boot(PlayerIDType playerID, std::optional<PlayerIDType> bootedBy);
    /// Boots every seat whose time is up, all of them before the game looks whether it is over, so that players
    /// who all ran out lose together and none wins. True when there was one.
    bool BootThoseOutOfTime();
    /// When `BootThoseOutOfTime` or `PlayAIs` next has work, if ever.
    std::optional<DateTime> NextWake() const;

    void VoteToEnd(PlayerIDType playerID, bool endGame);
    void AcceptSurrender(PlayerIDType acceptor, PlayerIDType surrendering, bool accept);
    void UnCommit(PlayerIDType playerID);
    void TakeOverForAI(PlayerIDType playerID);
    /// What the mods' hooks took in this object since it was last asked: the store keeps it with each save.
    std::vector<ModFunctionPerf> TakeModPerformance();
    /// Keeps what hooks took elsewhere, on a copy of this game, to be saved with it.
    void AddModPerformance(std::vector<ModFunctionPerf> performance);

private:
    void StartHere();
    /// Takes the seat away, or passes it to the AI, without yet looking whether the game goes on. True when the
    /// seat left the game.
    bool MarkBooted(PlayerIDType playerID, std::optional<PlayerIDType> bootedBy);
    bool IsVotedToEnd() const override;
    bool IsAdmin(PlayerIDType) const override { return false; }
    void ConvertHumanToAI(PlayerIDType playerID) override;
    bool InvokeModHookInternal(ModHook hook, const ModHookArguments& arguments,
                               std::optional<ModIDType> onlyThisModOpt) override;
    void PlayerSurrenderAccepted(const GamePlayer&) override {}
    void PlayerEliminated(const GamePlayer&) override {}
    void PostTurnAdvance() override {}
    /// Takes from each seat's bank what it ran over the boot time this turn, and then banks for every seat that
    /// plays on its share of the time the turn took, at the settings' rate, up to the most that a game may start
    /// with.
    void UpdateBankedTimes() override;

    void AddTransition(const PendingStateTransition& transition);

    /// The scripts of the mods, made at the first hook. They belong to this object: a copy or a move starts
    /// without them, since a script keeps the game that it was handed. What they took goes with a move, to be saved
    /// with the game, and not with a copy, whose saves would count it again.
    struct OwnModContext {
        std::unique_ptr<IModContext> Context;
        /// Taken from the scripts of the game that this one was moved from.
        std::vector<ModFunctionPerf> Untaken;

        OwnModContext() = default;
        OwnModContext(const OwnModContext&) noexcept {}
        OwnModContext(OwnModContext&& other) noexcept : Untaken(other.Take()) { other.Context.reset(); }
        OwnModContext& operator=(OwnModContext other) noexcept {
            Context.reset();
            Untaken = other.Take();
            return *this;
        }
        std::vector<ModFunctionPerf> Take();
    };
    OwnModContext _modContext;
};

}  // namespace quorvel::server

#pragma once

#include <functional>

#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/protocol/tournaments/tournament_coin_structure.hpp"
#include "shared/protocol/tournaments/tournament_enums.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

// The steps of the wizard that creates a tournament. Each checks what its screen wrote into it, and goes on only when
// that is accepted; a refusal is shown as a popup and leaves every value as it was typed.
namespace quorvel {

class CreateVM;

class TournamentPublicOrPrivateScreenVM {
public:
    /// A public tournament is open to everyone.
    bool IsPublicTournament = true;

    explicit TournamentPublicOrPrivateScreenVM(CreateVM& root) : _create(&root) {}
    void Submit(bool isPublic, Action cont);

private:
    CreateVM* _create;
    Lifetime _lifetime;
};

/// The pace itself is the real-time flag of the settings being built.
class TournamentPaceScreenVM {
public:
    /// Until the tournament starts; the start-time step writes it.
    TimeSpan StartIn;

    explicit TournamentPaceScreenVM(CreateVM& createVM) : _create(&createVM) {}
    CreateVM& Create() const { return *_create; }

private:
    CreateVM* _create;
};

class TournamentSettingsScreenVM {
public:
    TournamentType TournType = TournamentType::SingleElimination;
    int TeamSize = 1;
    int TeamsPerGame = 2;
    /// The rounds of an elimination tournament, or the players or teams of a round robin.
    int NumRoundsOrNumTeams = 3;
    bool CanForwardInvites = false;
    int RoundRobinGamesAtOnce = 1;

    explicit TournamentSettingsScreenVM(CreateVM& createVM) : _create(&createVM) {}

    int MinRounds(TournamentType type) const;
    int IdealStartPlayerCount() const;
    void Submit(Action cont);

private:
    bool IsPublic() const;

    CreateVM* _create;
};

/// Only public tournaments have coins.
class TournamentCoinSettingsScreenVM {
public:
    static constexpr int kClientVersion = 208;

    int EntryFee = 0;
    int ExtraCoins = 0;

    /// Asks the server for the lowest entry fee first; `cont` runs once it is known.
    TournamentCoinSettingsScreenVM(CreateVM& createVM, Action cont);

    /// Enough extra coins make any entry fee acceptable, as the server also allows.
    int MinEntryFee() const;
    void Reset();
    void Submit(Action cont);
    TournamentCoinStructure CreateCoinStructure() const;

private:
    CreateVM* _create;
    int _minEntryFee = 0;
    Lifetime _lifetime;
};

}  // namespace quorvel

#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

class BinaryIO;

/// What one spin of the coin wheel won.
struct SpinWheelReturn {
    int CoinsWon = 0;
    std::optional<KelvPowerType> Power;

    void Fields(auto& io) {
        io("CoinsWon", CoinsWon);
        io("Power", Power);
    }
};

enum class CoinTransactionType {
    Purchase,
    EntryFee,
    Victory,
    VirtualGoodPurchase,
    Withdrawal,
    FreeGift,
    TournamentCreation,
    Debit,
    WheelSpin,
    GameCreation,
    Archive,
};

enum class CoinTransactionState { Wagered, Finalized, Cancelled };

/// One line of a player's coin ledger.
struct CoinTransaction {
    int ID = 0;
    PlayerIDType PlayerID;
    DateTime CreatedDate;
    DateTime FinalizedDate;
    int NumCoins = 0;
    CoinTransactionType Type{};
    CoinTransactionState State{};
    std::optional<GameIDType> GameID;
    std::optional<int> TournamentID;
    std::string Purchase;
    std::optional<int> Fee;

    std::string ToString() const;
};

/// Where the coins of a withdrawal came from and went.
struct CoinWithdraw {
    int CoinsWithdrawing = 0;
    int WonCoinsTaken = 0;
    int AcquiredCoinsTaken = 0;
    int ProcessingFeeCharged = 0;
    int WithdrawFeeCharged = 0;
    int EmptyingFeeCharged = 0;
    int Withheld = 0;
    double TaxRate = 0;

    std::string ToString() const;
};

}  // namespace quorvel

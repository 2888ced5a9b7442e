#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/coins/coin_leaderboard.hpp"
#include "shared/protocol/coins/coin_records.hpp"

// Coins are granted and spent only by the server's own rules; nobody pays money for them here. Every movement is a
// row of the ledger, and a player's balance is their sum.

namespace quorvel::server {

/// Why coins moved. The numbers are those of the coin transaction kinds that the client knows.
enum class CoinMovement : std::int32_t {
    EntryFee = 1,
    Victory = 2,
    VirtualGoodPurchase = 3,
    FreeGift = 5,
    TournamentCreation = 6,
    WheelSpin = 8
};

struct Call;
class ServerCore;
/// What a transaction does once it has committed (the same as a call's).
using AfterCommitActions = std::vector<std::function<void()>>;

class Coins {
public:
    /// For reading, and for movements that nobody is told of as they happen.
    explicit Coins(Transaction& db) : _db(db) {}
    /// Each movement is also told to the player's own socket once the transaction commits ("CoinsChanged", with
    /// the balance), so that a screen open on another device shows what they hold without asking again.
    Coins(Transaction& db, ServerCore& core, AfterCommitActions& after) : _db(db), _core(&core), _after(&after) {}
    Coins(Transaction& db, Call& call);

    int Balance(PlayerIDType player);
    void Grant(PlayerIDType player, int coins, CoinMovement why);
    /// Throws `ServerException(InsufficientCoins)` when the player cannot pay.
    void Spend(PlayerIDType player, int coins, const std::string& purchase,
               CoinMovement why = CoinMovement::VirtualGoodPurchase);

private:
    void Tell(PlayerIDType player);

    Transaction& _db;
    ServerCore* _core = nullptr;
    AfterCommitActions* _after = nullptr;
};

/// The command of the push that tells a player their new balance.
inline constexpr std::string_view kCoinsChangedCommand = "CoinsChanged";

struct ServerOptions;

/// What the server's settings give a new account to start with.
void GrantStartingCoins(Transaction& db, const ServerOptions& options, PlayerIDType player);

/// A spin of the wheel: a prize whose chance is the share of the wheel that shows it.
SpinWheelReturn SpinPrize();

}  // namespace quorvel::server

#include "shared/protocol/coins/coin_records.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/log_text.hpp"

namespace quorvel {

std::string CoinTransaction::ToString() const {
    return fmt::format(
        "{} pid={} created={} finalized={} numcoins={} type={} state={} gid={} tournamentid={} purchase={} fee={}", ID,
        PlayerID, quorvel::ToString(CreatedDate), quorvel::ToString(FinalizedDate), NumCoins, EnumName(Type),
        EnumName(State), LogText(GameID), LogText(TournamentID), Purchase, LogText(Fee));
}

std::string CoinWithdraw::ToString() const {
    return fmt::format(
        "Withdrawing={}, Won={}, Acquired={}, ProcessingFee={}, WithdrawFee={}, EmptyingFee={}, Withheld={}, "
        "TaxRate={}",
        CoinsWithdrawing, WonCoinsTaken, AcquiredCoinsTaken, ProcessingFeeCharged, WithdrawFeeCharged,
        EmptyingFeeCharged, Withheld, SharedUtility::DoubleToString(TaxRate));
}

}  // namespace quorvel

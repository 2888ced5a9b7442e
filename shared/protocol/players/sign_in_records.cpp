#include "shared/protocol/players/sign_in_records.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void SignInReturn::Fields(BinaryIO& io) {
    io(BlackList, Email, LastModified, LBCookieName, PlayerInstance, RatingAsk, ServerTime, Toasts, Token);
}

void SignUpReturn::Fields(BinaryIO& io) {
    io(AuthToken, PlayerInstance);
}

void SuspensionData::Fields(BinaryIO& io) {
    io(Lifted, Reason, Until);
}

}  // namespace quorvel

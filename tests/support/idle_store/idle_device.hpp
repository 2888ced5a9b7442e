#pragma once

#include <string>

#include <gtest/gtest.h>

#include "shared/foundation/core/bytes.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {

/// The Idle mode of a device as the program finds it when it starts: nothing held in memory, the packaged maps
/// installed and screens that open nothing. What it held is forgotten again when the test ends.
class IdleDevice : public testing::Test, public FakeClient {
protected:
    IdleDevice();
    ~IdleDevice() override;

    /// Forgets what the Idle mode holds in memory; what was stored stays.
    static void Forget();
};

/// A text compressed as the server and the device store their documents.
Bytes Compressed(const std::string& text);

/// The server's copy of an account's Idle save: a player with 42 AP and one session, with the id, at revision 0 of
/// level 1 on a line of three territories.
struct ServerSave {
    std::string SessionID;
    std::string Player;  ///< The documents, as XML.
    std::string Level;
    std::string Session;

    /// The save as the server answers a retrieve, with the token.
    KelvRetrieveReturn Retrieved(std::string token) const;
};
ServerSave MakeServerSave(const std::string& sessionID);

}  // namespace quorvel::test

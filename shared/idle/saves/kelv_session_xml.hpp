#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/xml/serialize_helper.hpp"

namespace quorvel {

class KelvSession;

/// The session document: one level being played, root element "s", kept on the device and sent to the server.
namespace KelvSessionSerialization {

/// The most that a session document may hold.
inline constexpr std::size_t MaxDocumentSize = 8 * 1024 * 1024;

std::string Serialize(const KelvSession& session);
/// A session to be attached to its level, map and player by `PostDeserialize`. With an account, a session of
/// another account is refused and one of none becomes the account's. Without `maintainNullSessionID`, a session
/// without an id gets a new one.
std::unique_ptr<KelvSession> Deserialize(std::string_view serialized, std::optional<PlayerIDType> assertPlayerOpt,
                                         bool maintainNullSessionID);
/// The same, but nothing for text that is not XML at all.
std::unique_ptr<KelvSession> TryDeserialize(std::string_view serialized, std::optional<PlayerIDType> assertPlayerOpt,
                                            bool maintainNullSessionID);
void Go(SerializeHelper h, KelvSession& session, bool maintainNullSessionID);

}  // namespace KelvSessionSerialization
}  // namespace quorvel

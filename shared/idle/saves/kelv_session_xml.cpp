#include "shared/idle/saves/kelv_session_xml.hpp"

#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/idle/saves/kelv_document_checks.hpp"
#include "shared/idle/session/kelv_session.hpp"

namespace quorvel::KelvSessionSerialization {

void Go(SerializeHelper h, KelvSession& session, bool maintainNullSessionID) {
    // A session without an id gets a new one, unless its reader keeps it without.
    const bool idAbsent = h.IsDeserializing() && !h.Xml().FindAttribute("ID");
    ListedXml()(h, session);
    if (idAbsent && !maintainNullSessionID) {
        session.ID = KelvSession::GenerateID();
    }
}

std::string Serialize(const KelvSession& session) {
    const XmlDocument document("s");
    Go(SerializeHelper::Writing(document.Root()), const_cast<KelvSession&>(session), false);
    return document.Root().ToIndentedString();
}

std::unique_ptr<KelvSession> Deserialize(std::string_view serialized, std::optional<PlayerIDType> assertPlayerOpt,
                                         bool maintainNullSessionID) {
    FuzzSeeds::Keep("idle_session", serialized);
    if (serialized.size() > MaxDocumentSize) {
        throw FormatError(fmt::format("A session document of {} bytes is larger than any session", serialized.size()));
    }
    KelvDocumentChecks::RequireUtf8(serialized, "session");
    const XmlDocument document = XmlDocument::Parse(serialized);
    KelvDocumentChecks::RequireFiniteNumbers(document.Root());
    std::unique_ptr<KelvSession> session = KelvSession::CreateForDeserialize();
    Go(SerializeHelper::Reading(document.Root()), *session, maintainNullSessionID);
    const XmlDocument written("s");
    Go(SerializeHelper::Writing(written.Root()), *session, true);
    KelvDocumentChecks::RequireNumbersWhereRead(document.Root(), written.Root(), "session");
    if (assertPlayerOpt) {
        if (session->PlayerID && *session->PlayerID != *assertPlayerOpt) {
            throw std::runtime_error(fmt::format("Player mismatch. PlayerID={} KelvPlayerID={}",
                                                 assertPlayerOpt->GetValue(), session->PlayerID->GetValue()));
        }
        session->PlayerID = assertPlayerOpt;
    }
    return session;
}

std::unique_ptr<KelvSession> TryDeserialize(std::string_view serialized, std::optional<PlayerIDType> assertPlayerOpt,
                                            bool maintainNullSessionID) {
    KelvDocumentChecks::RequireUtf8(serialized, "session");
    try {
        XmlDocument::Parse(serialized);
    } catch (const XmlParseError&) {
        return nullptr;
    }
    return Deserialize(serialized, assertPlayerOpt, maintainNullSessionID);
}

}  // namespace quorvel::KelvSessionSerialization

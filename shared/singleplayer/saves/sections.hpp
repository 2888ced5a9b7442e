#pragma once

#include <memory>
#include <string_view>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/xml/serialize_helper.hpp"
#include "shared/model/game/game_color.hpp"

namespace quorvel {

class GameSettings;
class ServerGameSP;
struct GameInfo;
struct GameStanding;

/// The routines that describe the documents of a saved game. Each both writes and reads.
namespace SerializeSPEGame {

enum class Emails { Keep, LeaveOut };

void DoHeader(SerializeHelper h, GameInfo& game);
/// Reading gives a game that has yet to be linked, with seats that know neither their ids nor their game.
void DoBody(SerializeHelper h, ServerGameSP& game, GameSettings& settings, Emails emails = Emails::Keep);
void DoSettings(SerializeHelper h, GameSettings& settings);
void DoStanding(SerializeHelper h, GameStanding& standing, bool frozen);

/// Also reads "true" and "false".
inline constexpr XmlForm kLenientFlag{[](bool flag) { return XmlText::Write(flag); }, SharedUtility::ParseBool};

/// Whether an optional element is to be written, or is there to be read.
inline bool HasElement(SerializeHelper h, const char* name, bool whenWriting) {
    return h.IsSerializing() ? whenWriting : h.Xml().FindChild(name).has_value();
}

/// A text that is left out when it is empty.
inline void DoTextUnlessEmpty(SerializeHelper h, const char* name, std::string& text) {
    if (h.IsDeserializing() || !text.empty()) {
        h.AttributeOr(name, text, "");
    }
}

/// Runs a routine on a record that is shared and never changes: reading makes a new one.
template <class Record, class Routine>
void DoShared(SerializeHelper h, std::shared_ptr<const Record>& record, const Routine& routine) {
    if (h.IsSerializing()) {
        routine(h, const_cast<Record&>(*record));
        return;
    }
    const auto read = std::make_shared<Record>();
    routine(h, *read);
    record = read;
}

}  // namespace SerializeSPEGame
}  // namespace quorvel

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shared/foundation/xml/serialize_helper.hpp"

namespace quorvel {

struct KelvLevel;
struct KelvReward;

/// The level document: the one text form of a level, root element "h", wherever a level travels.
namespace KelvLevelSerialization {

/// The most that a level document may hold; the largest built-in one is under half of it.
inline constexpr std::size_t MaxDocumentSize = 4 * 1024 * 1024;

std::string Serialize(const KelvLevel& level);
/// Refuses a document that is too large or not a level, with an error that says why.
std::shared_ptr<const KelvLevel> Deserialize(std::string_view text);
void Go(SerializeHelper h, KelvLevel& level);
/// A reward's content on an entry's element, written in the document's order (through the same two-way routines
/// as reading, which leave it as it is) and read each part by its name.
void SerializeKelvReward(KelvReward& reward, XmlElement xml);
KelvReward DeserializeKelvReward(XmlElement xml);
void DoReward(SerializeHelper h, KelvReward& reward);

}  // namespace KelvLevelSerialization
}  // namespace quorvel

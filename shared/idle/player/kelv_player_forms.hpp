#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/server_time.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

class KelvArtifact;
class SerializeHelper;
enum class ClanWarRewardType;
enum class KelvAPType : std::int32_t;
struct ClanWarActiveReward;
struct KelvAP;

/// The text forms of the player document, which the lists of the player and its records name beside their fields.
/// Most fields that newer versions added are left out while they hold their blank value, and read as it when absent.
namespace KelvXml {

/// Required, and read leniently: text that is no date leaves the field.
void RequiredDateTime(SerializeHelper h, const char* name, DateTime& value);
/// Required, and read leniently: text that is no whole number leaves the field.
void RequiredInteger(SerializeHelper h, const char* name, int& value);
/// Required, and read leniently: text that is no whole number leaves the field.
void RequiredTerritory(SerializeHelper h, const char* name, TerritoryIDType& id);
/// Required, and read leniently: text that is no number leaves the field.
void RequiredDouble(SerializeHelper h, const char* name, double& value);
/// Milliseconds since 1970, always written; absent reads as the earliest date, as does any date before 1653.
void PlainDate(SerializeHelper h, const char* name, DateTime& value);
/// Absent reads as 0 and text that is no number leaves the field.
void DoubleOrZero(SerializeHelper h, const char* name, double& value);
/// Always written; absent reads as 0 and text that is no number leaves the field.
void IntOrZero(SerializeHelper h, const char* name, int& value);
/// Left out while 0; absent or text that is no number reads as 0.
void IntUnlessZero(SerializeHelper h, const char* name, int& value);
/// Left out while empty.
void TextUnlessEmpty(SerializeHelper h, const char* name, std::string& value);
/// A child element of texts, left out while empty.
void TextsUnlessEmpty(SerializeHelper h, const char* name, std::vector<std::string>& values);
/// Left out while on ("0" when off); absent reads as on.
void OnUnlessZero(SerializeHelper h, const char* name, bool& value);
/// "1" while on, left out while off.
void OneWhileOn(SerializeHelper h, const char* name, bool& value);
/// "1" or "0"; absent or any other text reads as off.
void DigitOrOff(SerializeHelper h, const char* name, bool& value);

/// "power=count,power=count", each power counted once.
void PowerCounts(SerializeHelper h, const char* name, Dictionary<KelvPowerType, int>& counts);
/// An entry per power held; a key that is no number reads as the hour's time warp, a count that is none as 0.
void PowersHeld(SerializeHelper h, const char* name, Dictionary<KelvPowerType, int>& powers);
/// An entry per advancement owned, refused unless it names one.
void Advancements(SerializeHelper h, const char* name, Dictionary<KelvAPType, KelvAP>& owned);
/// An entry per ore whose advancement is owned, refused unless it names a resource.
void OreAdvancements(SerializeHelper h, const char* name, Dictionary<KelvResourceType, KelvAP>& owned);
/// Left out when absent; text that is no number reads as level 0.
void LevelOrZero(SerializeHelper h, const char* name, std::optional<KelvLevelIDType>& level);
/// The levels' ids with a comma between them.
void ChallengeLevels(SerializeHelper h, const char* name, HashSet<KelvChallengeLevelIDType>& levels);
/// Flags with a comma between them, which no flag may hold.
void Flags(SerializeHelper h, const char* name, HashSet<std::string>& flags);
/// The same for the arenas that a session has completed, whose ids may hold no comma either.
void Arenas(SerializeHelper h, const char* name, HashSet<std::string>& arenas);
/// A child element of final ranks and how often each was reached; absent reads as none.
void RankCounts(SerializeHelper h, const char* name, Dictionary<int, int>& counts);
/// A child element of the clan rewards in effect; absent reads as none.
void ClanRewards(SerializeHelper h, const char* name, Dictionary<ClanWarRewardType, ClanWarActiveReward>& rewards);
/// A child element of artifacts, each by its list; absent reads as none.
void Artifacts(SerializeHelper h, const char* name, std::vector<std::shared_ptr<KelvArtifact>>& artifacts);

/// Required, and refused unless it names an artifact or an empty slot.
void ArtifactKind(SerializeHelper h, const char* name, KelvArtifactID& id);
/// Required, and refused unless it names a rarity.
void ArtifactRarity(SerializeHelper h, const char* name, KelvArtifactRarity& rarity);
/// A child element of the chance of each rarity.
void RarityChances(SerializeHelper h, const char* name, Dictionary<KelvArtifactRarity, double>& chances);
/// Seconds, to the millisecond.
void Seconds(SerializeHelper h, const char* name, TimeSpan& span);
void Time(SerializeHelper h, const char* name, ServerTime& time);
/// Left out when absent.
void OptionalTime(SerializeHelper h, const char* name, std::optional<ServerTime>& time);

/// Required, and read as a whole number.
void PlayerNumber(SerializeHelper h, const char* name, PlayerIDType& id);
/// Required: the territories' ids with a comma between them.
void Territories(SerializeHelper h, const char* name, HashSet<TerritoryIDType>& territories);

}  // namespace KelvXml
}  // namespace quorvel

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

enum class KelvArmySource : std::int32_t;
enum class KelvMoneySource : std::int32_t;
enum class KelvPowerClaimStatus : std::int32_t;
enum class KelvTechType : std::int32_t;
class KelvAsset;
class KelvSessionPlayer;
class SerializeHelper;
struct KelvRecipe;
struct KelvSessionCheckin;
struct KelvTechList;

/// The text forms of the session document, which the lists of the session and its players name beside their
/// fields. The forms that the player document shares are in `kelv_player_forms.hpp`.
namespace KelvXml {

/// Required; text that is no number reads as 0.
void RequiredNumberOrZero(SerializeHelper h, const char* name, double& value);
/// Always written; absent reads as 0 and text that is no number leaves the field.
void NumberOrZero(SerializeHelper h, const char* name, double& value);
/// Always written; absent, or text that is no number, reads as 0.
void ZeroUnlessNumber(SerializeHelper h, const char* name, double& value);
/// Left out when absent; text that is no number leaves the field.
void OptionalNumber(SerializeHelper h, const char* name, std::optional<double>& value);
/// Left out while empty.
void SessionIDUnlessEmpty(SerializeHelper h, const char* name, KelvSessionIDTypeNew& id);
/// A child element of texts, left out while empty.
void TextSetUnlessEmpty(SerializeHelper h, const char* name, HashSet<std::string>& values);
/// The territories' ids with a comma between them, left out when absent.
void OptionalTerritories(SerializeHelper h, const char* name, std::optional<HashSet<TerritoryIDType>>& ids);
/// "territory=times territory=times", left out when absent, each territory once.
void TimesConquered(SerializeHelper h, const char* name, std::optional<Dictionary<TerritoryIDType, int>>& times);
/// A child element of each territory's discount, left out when absent.
void TerritoryDiscounts(SerializeHelper h, const char* name,
                        std::optional<Dictionary<TerritoryIDType, double>>& discounts);
/// The check-ins with a comma between them.
void Checkins(SerializeHelper h, const char* name, std::vector<KelvSessionCheckin>& checkins);
/// A child element of the claim of each power's place; a territory's place is its bare number. Absent reads as
/// none.
void PowerClaims(SerializeHelper h, const char* name, Dictionary<std::string, KelvPowerClaimStatus>& claims);
/// A child element of the amount from each source, refused unless it names one; text that is no number reads as 0.
void MoneySources(SerializeHelper h, const char* name, Dictionary<KelvMoneySource, double>& sources);
void ArmySources(SerializeHelper h, const char* name, Dictionary<KelvArmySource, double>& sources);

/// A child element of assets by their ids, each of the kind that its "Type" names.
void Assets(SerializeHelper h, const char* name, Dictionary<std::string, std::shared_ptr<KelvAsset>>& assets);
/// A child element of recipes by what they make.
void Recipes(SerializeHelper h, const char* name,
             Dictionary<KelvResourceType, std::shared_ptr<const KelvRecipe>>& recipes);
/// A child element of the tech lists by their type, refused unless it names one.
void TechLists(SerializeHelper h, const char* name, Dictionary<KelvTechType, KelvTechList>& techs);
/// A child element of the session's players by their ids.
void SessionPlayers(SerializeHelper h, const char* name,
                    Dictionary<PlayerIDType, std::unique_ptr<KelvSessionPlayer>>& players);

}  // namespace KelvXml
}  // namespace quorvel

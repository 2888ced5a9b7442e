#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shared/foundation/xml/serialize_helper.hpp"
#include "shared/idle/resources/kelv_xml_forms.hpp"

namespace quorvel {

class KelvAsset;
struct KelvRecipe;
struct KelvTech;
struct KelvTechList;

/// The records that levels and sessions both carry: assets, recipes and techs. Each routine writes or reads its
/// record on the element it is given, after whatever its caller put there first.
namespace KelvSessionSerialization {

/// A blank asset of the kind that the element's "Type" names.
std::shared_ptr<KelvAsset> CreateAsset(XmlElement xml);
void DoAsset(SerializeHelper h, KelvAsset& asset);
void DoRecipe(SerializeHelper h, KelvRecipe& recipe);
void DoTechList(SerializeHelper h, KelvTechList& list);
void DoTech(SerializeHelper h, KelvTech& tech);
/// Older files spelt it "Solider".
std::string TechNameBackcompat(std::string_view name);

}  // namespace KelvSessionSerialization

}  // namespace quorvel

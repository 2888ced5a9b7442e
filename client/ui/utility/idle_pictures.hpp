#pragma once

#include <span>
#include <string>

#include "engine/math/color.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/techs/kelv_tech.hpp"
#include "shared/model/standing/territory_standing.hpp"

/// The names of the Idle mode's pictures and sounds, as `Assets::GetSprite` and `Audio::Play` take them.
namespace quorvel::IdlePictures {

/// "Rock" for every ore, "MetalBar" for every alloy, and a picture of its own for every item.
std::string Resource(KelvResourceType type);
/// The tint of a resource's picture. An ore and the alloy of its metal, which share one picture with the others of
/// their kind, are told apart by their metal's colour; an item's own picture carries its colours and stays as drawn.
engine::Color ResourceTint(KelvResourceType type);
/// Throws "resourceID" for a type that has no picture.
std::string Tech(KelvTechType type);
/// Throws "Artifact image " and the ID's name for an empty slot or a destroyed artifact.
std::string Artifact(KelvArtifactID id);
/// The gem drawn in the rarity's colour; throws "Rarity" for a number that names none.
std::string Rarity(KelvArtifactRarity rarity);
/// The map glyph of an Idle structure; throws for the city, which the map draws as a city.
std::string Glyph(StructureType type);

/// Every sound the Idle screens play.
std::span<const std::string_view> Sounds();

}  // namespace quorvel::IdlePictures

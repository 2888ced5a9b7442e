#pragma once

#include <optional>
#include <string>

#include "engine/graphics/texture.hpp"
#include "engine/ui/node.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel::CardRender {

/// Width over height: a card is 5 wide to 7 high.
inline constexpr float AspectRatio = 5.f / 7.f;

/// The picture of a kind of card. Throws for an id that names no card.
engine::Sprite GetCardImage(CardIDType cardID);
/// The name of that picture among the game's sprites.
std::string ImageName(CardIDType cardID);

/// A card face `height` high. A reinforcement card carries its text, such as "+5", across its foot.
engine::Node CardFace(CardIDType cardID, float height, std::optional<std::string> reinforcementText = std::nullopt);

}  // namespace quorvel::CardRender

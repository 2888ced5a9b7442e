#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/graphics/bitmap.hpp"
#include "engine/graphics/texture.hpp"
#include "engine/ui/node.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class CardGame;
struct CardInstance;

namespace CardRender {

/// Width over height: a card is 5 wide to 7 high.
inline constexpr float AspectRatio = 5.f / 7.f;
/// The grey of the faces of a stack that is used up.
inline constexpr engine::Color kUsedTint{162 / 255.f, 159 / 255.f, 162 / 255.f, 1};

/// The picture of a kind of card. Throws for an id that names no card.
engine::Sprite GetCardImage(CardIDType cardID);
/// The name of that picture among the game's sprites.
std::string ImageName(CardIDType cardID);

/// A card face `height` high. A reinforcement card carries its text, such as "+5", across its foot.
engine::Node CardFace(CardIDType cardID, float height, std::optional<std::string> reinforcementText = std::nullopt,
                      const engine::Color& tint = engine::kWhite);
/// The face of a whole card: a reinforcement card says what it is worth.
engine::Node WholeCardFace(const CardInstance& card, float height, const engine::Color& tint = engine::kWhite);
/// What a reinforcement card that is still in pieces will be worth: its fixed value, or "+??" while it grows.
std::string PartialReinforcementText(const CardGame& card);

/// Replaces the container's children by these, in order.
void FillWith(engine::Object& container, const std::vector<engine::Node>& children);
/// The container with these children added.
engine::Node Filled(engine::Node container, const std::vector<engine::Node>& children);

}  // namespace CardRender

namespace CardRenderMask {

/// Leaves of the picture only a sector that begins at twelve o'clock and runs clockwise over `percent` of the turn;
/// the rest turns clear.
engine::Bitmap Generate(const engine::Bitmap& picture, float percent);

}  // namespace CardRenderMask

/// A card of which only some pieces are held, drawn as the share of its face that they make.
engine::Node PartialCard(const CardGame& card, int numPieces, float height);

}  // namespace quorvel

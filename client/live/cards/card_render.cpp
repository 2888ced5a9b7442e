/*
 * Turns a card id into its picture and into a face that can be laid out at a chosen height. The id
 * is checked once, in the name lookup; the sprite lookup and the face both go through it, so an id
 * outside the table throws before a sprite is requested.
 */
#include "client/live/cards/card_render.hpp"

#include <array>

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "shared/model/cards/card_type.hpp"

namespace quorvel::CardRender {

using namespace engine;

namespace {

// In order of id, from 1.
constexpr std::array<std::string_view, 13> kImages{
    "ReinforcementCard", "SpyCard",      "EmergencyBlockade", "PriorityCard",  "DelayCard",
    "AirliftCard",       "GiftCard",     "DiplomacyCard",     "SanctionsCard", "ReconCard",
    "SurvCard",          "BlockadeCard", "BombCard"};

}  // namespace

std::string ImageName(CardIDType cardID) {
    const int id = cardID.GetValue();
    // Ids start at 1 and the array at 0: id 1 reads entry 0, id 13 reads entry 12, and 0 or 14
    // throws instead of reading outside the array.
    if (id < 1 || id > static_cast<int>(kImages.size())) {
        throw std::invalid_argument(fmt::format("CardID {} invalid", id));
    }
    return std::string(kImages[id - 1]);
}

Sprite GetCardImage(CardIDType cardID) {
    return Assets::GetSprite(ImageName(cardID));
}

Node CardFace(CardIDType cardID, float height, std::optional<std::string> reinforcementText) {
    const float width = height * AspectRatio;
    ImageRef image;
    // Text passed for another kind of card is ignored, and a reinforcement card without text shows
    // no caption.
    const bool labelled = cardID == CardType::Reinforcement.CardID && reinforcementText;
    // At height 70 the face is 50 wide and the caption size 14; at height 40 a fifth would be 8,
    // so the floor of 9 applies.
    return Overlay(Picture(image, GetCardImage(cardID)).Stretched(),
                   Caption(labelled ? RichTextUtility::Literal(*reinforcementText) : std::string())
                       .Bold()
                       .FontSize(std::max(9.f, height * 0.2f))
                       .Tint(kWhite)
                       .Centered()
                       .Pinned({0.5f, 0.f}, {0, height * 0.04f})
                       .Hidden(!labelled))
        .Size(width, height)
        .Named(std::string(CardType::GetByID(cardID).Name));
}

}  // namespace quorvel::CardRender

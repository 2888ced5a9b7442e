#include "client/ui/cards/card_render.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/cards/player_cards.hpp"

namespace quorvel {

using namespace engine;

namespace CardRender {
namespace {

// In order of id, from 1.
constexpr std::array<std::string_view, 13> kImages{
    "ReinforcementCard", "SpyCard",      "EmergencyBlockade", "PriorityCard",  "DelayCard",
    "AirliftCard",       "GiftCard",     "DiplomacyCard",     "SanctionsCard", "ReconCard",
    "SurvCard",          "BlockadeCard", "BombCard"};

Node Face(Sprite sprite, CardIDType cardID, float height, std::optional<std::string> reinforcementText,
          const Color& tint) {
    const float width = height * AspectRatio;
    ImageRef image;
    const bool labelled = cardID == CardType::Reinforcement.CardID && reinforcementText;
    Node face = Overlay(Picture(image, std::move(sprite)).Stretched(),
                        Caption(labelled ? RichTextUtility::Literal(*reinforcementText) : std::string())
                            .Bold()
                            .FontSize(std::max(9.f, height * 0.2f))
                            .Tint(kWhite)
                            .Centered()
                            .Pinned({0.5f, 0.f}, {0, height * 0.04f})
                            .Hidden(!labelled))
                    .Size(width, height)
                    .Named(std::string(CardType::GetByID(cardID).Name));
    image->SetPlaceholder(std::nullopt);
    image->SetColor(tint);
    return face;
}

}  // namespace

std::string ImageName(CardIDType cardID) {
    const int id = cardID.GetValue();
    if (id < 1 || id > static_cast<int>(kImages.size())) {
        throw std::invalid_argument(fmt::format("CardID {} invalid", id));
    }
    return std::string(kImages[id - 1]);
}

Sprite GetCardImage(CardIDType cardID) {
    return Assets::GetSprite(ImageName(cardID));
}

Node CardFace(CardIDType cardID, float height, std::optional<std::string> reinforcementText, const Color& tint) {
    return Face(GetCardImage(cardID), cardID, height, std::move(reinforcementText), tint);
}

Node WholeCardFace(const CardInstance& card, float height, const Color& tint) {
    return CardFace(card.CardID, height, card.Armies ? std::optional(fmt::format("+{}", *card.Armies)) : std::nullopt,
                    tint);
}

void FillWith(Object& container, const std::vector<Node>& children) {
    ReplaceChildren(container, {});
    for (const Node& child : children) {
        child.AddTo(container);
    }
}

Node Filled(Node container, const std::vector<Node>& children) {
    for (const Node& child : children) {
        child.AddTo(container.Get());
    }
    return container;
}

std::string PartialReinforcementText(const CardGame& card) {
    const auto* reinforcement = dynamic_cast<const CardGameReinforcement*>(&card);
    if (reinforcement && reinforcement->Mode == ReinforcementCardMode::Fixed) {
        return fmt::format("+{}", reinforcement->FixedArmies);
    }
    return "+??";
}

}  // namespace CardRender

namespace CardRenderMask {

Bitmap Generate(const Bitmap& picture, float percent) {
    Bitmap masked = picture;
    const float threshold = std::clamp(percent, 0.f, 1.f) * 2 * std::numbers::pi_v<float>;
    const float middleX = static_cast<float>(picture.Width()) / 2;
    const float middleY = static_cast<float>(picture.Height()) / 2;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            // Rows are counted upwards from the bottom edge; the angle grows clockwise from straight up.
            float angle = std::atan2(static_cast<float>(x) + 0.5f - middleX, static_cast<float>(y) + 0.5f - middleY);
            if (angle < 0) {
                angle += 2 * std::numbers::pi_v<float>;
            }
            if (angle >= threshold) {
                masked.At(x, y) = Color32{0, 0, 0, 0};
            }
        }
    }
    return masked;
}

}  // namespace CardRenderMask

Node PartialCard(const CardGame& card, int numPieces, float height) {
    const Sprite whole = CardRender::GetCardImage(card.ID);
    const float share = card.NumPieces > 0 ? static_cast<float>(numPieces) / static_cast<float>(card.NumPieces) : 0;
    Sprite masked = whole;
    if (whole.Source && whole.Source->Pixels().Width() > 0) {
        masked.Source =
            std::make_shared<Texture>(CardRenderMask::Generate(whole.Source->Pixels(), share), whole.Source->Options());
    }
    const std::optional<std::string> text = card.ID == CardType::Reinforcement.CardID
                                                ? std::optional(CardRender::PartialReinforcementText(card))
                                                : std::nullopt;
    // The outline of the whole card, so that the share reads as part of one.
    return Overlay(Blank("CardOutline")
                       .Background(Theme::kSunken)
                       .Border(Theme::kBorder)
                       .Radius(Theme::kSmallRadius)
                       .Stretched(),
                   CardRender::Face(std::move(masked), card.ID, height, text, kWhite).Stretched())
        .Size(height * CardRender::AspectRatio, height)
        .Named("PartialCard");
}

}  // namespace quorvel

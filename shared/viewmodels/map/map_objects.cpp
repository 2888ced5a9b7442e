#include "shared/viewmodels/map/map_objects.hpp"

#include "shared/foundation/bytes/colors.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

constexpr int kWhite = 0xFFFFFF;
constexpr int kYellow = 0xFFFF00;

int Lighten(int color) {
    int lighter = 0;
    for (const int shift : {16, 8, 0}) {
        lighter |= std::min((color >> shift & 0xFF) + 150, 255) << shift;
    }
    return lighter;
}

std::string IDSuffix(int id) {
    return SignIn::HasFlag(PlayerFlags::CanSeeTerritoryIDs) ? fmt::format(" id={}", id) : "";
}

}  // namespace

SvgObjectVM::SvgObjectVM(MapRenderVM& map, const IVisionSprite& drawSprite)
    : SpriteVM("SvgObjectVM", map, true), DrawSprite(drawSprite) {}

std::string TerritorySvgObjectCurrentlyShowing::ToString() const {
    std::string text = DisplayOpt.value_or("");
    for (std::size_t i = 0; i < SpecialUnitsOpt.size(); ++i) {
        text += ",su";
    }
    if (StructuresOpt) {
        for (const auto& [type, count] : *StructuresOpt) {
            text += fmt::format(",{}={}", EnumName(type), count);
        }
    }
    return text;
}

TerritorySvgObjectVM::TerritorySvgObjectVM(MapRenderVM& map, const IVisionSprite& drawSprite,
                                           TerritoryIDType territoryID)
    : SvgObjectVM(map, drawSprite), TerritoryID(territoryID) {}

const TerritoryDetails& TerritorySvgObjectVM::Details() const {
    return Root.MapData().Territories.at(TerritoryID);
}

void TerritorySvgObjectVM::SetSelected(bool selected) {
    _selected = selected;
    Root.View.SelectionChanged(*this);
}

void TerritorySvgObjectVM::SetFill(SvgObjectFill fill) {
    if (_fill != fill) {
        _fill = fill;
        DrawIfRevealed();
        Root.View.SpriteIsDirty(*this);
    }
}

void TerritorySvgObjectVM::SetStrokeColor(int color) {
    if (std::exchange(_baseStrokeColor, color) != color) {
        DrawIfRevealed();
    }
}

int TerritorySvgObjectVM::StrokeColor() const {
    const bool wouldVanish = _baseStrokeColor != kNoStroke && _fill && !_fill->Fogged() &&
                             SharedUtility::ColorsAreAlmostIdentical(_fill->Color, _baseStrokeColor);
    return wouldVanish ? Lighten(_baseStrokeColor) : _baseStrokeColor;
}

void TerritorySvgObjectVM::DrawIfRevealed() {
    if (Root.Revealed()) {
        Draw();
    }
}

void TerritorySvgObjectVM::Show(std::optional<std::string> text, std::optional<Armies> armies, StructuresPtr structures,
                                bool pulsateStroke) {
    if (text == _text && armies == _armies && TerritoryStanding::StructuresEqual(structures, _structures) &&
        pulsateStroke == _pulsateStroke) {
        return;
    }
    _text = std::move(text);
    _armies = std::move(armies);
    _structures = std::move(structures);
    _pulsateStroke = pulsateStroke;
    Root.View.SpriteIsDirty(*this);
}

void TerritorySvgObjectVM::ShowNothing() {
    Show(std::nullopt, std::nullopt);
}

bool TerritorySvgObjectVM::AddToDisplayedArmies(const Armies& add) {
    if (_armies) {
        Show(_text, _armies->Add(add), _structures, _pulsateStroke);
    }
    return _armies.has_value();
}

bool TerritorySvgObjectVM::RemoveFromDisplayedArmies(const Armies& subtract) {
    if (_armies) {
        Show(_text, _armies->Subtract(subtract), _structures, _pulsateStroke);
    }
    return _armies.has_value();
}

std::optional<std::string> TerritorySvgObjectVM::TooltipText(bool) const {
    return RichTextUtility::Literal(Details().Name) + IDSuffix(TerritoryID.GetValue());
}

std::string TerritorySvgObjectVM::ToString() const {
    return fmt::format("TerritorySvgObjectVM TerrID={}, currFill={}, _fill={}", TerritoryID,
                       CurrentlyFilledForPlayerID ? CurrentlyFilledForPlayerID->ToString() : "",
                       _fill ? fmt::format("{:06X}/{}", _fill->Color, _fill->Texture) : "");
}

StructuresPtr BonusLinkLabel::MakeStructuresOpt() const {
    StructureCounts structures;
    if (Icon) {
        structures[*Icon] = 1;
    }
    if (HasRecipe) {
        structures[StructureType::Recipe] = 1;
    }
    return structures.empty() ? nullptr : std::make_shared<const StructureCounts>(std::move(structures));
}

BonusLinkSvgObjectVM::BonusLinkSvgObjectVM(MapRenderVM& map, const IVisionSprite& drawSprite, BonusIDType bonusID,
                                           BonusLinkLabel label)
    : SvgObjectVM(map, drawSprite), BonusID(bonusID), _label(std::move(label)) {
    RefreshColor();
    Draw();
}

const BonusDetails& BonusLinkSvgObjectVM::Bonus() const {
    return Root.MapData().Bonuses.at(BonusID);
}

void BonusLinkSvgObjectVM::SetDisplay(BonusLinkLabel label) {
    _label = std::move(label);
    Root.View.BonusLinkLabelChanged(*this);
}

void BonusLinkSvgObjectVM::RefreshColor() {
    const std::span<const std::uint8_t> color = Bonus().Color;
    _fill = {color.size() < 4 ? 0 : SharedUtility::IntColorFromByteArray(color.first<4>()) & kWhite};
}

void BonusLinkSvgObjectVM::Draw() {
    if (!IsEmpty()) {
        SvgObjectVM::Draw();
    }
}

int BonusLinkSvgObjectVM::StrokeColor() const {
    const bool standsOut = Root.ShowOverriddenBonusLinksAsWhite && _label.Label != std::to_string(Bonus().Amount);
    return standsOut ? kWhite : kYellow;
}

std::optional<std::string> BonusLinkSvgObjectVM::TooltipText(bool commerceGame) const {
    const std::string secondLine =
        OverrideBonusLinkTooltipLine2Opt ? OverrideBonusLinkTooltipLine2Opt(Bonus()) : WorthText(commerceGame);
    return fmt::format("{}\n<color=#444444>{}</color>{}", RichTextUtility::Literal(Bonus().Name), secondLine,
                       IDSuffix(BonusID.GetValue()));
}

std::string BonusLinkSvgObjectVM::WorthText(bool commerceGame) const {
    const std::size_t count = Bonus().Territories.size();
    std::string text = fmt::format("{} {}", count, count == 1 ? "territory" : "territories");
    if (const auto& worth = _label.Label) {
        text += fmt::format(" for {} {} per turn", *worth, commerceGame ? "gold" : worth == "1" ? "army" : "armies");
    }
    return text;
}

}  // namespace quorvel

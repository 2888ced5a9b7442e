#include "client/live/map/territory_board.hpp"

#include <algorithm>

#include "client/ui/screen_kit.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/units/armies.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr int kUnknownLand = 0x5A6270;
constexpr int kFog = 0x343A46;

/// Light text on dark fills and dark text on light ones.
Color TextOn(int rgb) {
    const float luminance =
        0.299f * ((rgb >> 16) & 0xFF) / 255.f + 0.587f * ((rgb >> 8) & 0xFF) / 255.f + 0.114f * (rgb & 0xFF) / 255.f;
    return luminance > 0.6f ? Color::FromRgb(0x111418) : kWhite;
}

/// Whatever the board shows of an overlay, it shows through the territories.
class NoSpriteView final : public ISpriteView {
public:
    void Changed() override {}
};

}  // namespace

LiveMapMaker& InstalledLiveMapMaker() {
    static LiveMapMaker maker;
    return maker;
}

std::unique_ptr<LiveMap> MakeLiveMap(Object& area, Scene& scene, StackRef stack) {
    if (const LiveMapMaker& maker = InstalledLiveMapMaker()) {
        return maker(area, scene, stack);
    }
    return std::make_unique<TerritoryBoard>(area, stack);
}

TerritoryBoard::TerritoryBoard(Object& area, StackRef stack)
    : _area(area), _vm(std::make_unique<MapRenderVM>(stack, *this)) {}

TerritoryBoard::~TerritoryBoard() = default;

void TerritoryBoard::LoadComplete() {
    if (!_area) {
        return;
    }
    // The drawing's y points down and a pin's up. A margin keeps the outermost chips whole.
    const RectangleVM bounds = _vm->Bounds();
    const float width = std::max(1.f, bounds.Width());
    const float height = std::max(1.f, bounds.Height());
    for (TerritorySvgObjectVM* territory : Values(_vm->Territories())) {
        const PointVM middle = _vm->MiddlePointOf(territory->TerritoryID);
        const Vector2 anchor{0.06f + 0.88f * (middle.X - bounds.Left) / width,
                             0.94f - 0.88f * (middle.Y - bounds.Top) / height};
        ButtonRef chip;
        SecondaryButton(chip, "")
            .Small()
            .MinWidth(36)
            .Pinned(anchor)
            .Named("Territory " + territory->Details().Name)
            .AddTo(*_area);
        chip->Clicked.Add([territory] { territory->InvokeClick(); });
        _chips[territory->TerritoryID] = chip;
    }
    for (TerritorySvgObjectVM* territory : Values(_vm->Territories())) {
        Paint(*territory);
    }
}

void TerritoryBoard::RevealMap() {
    if (_area) {
        _area->SetActive(true);
    }
}

void TerritoryBoard::SpriteIsDirty(SvgObjectVM& object) {
    if (auto* territory = dynamic_cast<TerritorySvgObjectVM*>(&object)) {
        Paint(*territory);
    }
}

void TerritoryBoard::SelectionChanged(TerritorySvgObjectVM& territory) {
    Paint(territory);
}

void TerritoryBoard::Paint(TerritorySvgObjectVM& territory) {
    const ButtonRef* chip = SharedUtility::GetValueOrNull(_chips, territory.TerritoryID);
    if (!chip || !*chip) {
        return;
    }
    const std::optional<SvgObjectFill> fill = territory.Fill();
    const int rgb = !fill ? kUnknownLand : fill->Fogged() ? kFog : fill->Color;
    (*chip)->SetColor(Color::FromRgb(rgb));
    (*chip)->SetTextColor(TextOn(rgb));
    (*chip)->SetSelected(territory.Selected());
    std::string text;
    if (const auto& armies = territory.ArmiesCurrentlyShowing(); armies && !armies->Fogged()) {
        text = std::to_string(armies->NumArmies());
    } else if (const auto& shown = territory.StringCurrentlyShowing()) {
        text = *shown;
    }
    (*chip)->SetText(RichTextUtility::Literal(text));
}

std::optional<Vector2> TerritoryBoard::ScreenPointOf(TerritoryIDType territoryID) const {
    const ButtonRef* chip = SharedUtility::GetValueOrNull(_chips, territoryID);
    if (!chip || !*chip || !(*chip)->Owner().IsActiveInHierarchy()) {
        return std::nullopt;
    }
    return (*chip)->Owner().RectTransform().ScreenRect().Center();
}

std::unique_ptr<ISpriteView> TerritoryBoard::CreateView(BasicArrowVM&) {
    return std::make_unique<NoSpriteView>();
}
std::unique_ptr<ISpriteView> TerritoryBoard::CreateView(ArmiesInBox&) {
    return std::make_unique<NoSpriteView>();
}
std::unique_ptr<ISpriteView> TerritoryBoard::CreateView(StringInBox&) {
    return std::make_unique<NoSpriteView>();
}
std::unique_ptr<ISpriteView> TerritoryBoard::CreateView(PickStar&) {
    return std::make_unique<NoSpriteView>();
}

void TerritoryBoard::AnimateTo(const RectangleVM&, std::function<void()> arrivedOpt) {
    if (arrivedOpt) {
        arrivedOpt();
    }
}

}  // namespace quorvel

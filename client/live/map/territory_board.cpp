/*
 * Shows the map as a board of buttons, one chip for a territory, and acts as the view that its
 * MapRenderVM reports to. LoadComplete makes, paints and places the chips; after that the
 * view-model's change calls repaint single chips, and a change of the area's size or of the
 * reserved space arranges them all again. A component on the area passes on resizes and frames,
 * and the frames tick the view-model only while an animation runs. MakeLiveMap builds this board
 * when no other maker is installed.
 */
#include "client/live/map/territory_board.hpp"

#include <algorithm>

#include <glm/common.hpp>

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
    // Green weighs most and blue least, as the eye sees them. kFog comes to about 0.23 and gets
    // white text; pure yellow, about 0.89, gets dark.
    const float luminance =
        0.299f * ((rgb >> 16) & 0xFF) / 255.f + 0.587f * ((rgb >> 8) & 0xFF) / 255.f + 0.114f * (rgb & 0xFF) / 255.f;
    return luminance > 0.6f ? Color::FromRgb(0x111418) : kWhite;
}

/// Tells the board when its area changes size.
class BoardArea final : public Component {
public:
    BoardArea(std::function<void()> resized, std::function<void()> update)
        : _resized(std::move(resized)), _update(std::move(update)) {}

private:
    void OnResized() override { _resized(); }
    void Update() override { _update(); }

    std::function<void()> _resized;
    std::function<void()> _update;
};

/// Pushes overlapping chips apart, along the axis on which they overlap least, and keeps them within the bounds.
/// Few rounds settle a map of some dozens of territories; a big map is left as it is drawn.
void Separate(std::vector<Vector2>& points, Vector2 chip, Vector2 least, Vector2 most) {
    // The pairs grow with the square of the count: 400 points make 79,800 pairs a round, about 16
    // million over all rounds.
    constexpr std::size_t kMostToSeparate = 400;
    constexpr int kRounds = 200;
    if (points.size() > kMostToSeparate) {
        return;
    }
    for (int round = 0; round < kRounds; ++round) {
        bool moved = false;
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (std::size_t j = i + 1; j < points.size(); ++j) {
                const Vector2 d = points[j] - points[i];
                const float overlapX = chip.x - std::abs(d.x);
                const float overlapY = chip.y - std::abs(d.y);
                if (overlapX <= 0 || overlapY <= 0) {
                    continue;
                }
                moved = true;
                if (overlapX < overlapY) {
                    // Each chip moves by half the overlap and half a unit more, so that rounding
                    // leaves no sliver: chips 44 wide with centres 30 apart overlap by 14, move
                    // 7.5 each and end 45 apart. A difference of exactly 0 counts as positive, so
                    // chips at the very same point part too.
                    const float push = (overlapX / 2 + 0.5f) * (d.x < 0 ? -1.f : 1.f);
                    points[i].x -= push;
                    points[j].x += push;
                } else {
                    const float push = (overlapY / 2 + 0.5f) * (d.y < 0 ? -1.f : 1.f);
                    points[i].y -= push;
                    points[j].y += push;
                }
            }
        }
        // Clamping can push chips together again, which the next round sorts out. As it ends each
        // round, the points are within the bounds even when the rounds run out.
        for (Vector2& point : points) {
            point = glm::clamp(point, least, most);
        }
        if (!moved) {
            return;
        }
    }
}

/// Whatever the board shows of an overlay, it shows through the territories.
class NoSpriteView final : public ISpriteView {
public:
    void Changed() override {}
};

}  // namespace

// Empty until something assigns to the returned reference, and created at the first call, so it
// can be set from other static initialisers.
LiveMapMaker& InstalledLiveMapMaker() {
    static LiveMapMaker maker;
    return maker;
}

std::unique_ptr<LiveMap> MakeLiveMap(Object& area, Scene& scene, StackRef stack) {
    if (const LiveMapMaker& maker = InstalledLiveMapMaker()) {
        return maker(area, scene, stack);
    }
    return std::make_unique<TerritoryBoard>(area, scene, stack);
}

TerritoryBoard::TerritoryBoard(Object& area, Scene& scene, StackRef stack)
    : _area(area), _scene(scene), _vm(std::make_unique<MapRenderVM>(stack, *this)) {
    area.Add<BoardArea>([this] { Arrange(); },
                        [this] {
                            // The animations of orders run on the map's ticks, only while something moves.
                            if (_ticking && !_vm->IsDisposed()) {
                                _vm->Tick();
                                // Nothing left to move stops the ticks until StartTicking sets the
                                // flag again.
                                _ticking = _vm->IsTicking();
                            }
                        });
    scene.ReserveChanged.Add(area.RequireInChildren<BoardArea>(), [this] { Arrange(); });
}

TerritoryBoard::~TerritoryBoard() = default;

void TerritoryBoard::LoadComplete() {
    if (!_area) {
        return;
    }
    for (TerritorySvgObjectVM* territory : Values(_vm->Territories())) {
        ButtonRef chip;
        SecondaryButton(chip, "")
            .Small()
            .MinWidth(36)
            .Pinned({0.5f, 0.5f})
            .Named("Territory " + territory->Details().Name)
            .AddTo(*_area);
        chip->Clicked.Add([territory] { territory->InvokeClick(); });
        _chips[territory->TerritoryID] = chip;
    }
    for (TerritorySvgObjectVM* territory : Values(_vm->Territories())) {
        Paint(*territory);
    }
    Arrange();
}

void TerritoryBoard::Arrange() {
    if (!_area || _chips.empty() || !_vm->IsLoaded()) {
        return;
    }
    const Vector2 size = _area->RectTransform().Size();
    const Insets& reserved = _scene.ReservedSpace;
    constexpr float kMargin = 24;
    // An area of 1000 by 600 with 60 reserved above and 100 below leaves a room 952 wide and 392
    // high, from (24, 124). The floor of 1 keeps the room from turning inside out when the panels
    // cover everything.
    const Rect room{reserved.Left + kMargin, reserved.Bottom + kMargin,
                    std::max(1.f, size.x - reserved.Left - reserved.Right - 2 * kMargin),
                    std::max(1.f, size.y - reserved.Top - reserved.Bottom - 2 * kMargin)};

    // The whole map at one scale, in the middle of the room. The drawing's y points down, the interface's up.
    const RectangleVM bounds = _vm->Bounds();
    // The tighter direction decides: a drawing of 1904 by 588 in a room of 952 by 392 gets
    // min(0.5, 0.67) = 0.5.
    const float scale =
        std::min(room.Width / std::max(1.f, bounds.Width()), room.Height / std::max(1.f, bounds.Height()));
    const Vector2 middle = room.Center();
    std::vector<Vector2> points;
    for (const TerritoryIDType id : Keys(_chips)) {
        const PointVM point = _vm->MiddlePointOf(id);
        points.push_back({middle.x + (point.X - bounds.MiddleX()) * scale,
                          middle.y - (point.Y - (bounds.Top + bounds.Height() * 0.5f)) * scale});
    }
    Vector2 chip{40, 28};
    for (const ButtonRef& button : Values(_chips)) {
        chip = glm::max(chip, button->Owner().RectTransform().Size());
    }
    // Kept whole inside the area.
    const Vector2 least = chip * 0.5f + Vector2{4, 4};
    // In an area smaller than a chip, size - least would fall below least, and clamp has no
    // defined result with its bounds crossed.
    Separate(points, chip + Vector2{4, 4}, least, glm::max(least, size - least));

    std::size_t index = 0;
    // Walks _chips in the same order as the loop that filled points, so the index pairs each chip
    // with its own place.
    for (const ButtonRef& button : Values(_chips)) {
        const Vector2 point = points[index++];
        button->Owner().RectTransform().Pin({0.5f, 0.5f}, point - size * 0.5f);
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
    // A visible army count wins; fogged armies fall back to the string, and with neither the text
    // is blank, which wipes what the chip showed before.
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
    // The chip's real place, which can differ from the territory's middle on the map once chips
    // have been pushed apart.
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
    // There is no view to move, so arrival is reported at once, before this call returns.
    if (arrivedOpt) {
        arrivedOpt();
    }
}

}  // namespace quorvel

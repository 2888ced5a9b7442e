#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/ui/animation/tween.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/inputs.hpp"
#include "engine/ui/node.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/model/standing/territory_standing.hpp"

namespace quorvel {

class KelvAsset;
class KelvPanelHost;
class KelvSessionPlayer;
class KelvPlayer;

namespace engine {
class ScrollView;
}

/// What the Idle tab bodies share: figures in the mode's colours, resource icons, upgrade buttons and the row
/// highlight.
namespace KelvPanelKit {

/// The button of an action that spends money: raised, so that the figure in the money colour reads on it, and
/// ringed in the accent, so that it still stands out as the thing to do.
inline constexpr engine::ButtonKind SpendButton{engine::Theme::kRaised, engine::Theme::kStrongText,
                                                engine::Theme::kAccent};

/// "￦" and the amount, in the money tone, short.
std::string MoneyRichText(double money);
/// "₳" and the amount, in the armies tone, whole.
std::string ArmiesRichText(double armies);
/// The stock of a resource: what `Resources` holds of it, or 0.
double Stock(const KelvSessionPlayer& player, KelvResourceType type);
/// "Upgrade" over the cost in money, or "(maxed)" when there is no next level.
std::string UpgradeButtonText(std::optional<double> cost);
/// "3 upgrades available", "1 upgrade available", or nothing for none. `noun` is "upgrade" or "tech".
std::string AvailableLine(int count, const std::string& noun);

/// The resource's picture at the size of a row of figures; a tap names it in a tooltip over `tooltipAt`'s stack
/// when `tooltip` is given.
engine::Node ResourceIcon(KelvResourceType type, float size = 18);
/// A horizontal group for one resource figure, clickable, that shows `tooltipText()` for a second when tapped.
engine::Node ResourceFigure(KelvPanelHost& host, KelvResourceType type, engine::LabelRef& label,
                            std::function<std::string()> tooltipText);

/// Scrolls a row to the middle of its list when it is out of sight, then flashes its highlight to yellow and back.
class RowHighlighter {
public:
    void Highlight(engine::Object& row, engine::Panel& highlight, engine::ScrollView* scroller);

private:
    TweenRunnerZk _scroll;
    TweenRunnerZk _flash;
    std::optional<engine::Color> _defaultColor;
};

/// A short burst of yellow sparks over an object, as money changes hands there.
void Burst(engine::Object& layer, engine::Object& at);

/// The picture that stands for a structure on the map, by its kind.
engine::Node StructureGlyph(StructureType type, float size = 20);

/// The building's name in a list of its kind, made literal for a label: the level's name for it, or for one that the
/// level only labels, the place where it stands.
std::string AssetName(const KelvPanelHost& root, const KelvAsset& asset);

}  // namespace KelvPanelKit
}  // namespace quorvel

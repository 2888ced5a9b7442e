#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"

#include <cmath>
#include <memory>
#include <optional>

#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/idle_pictures.hpp"
#include "client/ui/utility/placement.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/levels/kelv_reward_lines.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_asset_names.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/techs/kelv_tech.hpp"

namespace quorvel {

using namespace engine;

/// A highlighted row flashes the yellow of the mode's money, at a strength that leaves its text readable.
constexpr Color kRowFlash{1, 1, 0, 0.4f};

KelvPlayer& KelvPanelHost::Player() const {
    return SessionPlayer().Player();
}

bool KelvPanelHost::CanSeeTech(const KelvTech& tech) const {
    const KelvSessionPlayer& sp = SessionPlayer();
    return tech.MeetsPrereqs(sp) || sp.Player().GetAdvancementValue(KelvAPType::Statistics) >= 4;
}

std::string KelvPanelHost::CacheName(const KelvCache& cache) {
    return KelvCacheName(cache);
}

StructureType KelvPanelHost::CacheIconType(const KelvCache& cache) {
    if (cache.Money > 0) {
        return StructureType::MoneyCache;
    }
    return cache.Armies > 0 ? StructureType::ArmyCache : StructureType::ResourceCache;
}

namespace KelvPanelKit {

std::string MoneyRichText(double money) {
    return Utility::InTone(Theme::kMoneyTone,
                           "\xEF\xBF\xA6" + LargeNumberFormatter::FormatNumber(money, false, 2, 0, false));
}

std::string ArmiesRichText(double armies) {
    return Utility::InTone(Theme::kArmiesTone,
                           "\xE2\x82\xB3" + LargeNumberFormatter::FormatNumber(armies, true, 2, 0, false));
}

double Stock(const KelvSessionPlayer& player, KelvResourceType type) {
    const auto found = player.Resources.find(type);
    return found == player.Resources.end() ? 0 : found->second;
}

std::string UpgradeButtonText(std::optional<double> cost) {
    return cost ? "Upgrade\n" + MoneyRichText(*cost) : "(maxed)";
}

std::string AvailableLine(int count, const std::string& noun) {
    if (count == 0) {
        return {};
    }
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s") + " available";
}

Node ResourceIcon(KelvResourceType type, float size) {
    return Picture({}, Assets::GetSprite(IdlePictures::Resource(type)))
        .Size(size)
        .Tint(IdlePictures::ResourceTint(type));
}

Node ResourceFigure(KelvPanelHost& host, KelvResourceType type, LabelRef& label,
                    std::function<std::string()> tooltipText) {
    const Node group = Row(ResourceIcon(type), Line(label)).Gap(Theme::kTightGap).Named("ResourceLabelContainer");
    Object& object = group.Get();
    group.OnClick([&host, &object, text = std::move(tooltipText)] {
        FadeOutTooltip::Create(host.Stack(), host.GenericContainer(), &object, text(), 1000);
    });
    object.RequireInChildren<Button>().IsSilent = true;
    return group;
}

void RowHighlighter::Highlight(Object& row, Panel& highlight, ScrollView* scroller) {
    ForceLayoutPass();
    Handle<Panel> target = highlight;
    auto flash = [this, target] {
        if (!target) {
            return;
        }
        if (!_defaultColor) {
            _defaultColor = target->GetColor();
        }
        _flash.StartTween(ColorTweenZk(1, EaseType::ReturnLinear, ColorTweenMode::All, *_defaultColor, kRowFlash,
                                       [target](const Color& color) {
                                           if (target) {
                                               target->SetColor(color);
                                           }
                                       }),
                          nullptr, true);
    };
    if (scroller) {
        Utility::ScrollItemIntoCenter(_scroll, row, *scroller, true, flash);
    } else {
        flash();
    }
}

namespace {

constexpr int kSparks = 10;
constexpr float kSeconds = 0.4f;
constexpr float kReach = 40;
// The game's own yellow, as the money it stands for.
constexpr Color kSpark{1, 0.92156863f, 0.015686275f, 1};

/// The sparks' tweens, each dropped once it has run.
struct BurstRunners {
    std::vector<std::shared_ptr<TweenRunnerZk>> Runners;
};

}  // namespace

void Burst(Object& layer, Object& at) {
    ForceLayoutPass();
    const Vector2 center = at.RectTransform().ScreenRect().Center();
    const Vector2 local = layer.RectTransform().ScreenToLocal(center);
    for (int i = 0; i < kSparks; ++i) {
        Object& spark = Object::CreateUi("Spark", &layer);
        spark.GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
        spark.Add<Panel>(PanelStyle{.Fill = kSpark, .Radius = Corners(3)});
        RectTransform& rect = spark.RectTransform();
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0.5f, 0.5f});
        rect.SetSizeDelta({6, 6});
        const float angle = 6.2831853f * static_cast<float>(i) / kSparks;
        const Vector2 direction{std::cos(angle), std::sin(angle)};
        auto& runners = RunState<BurstRunners>().Runners;
        std::erase_if(runners, [](const auto& runner) { return !runner->IsRunning(); });
        auto runner = runners.emplace_back(std::make_shared<TweenRunnerZk>());
        Handle<Object> handle = spark;
        const Rect frame = layer.RectTransform().LocalRect();
        const Vector2 start = local - Vector2{frame.X, frame.Y};
        runner->StartTween(
            FloatTweenZk(kSeconds, EaseType::EaseOutQuad, 0, 1,
                         [handle, start, direction](float t) {
                             if (handle) {
                                 handle->RectTransform().SetAnchoredPosition(start + direction * (kReach * t));
                                 handle->Require<Panel>().SetColor(kSpark.WithAlpha(1 - t));
                             }
                         })
                .Then([handle] {
                    if (handle) {
                        handle->Destroy();
                    }
                }),
            nullptr, false);
    }
}

Node StructureGlyph(StructureType type, float size) {
    return Picture({}, Assets::GetSprite(IdlePictures::Glyph(type))).Size(size);
}

std::string AssetName(const KelvPanelHost& root, const KelvAsset& asset) {
    const std::optional<std::string> place = KelvAssetPlace(asset, root.Session());
    return RichTextUtility::Literal(place ? *place : KelvAssetName(asset, root.Session()));
}

}  // namespace KelvPanelKit
}  // namespace quorvel

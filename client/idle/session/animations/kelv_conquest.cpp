#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/idle/session/kelv_red_numbers.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_session_scene_parts.hpp"
#include "client/idle/session/particles/particle_effects.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/vision/format/svg_asset.hpp"
#include "client/platform/account/client_side_achievement_vm.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/animation/tween.hpp"
#include "client/ui/navigation/scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/placement.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/input/input_system.hpp"
#include "engine/layout/fitters.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/techs/kelv_tech.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/protocol/achievements/achievement_table.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"

namespace quorvel {
namespace {

using namespace engine;
namespace Large = LargeNumberFormatter;

constexpr auto kKelvConquestArea = "KelvSessionScene";
/// A conquered territory bounces this long; the bonus it completes glows and is flown to for longer.
constexpr float kTerritoryHighlightSeconds = 0.2f;
constexpr int kTerritoryHighlightMs = 200;
constexpr float kBonusHighlightSeconds = 3;
constexpr int kBonusHighlightMs = 3000;
/// A territory's burst sparkles this long, this many particles a second.
constexpr float kBurstSeconds = 0.2f;
/// The plate of a draft's note hugs its one line closely, so that it covers little of the map as it rises.
constexpr float kDraftPaddingAcross = 20;
constexpr float kDraftPaddingDown = 5;
constexpr float kBurstRate = 300;
/// The draft note rises this far, in canvas units, over its life, and fades over the last fifth of it.
constexpr float kDraftRise = 30;
constexpr float kDraftSeconds = 2;
constexpr float kDraftFadeFrom = 0.8f;
/// The note's dark plate, as the counters' plates are, whatever the theme's surfaces.
constexpr Color kDraftPlate{0.18f, 0.18f, 0.18f, 1};

struct Threshold {
    double AtLeast;
    AchievementEnum Achievement;
};

constexpr std::array<Threshold, 5> kConquerThresholds = {{
    {1e6, AchievementEnum::KelvConquerTerritory1M},
    {1e7, AchievementEnum::KelvConquerTerritory10M},
    {1e8, AchievementEnum::KelvConquerTerritory100M},
    {1e9, AchievementEnum::KelvConquerTerritory1B},
    {1e10, AchievementEnum::KelvConquerTerritory10B},
}};

std::string Amount(double value) {
    return Large::FormatNumber(value, false, 2);
}

/// The asset as the player holds it: a reward as granted names the player's own copy, found by its ID.
KelvAsset* Owned(KelvSessionPlayer& player, const KelvReward& reward) {
    if (!reward.Asset) {
        return nullptr;
    }
    const auto owned = player.AssetsOwned.find(reward.Asset->ID);
    return owned != player.AssetsOwned.end() ? owned->second.get() : reward.Asset.get();
}

void TellBodies(KelvSessionScene& scene, KelvAsset& asset, bool added) {
    auto tell = [](const Handle<KelvTabBody>& body, auto call) {
        if (body) {
            call(*body);
        }
    };
    if (auto* camp = dynamic_cast<KelvAssetArmyCamp*>(&asset)) {
        tell(scene.ArmyCampsBody,
             [&](KelvTabBody& b) { added ? b.NewArmyCampAdded(*camp, false) : b.ArmyCampRemoved(*camp); });
    } else if (auto* mercs = dynamic_cast<KelvAssetMercenaryCamp*>(&asset)) {
        tell(scene.ArmyCampsBody,
             [&](KelvTabBody& b) { added ? b.NewMercenaryCampAdded(*mercs, false) : b.MercenaryCampRemoved(*mercs); });
    } else if (auto* hospital = dynamic_cast<KelvAssetHospital*>(&asset)) {
        tell(scene.ArmyCampsBody,
             [&](KelvTabBody& b) { added ? b.NewHospitalAdded(*hospital, false) : b.HospitalRemoved(*hospital); });
    } else if (auto* mine = dynamic_cast<KelvAssetMine*>(&asset)) {
        tell(scene.MinesBody, [&](KelvTabBody& b) { added ? b.NewMineAdded(*mine, false) : b.MineRemoved(*mine); });
    } else if (auto* smelter = dynamic_cast<KelvAssetSmelterOrCrafter*>(&asset)) {
        tell(scene.SmeltersAndCraftersBody, [&](KelvTabBody& b) {
            added ? b.NewSmelterOrCrafterAdded(*smelter, false) : b.SmelterOrCrafterRemoved(*smelter);
        });
    } else if (auto* market = dynamic_cast<KelvAssetMarket*>(&asset)) {
        tell(scene.ItemsTabBody, [&](KelvTabBody& b) { added ? b.NewMarketAdded(*market) : b.MarketRemoved(*market); });
    }
}

/// The floating note of a draft: it owns its tween, so that it goes when the note does.
class DraftNote final : public Component {
public:
    void Rise() {
        const float startY = Transform().LocalPosition().y;
        const Vector2 startXY(Transform().LocalPosition());
        CanvasGroup& group = Owner().GetOrAdd<CanvasGroup>();
        const Handle<DraftNote> self(*this);
        _tween.StartTween(FloatTweenZk(kDraftSeconds, EaseType::Linear, 0, 1,
                                       [self, startXY, startY, &group](float v) {
                                           if (!self) {
                                               return;
                                           }
                                           self->Transform().SetLocalPosition({startXY.x, startY + kDraftRise * v, 0});
                                           if (v > kDraftFadeFrom) {
                                               group.SetAlpha(1 - (v - kDraftFadeFrom) / (1 - kDraftFadeFrom));
                                           }
                                       })
                              .Then([self] {
                                  if (self) {
                                      self->Owner().Destroy();
                                  }
                              }),
                          this);
    }

private:
    TweenRunnerZk _tween;
};

}  // namespace

void KelvSessionScene::TerritoryConqueredEvent(const std::vector<KelvConquerData>& conquered, bool automatic) {
    const MapDetails& map = Session->Map();
    bool anyByUs = false;
    for (const KelvConquerData& data : conquered) {
        const bool byUs = data.PlayerID && *data.PlayerID == KelvSession::LocalPlayerID;
        anyByUs |= byUs;
        const KelvRewardLocation location(data.Location);
        if (location.IsTerritory()) {
            const TerritoryIDType t = location.TerritoryID();
            Assert::Fatal(map.Territories.contains(t), "Invalid terr ID");
            UpdateTerritory(t);
            for (const auto& [neighbour, connection] : map.Territories.at(t).ConnectedTo) {
                UpdateTerritory(neighbour);
            }
            CheckForVictory();
            if (byUs) {
                CheckConquerTerritoryAchievement(t);
                if (!data.Reward.IsEmpty()) {
                    ReceivedReward(data.Reward, data.Location, "", true, true);
                }
            }
        } else if (!location.IsBonus()) {
            throw std::logic_error("Not implemented: location " + data.Location);
        }
        if (data.Reward.Asset && !byUs && data.TakingFromOpt == SessionPlayer) {
            Logging::Log(kKelvConquestArea, "Asset was taken from us by " +
                                                (data.PlayerID ? data.PlayerID->ToString() : std::string("nobody")) +
                                                ": " + data.Reward.Asset->ID);
            TellBodies(*this, *data.Reward.Asset, false);
        }
    }
    if (anyByUs) {
        UpdateBonusLinks();
    }
    // An inspected territory or bonus may have changed hands.
    if (InspectBody) {
        InspectBody->Refresh();
    }
    UpdateAfterTick("TerritoryConqueredEvent");
    if (CheckForVictory()) {
        // The tab bodies still learn of what the winning conquest brought; nothing is animated over the victory.
        for (const KelvConquerData& data : conquered) {
            ReceivedReward(data.Reward, data.Location, "", false, false);
        }
        return;
    }
    const int revision = _impl->SessionRevision;
    TimerVM::Delay("PostTerritoryConquer", 1,
                   [alive = Handle<KelvSessionScene>(*this), revision, conquered, automatic] {
                       if (alive && alive->_impl->SessionRevision == revision && !alive->TickingStopped()) {
                           alive->PostTerritoryConquer(conquered, automatic);
                       }
                   });
}

void KelvSessionScene::PostTerritoryConquer(const std::vector<KelvConquerData>& conquered, bool automatic) {
    if (DisplayedVictoryDialog()) {
        // The level was won in the meantime: the tab bodies still learn of what the bonuses brought, and nothing
        // is shown over the victory.
        for (const KelvConquerData& data : conquered) {
            if (KelvRewardLocation(data.Location).IsBonus() && data.PlayerID == KelvSession::LocalPlayerID) {
                ReceivedReward(data.Reward, data.Location, "", false, false);
            }
        }
        return;
    }
    std::string entries;
    for (const KelvConquerData& data : conquered) {
        entries += (entries.empty() ? "" : ", ") + (data.PlayerID ? data.PlayerID->ToString() : std::string()) +
                   " Asset=" + (data.Reward.Asset ? data.Reward.Asset->ID : std::string("NoAsset")) + " TakingFrom=" +
                   (data.TakingFromOpt ? data.TakingFromOpt->PlayerID.ToString() : std::string("NoTakingFrom"));
    }
    Logging::Log(kKelvConquestArea, "PostTerritoryConquer: " + entries);

    std::vector<TerritoryIDType> territories;
    std::optional<PlayerIDType> conqueror;
    std::vector<const KelvConquerData*> bonuses;
    for (const KelvConquerData& data : conquered) {
        const KelvRewardLocation location(data.Location);
        if (location.IsTerritory()) {
            if (territories.empty()) {
                conqueror = data.PlayerID;
            }
            territories.push_back(location.TerritoryID());
        } else if (location.IsBonus() && !data.Reward.IsEmptyAndNoMoneyPerSec()) {
            bonuses.push_back(&data);
        }
    }
    auto territoryAnimation = [&] { DoTerritoryConquerAnimation(territories, conqueror, automatic); };
    if (bonuses.empty()) {
        Assert::Fatal(!territories.empty(), "No bonuses and no terrs");
        territoryAnimation();
        Audio::Play(ConquerAudio);
        return;
    }
    std::vector<KelvConquerData> moneyBonuses, otherBonuses;
    double moneyPerSecond = 0;
    for (const KelvConquerData* data : bonuses) {
        if (data->Reward.IsEmpty()) {
            moneyBonuses.push_back(*data);
            moneyPerSecond += data->Reward.MoneyPerSec;
        } else {
            otherBonuses.push_back(*data);
        }
    }
    if (moneyPerSecond < 0 && otherBonuses.empty()) {
        PostBonusConquer(moneyBonuses, otherBonuses);
        Audio::Play("Audio_KelvNegativeBonus");
        return;
    }
    if (!ConfigurationVM::KelvBonusCameraMovement.Get() || ReadOnly() || IsBattle()) {
        territoryAnimation();
        PostBonusConquer(moneyBonuses, otherBonuses);
    } else {
        // The camera goes to the largest bonus taken; the earlier one wins a tie.
        const MapDetails& map = Session->Map();
        const KelvConquerData* largest = nullptr;
        std::size_t most = 0;
        for (const KelvConquerData* data : bonuses) {
            const std::size_t size = map.Bonuses.at(KelvRewardLocation(data->Location).BonusID()).Territories.size();
            if (!largest || size > most) {
                largest = data;
                most = size;
            }
        }
        DoBonusConquerAnimation(KelvRewardLocation(largest->Location).BonusID(), map,
                                [this, moneyBonuses, otherBonuses] { PostBonusConquer(moneyBonuses, otherBonuses); });
    }
    Audio::Play(Session->ChallengeLevelID ? ConquerAudio : std::string("Audio_KelvBonusCapture"));
}

void KelvSessionScene::PostBonusConquer(const std::vector<KelvConquerData>& moneyBonuses,
                                        const std::vector<KelvConquerData>& otherBonuses) {
    for (const auto* list : {&moneyBonuses, &otherBonuses}) {
        for (const KelvConquerData& data : *list) {
            UpdateBonusLink(KelvRewardLocation(data.Location).BonusID());
        }
    }
    const MapDetails& map = Session->Map();
    if (!moneyBonuses.empty() && ConfigurationVM::KelvBalloonBonus.Get() && !ReadOnly() && !IsBattle()) {
        std::string message;
        for (const KelvConquerData& data : moneyBonuses) {
            const BonusIDType bonus = KelvRewardLocation(data.Location).BonusID();
            const std::string& name = map.Bonuses.at(bonus).Name;
            const std::string earns = Amount(SessionPlayer->ActualBonusMoneyPerSec(bonus));
            message += (message.empty() ? "" : "\n\n") +
                       (data.Reward.MoneyPerSec < 0
                            ? "The bonus " + name + " costs you ￦" + earns + " money per second to maintain. Enjoy."
                            : "You captured " + name + "!  It earns you ￦" + earns + " money per second");
        }
        CreateBonusBalloon(message);
    }
    for (const KelvConquerData& data : otherBonuses) {
        if (data.PlayerID && *data.PlayerID == KelvSession::LocalPlayerID) {
            const std::string& name = map.Bonuses.at(KelvRewardLocation(data.Location).BonusID()).Name;
            ReceivedReward(data.Reward, data.Location, "You captured " + name + "!  ", false, true);
        }
    }
}

void KelvSessionScene::ReceivedReward(const KelvReward& reward, const std::string& location, const std::string& prefix,
                                      bool playSound, bool popBalloonsOrDialogs) {
    KelvAsset* asset = Owned(*SessionPlayer, reward);
    auto* mortar = dynamic_cast<KelvAssetMortar*>(asset);
    if (asset) {
        Logging::Log(kKelvConquestArea, "Received asset: " + asset->ID);
        TellBodies(*this, *asset, true);
        Tabs->RefreshVisibility();
    }
    if ((asset && !mortar) || reward.Recipe || reward.Cache || reward.Attack) {
        if (popBalloonsOrDialogs) {
            CreateBalloon(reward.Asset, reward.Recipe, reward.Cache, reward.Attack, prefix);
        }
        if (playSound && !Session->ChallengeLevelID) {
            Audio::Play("Audio_KelvAcquireAsset");
        }
    }
    if (reward.Power) {
        KelvPlayerVM::Save("ConqueredPower", false);
        if (IAPBody) {
            IAPBody->Refresh();
        }
        if (popBalloonsOrDialogs) {
            const auto status = SessionPlayer->PowerStatus.find(location);
            CreatePowerBalloon(
                KelvPower::Name(*reward.Power),
                status != SessionPlayer->PowerStatus.end() && status->second == KelvPowerClaimStatus::NeedsToBeClaimed,
                prefix);
        }
        if (playSound) {
            Audio::Play("Audio_KelvAcquireAsset");
        }
    }
    if (!popBalloonsOrDialogs) {
        return;
    }
    if (reward.Arena && ConfigurationVM::KelvArenaDialog.Get()) {
        OpenArenaDialog(*reward.Arena);
    }
    if (reward.DigSite) {
        ClearUndugDigCache();
        if (ConfigurationVM::KelvDigSiteDialog.Get()) {
            OpenDigSiteDialog(*reward.DigSite, location);
        }
    }
    if (mortar && ConfigurationVM::KelvMortarDialog.Get()) {
        OpenMortarDialog(*mortar);
    }
}

void KelvSessionScene::CheckConquerTerritoryAchievement(TerritoryIDType territoryID) {
    if (Session->ChallengeLevelID || IsBattle() || Recording()) {
        return;
    }
    const auto& costs = Session->Level().TerritoryCost;
    const auto found = costs.find(territoryID);
    const double cost = found == costs.end() ? 0 : found->second;
    std::vector<AchievementEnum> reached;
    for (const Threshold& threshold : kConquerThresholds) {
        if (cost >= threshold.AtLeast) {
            reached.push_back(threshold.Achievement);
        }
    }
    if (!reached.empty()) {
        ClientSideAchievementVM::Award(reached);
    }
}

void KelvSessionScene::DoTerritoryConquerAnimation(const std::vector<TerritoryIDType>& territories,
                                                   std::optional<PlayerIDType> conqueror, bool automatic) {
    // Asked now, not later: the screen disposes its map as it is destroyed, and a conquest reported in that last
    // moment has no map left to light up.
    if (DebugWords::Has("SkipConquerAnimation") || territories.empty() || !MapRender || MapRender->VM().IsDisposed()) {
        return;
    }
    KelvSessionSceneSteps::HighlightTerritories(*this, territories, kTerritoryHighlightSeconds);
    MapRenderVM& mapVM = MapRender->VM();
    TimerVM::Delay("KelvSessionScene", kTerritoryHighlightMs, Both(*this, mapVM).Bind([this, &mapVM] {
        mapVM.DehighlightTerritories();
        StopGlow();
    }));
    Object* world = GetScene() ? GetScene()->WorldRoot().Get() : nullptr;
    if (conqueror && world) {
        const GameColor ours = KelvSessionScene::OurColor();
        GameColor color = ours;
        if (*conqueror != KelvSession::LocalPlayerID) {
            const auto other = Session->Players.find(*conqueror);
            if (other != Session->Players.end()) {
                color = other->second->OpponentColor(ours);
            }
        }
        const Rect bounds = MapRender->GetBoundsWorld(territories);
        ParticleEffects::CreateBurst(*world, Vector3(bounds.Center(), 0), std::min(bounds.Width, bounds.Height) / 2,
                                     Utility::ColorFromGameColor(color), false, true, kBurstSeconds, kBurstRate);
    }
    if (territories.size() == 1 && !automatic && InspectBody && Tabs->InspectTabIsOpenAndVisible()) {
        InspectBody->InspectTerritory(territories.front());
    }
}

void KelvSessionScene::DoBonusConquerAnimation(BonusIDType bonusID, const MapDetails& map, std::function<void()> cont) {
    const BonusDetails& bonus = map.Bonuses.at(bonusID);
    const std::vector<TerritoryIDType> territories(bonus.Territories.begin(), bonus.Territories.end());
    // Asked now, not later: a bonus taken as the screen goes finds its map disposed, and the rest of the conquest
    // still runs without the camera flight.
    if (territories.empty() || !MapRender || MapRender->VM().IsDisposed()) {
        cont();
        return;
    }
    KelvSessionSceneSteps::HighlightTerritories(*this, territories, kBonusHighlightSeconds);
    StopGlow();
    if (Object* world = GetScene() ? GetScene()->WorldRoot().Get() : nullptr) {
        const Rect bounds = MapRender->GetBoundsWorld(territories);
        _impl->PlayingGlow =
            ParticleEffects::CreateGlow(*world, Vector3(bounds.Center(), 0), std::min(bounds.Width, bounds.Height));
        // The glow goes with the highlight: when the map lets go of it, or when its time is up.
        const int glow = ++_impl->GlowCount;
        TimerVM::Delay("KelvBonusGlow", kBonusHighlightMs, Token().Bind([this, glow] {
            if (_impl->GlowCount == glow) {
                StopGlow();
            }
        }));
    }
    if (InspectBody && Tabs->InspectTabIsOpenAndVisible()) {
        InspectBody->InspectBonus(bonus);
    }
    // A bonus that already shows, as one taken by the player's own tap does, keeps the camera still, so that the
    // next tap lands where the player aims; it glows for as long as a flight would take before its balloon comes.
    MapCamera& camera = MapRender->MapCamera();
    std::vector<PointVM> middles;
    for (const TerritoryIDType t : territories) {
        middles.push_back(map.Territories.at(t).MiddlePoint());
    }
    if (std::ranges::all_of(middles, [&camera](const PointVM& middle) {
            return camera.IsOnScreen({middle.X / kSvgUnitsPerWorldUnit, -middle.Y / kSvgUnitsPerWorldUnit, 0});
        })) {
        TimerVM::Delay("KelvBonusShown", kBonusHighlightMs, Token().Bind(std::move(cont)));
        return;
    }
    camera.AnimateTo(RectangleVM::EncapsulatePoints(middles, 0),
                     MapCamera::FlightOptions{.AnimateEvenIfAlreadyOnScreen = true, .Seconds = kBonusHighlightSeconds},
                     Token().Bind(std::move(cont)));
}

void KelvSessionScene::StopGlow() {
    if (const std::function<void()> stop = std::exchange(_impl->PlayingGlow, {})) {
        stop();
    }
}

void KelvSessionScene::DoDraftAnimation(double armies, Vector2 screenPos) {
    if (VideoMode()) {
        return;
    }
    Object& note =
        Row(Line("Drafted " + Utility::InTone(Theme::kArmiesTone, "₳" + Large::FormatNumber(armies, true, 2)))
                .Tint(kWhite))
            .Padding(kDraftPaddingAcross, kDraftPaddingDown)
            .Background(kDraftPlate)
            .Radius(Theme::kControlRadius)
            .Named("DraftContainer")
            .AddTo(GenericContainer());
    note.Add<ContentSizeFitter>(FitMode::PreferredSize, FitMode::PreferredSize);
    note.GetOrAdd<CanvasGroup>().SetBlocksRaycasts(false);
    ForceLayoutPass();
    engine::RectTransform& rect = note.RectTransform();
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    note.Transform().SetLocalPosition({GenericContainer().RectTransform().ScreenToLocal(screenPos), 0});
    Utility::ClampToCanvas(note, false);
    note.Add<DraftNote>().Rise();
    Audio::Play("Audio_KelvDraft");
}

void KelvSessionScene::TechPurchased(PlayerIDType player, const KelvTech& tech) {
    if (player != KelvSession::LocalPlayerID) {
        return;
    }
    Tabs->RefreshVisibility();
    RedNumbers->Refresh();
    if (tech.Type == KelvTechType::MoneyFromBonuses) {
        UpdateBonusLinks();
    }
    std::size_t owned = 0;
    for (const auto& [type, list] : SessionPlayer->Techs) {
        owned += list.List.size();
    }
    if (owned < Session->Level().Techs.size() || !Session->LevelID || Session->ChallengeLevelID || IsBattle() ||
        Recording()) {
        return;
    }
    for (const AchievementList::KelvLevelAchievements& entry : AchievementList::KelvLevelAchievements::All()) {
        if (entry.LevelID == *Session->LevelID) {
            ClientSideAchievementVM::Award(entry.AllTechsAchievement);
        }
    }
}

}  // namespace quorvel

#include "client/idle/session/powers/kelv_use_power.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "client/idle/dialogs/artifacts/kelv_panel_text.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/powers/targets/kelv_power_targets.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/idle/tabs/session_bodies/kelv_scene_host.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/platform/account/client_side_achievement_vm.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/idle_pictures.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel::KelvUsePower {
namespace {

using namespace engine;
namespace Large = LargeNumberFormatter;

constexpr float kPopupFont = 20;

/// The multi-level dialog opened last; at most one is open at a time.
engine::Handle<KelvTabBodyIAPMultiLevelDialog>& MultiLevelDialog() {
    return RunState<engine::Handle<KelvTabBodyIAPMultiLevelDialog>>();
}

std::string Figure(double value, bool suppressPartial = false) {
    return Large::FormatNumber(value, suppressPartial, 2, 0, false);
}

}  // namespace

void PopMercenaryBalloon(StackRef, KelvSessionScene& root, double mercs) {
    root.PopMercenaryBalloon(mercs);
}

void PopMarketRaidBalloon(StackRef, KelvSessionScene& root,
                          const Dictionary<KelvResourceType, double>& resourcesRaided) {
    root.PopMarketRaidBalloon(resourcesRaided);
}

void UsePower(StackRef stack, int powerMultiplier, KelvSessionScene& root, KelvPowerType power,
              std::function<void()> onUse) {
    const int m = powerMultiplier;
    KelvSessionPlayer& sp = *root.SessionPlayer;
    KelvSceneHost host(root);
    auto spend = [onUse = std::move(onUse)] {
        onUse();
        Audio::Play("Audio_KelvIAP");
    };
    switch (power) {
        case KelvPowerType::AdvanceTimeHour:
            spend();
            root.TakeAction("UsePower", [&] { KelvPower::ApplyAdvanceTime(sp, TimeSpan::FromHours(m)); });
            root.TimeWarpAnimation();
            KelvPlayerVM::Save("TimeWarp", false);
            return;
        case KelvPowerType::FreeCache: {
            spend();
            KelvCache cache;
            root.TakeAction("UsePower", [&] { cache = KelvPower::ApplyFreeCache(sp, m); });
            root.PopCacheBalloon(cache, "");
            return;
        }
        case KelvPowerType::RemoveFog25: {
            int n = 0;
            root.TakeAction("UsePower", [&] { n = KelvPower::ApplyRemoveFog(sp, 150 * m); });
            if (n <= 0) {
                AlertVM::DoPopup(stack, "No territories to unfog", kPopupFont);
                return;
            }
            spend();
            root.UpdateAllTerritories();
            return;
        }
        case KelvPowerType::SuperchargeArmyCamp5m:
            SelectArmyCamp(host, "Which army camp would you like to supercharge?", false, true,
                           [&root, m, spend](KelvAssetArmyCamp& camp) {
                               spend();
                               root.TakeAction("UsePower", [&] {
                                   KelvPower::ApplySuperchargeArmyCamp(*root.SessionPlayer, camp,
                                                                       TimeSpan::FromMinutes(5.0 * m));
                               });
                               root.Tabs->HighlightArmyCamp(camp);
                           });
            return;
        case KelvPowerType::SuperchargeMine5m:
            SelectMine(
                host, "Which mine would you like to supercharge?", false, true, [&root, m, spend](KelvAssetMine& mine) {
                    spend();
                    root.TakeAction("UsePower", [&] {
                        KelvPower::ApplySuperchargeMine(*root.SessionPlayer, mine, TimeSpan::FromMinutes(10.0 * m));
                    });
                    root.Tabs->HighlightMine(mine);
                });
            return;
        case KelvPowerType::MarketRaid50:
            SelectMarket(
                host, "Which market would you like to raid?", [stack, &root, m, spend](KelvAssetMarket& market) {
                    spend();
                    Dictionary<KelvResourceType, double> raided;
                    root.TakeAction("UsePower",
                                    [&] { raided = KelvPower::ApplyMarketRaid(*root.SessionPlayer, market, m, true); });
                    PopMarketRaidBalloon(stack, root, raided);
                });
            return;
        case KelvPowerType::InspireMercenaries: {
            std::vector<Node> rows;
            for (const auto& camp : Owned<KelvAssetMercenaryCamp>(sp)) {
                const std::string text =
                    Utility::InTone(Theme::kArmiesTone, "₳" + Figure(camp->NumArmiesLeft, true)) + " available for " +
                    Utility::InTone(Theme::kMoneyTone, "￦" + Figure(camp->ActualCostPerArmy(sp))) + " each";
                rows.push_back(TargetOption({Line(text)}, true, [stack, &root, m, spend, camp] {
                    if (camp->NumArmiesLeft <= 0) {
                        AlertVM::DoPopup(stack, "This camp has no armies.", kPopupFont);
                        return;
                    }
                    spend();
                    double mercs = 0;
                    root.TakeAction("UsePower", [&] {
                        mercs = KelvPower::ApplyInspireMercenaries(*root.SessionPlayer, *camp, 1.0, m);
                    });
                    PopMercenaryBalloon(stack, root, mercs);
                }));
            }
            OpenTargetList(host, "Which mercenary camp would you like to take the armies from?", std::move(rows));
            return;
        }
        case KelvPowerType::SkipLevel: {
            const std::optional<KelvLevelIDType> next = KelvPlayerVM::SkipHighestLevel(m);
            if (!next) {
                AlertVM::DoPopup(stack, "You already have all levels unlocked", kPopupFont);
                return;
            }
            KelvPlayer& player = KelvPlayerVM::Current();
            player.RecordLog("SkipLevel " +
                             (player.HighestLevelWon ? std::to_string(player.HighestLevelWon->GetValue()) : ""));
            spend();
            const KelvLevelInfo& level = KelvLevelInfo::GetLevelByID(*next);
            AlertVM::DoPrompt(stack, "You've unlocked the level \"" + level.Name + "\".  Do you want to start it now?",
                              {"Yes", "No"}, [stack, &level](int button) {
                                  if (button == 0) {
                                      KelvUtility::StartLevel(stack, level, false);
                                  }
                              });
            return;
        }
        case KelvPowerType::MultiLevel: {
            if (auto* open = MultiLevelDialog().Get()) {
                open->CloseDialog();
            }
            auto menuRow = [stack](Object& rows, const KelvLevelInfo& level,
                                   std::function<void(const KelvLevelInfo&)> selected) {
                CreateView<KelvMainMenuRow>(&rows, stack, level, std::move(selected));
            };
            auto& dialog = ShowDialog<KelvTabBodyIAPMultiLevelDialog>(
                root.GenericContainer(), stack, menuRow, [stack, spend](const KelvLevelInfo& chosen) {
                    Message::GetServerTimeAsync(WaitDialogVM::During(
                        stack, "Starting level...", "MultiLevel",
                        [stack, spend, level = chosen](Reply<DateTime> reply) {
                            reply.Require();
                            const auto& present = KelvLocalStoragePersistence::PresentIndexes();
                            int index = 0;
                            for (const auto& entry : present) {
                                index = std::max(index, entry.Index + 1);
                            }
                            // The power is spent only once the level and its map are in hand.
                            KelvUtility::StartLevelWithoutOverwriteCheck(stack, level, index, true, [spend, level] {
                                KelvPlayerVM::Current().RecordLog("MultiLevel " + std::to_string(level.ID.GetValue()));
                                spend();
                            });
                        }));
                });
            MultiLevelDialog() = dialog;
            return;
        }
    }
    throw std::runtime_error("usepower");
}

void Install() {
    KelvSceneHost::PowerFlow() = [](KelvSessionScene& scene, int multiplier, KelvPowerType power,
                                    std::function<void()> onUse) {
        UsePower(scene.Stack(), multiplier, scene, power, std::move(onUse));
    };
}

}  // namespace quorvel::KelvUsePower

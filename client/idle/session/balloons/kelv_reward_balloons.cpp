/*
 * Opens the balloons and notices that tell the player what a level has just given them, such as
 * assets, recipes, caches, powers and arena rewards. A handler first checks whether it may speak,
 * then takes a balloon, usually from `ClearStandingBalloon`, and calls `Init` with the target,
 * icon, text and an optional row builder. Anything that decides where or when the balloon opens
 * must be set before `Init`. `PostCreateOrDismissBalloon` runs right after a balloon is made and
 * again as its close action. Automatic behaviours use a single timed notice above the tab panel
 * instead.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "client/idle/notifications/local_notification_scheduler.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_session_scene_parts.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/map/view/army_number_atlas.hpp"
#include "client/platform/account/client_side_achievement_vm.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/idle_pictures.hpp"
#include "client/ui/utility/placement.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/layout/fitters.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_asset_names.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"

namespace quorvel {
namespace {

using namespace engine;
namespace Large = LargeNumberFormatter;

constexpr auto kKelvRewardBalloonsArea = "KelvSessionScene";
/// Every balloon's icon takes this width, so that the headers beside them line up.
constexpr float kBalloonIcon = 35;
/// An automatic behaviour's notice stays this long before it fades.
constexpr int kAutoNoticeMs = 4000;

// `PopMercenaryBalloon` is the one caller that passes true for `suppressPartial`; the others take
// the default.
std::string Money(double amount, bool suppressPartial = false) {
    return Large::FormatNumber(amount, suppressPartial, 2);
}

/// The map's own glyph for the structure, as the army numbers show it.
std::function<Node()> AtlasIcon(StructureType type) {
    // The type is captured by value, because the function is handed to the balloon and may run
    // after this call has returned.
    return [type] {
        const ArmyNumberTextureCoords& glyph = ArmyNumberTextureCoords::GetFromIcon(type);
        return Node(ArmyNumbersExtenz::MakeRawImage(glyph)).Size(kBalloonIcon, glyph.HeightAtWidth(kBalloonIcon));
    };
}

/// The tip of a tab button's top edge in the window's pixels, while the button shows.
std::optional<Vector2> TopOf(const ButtonRef& button) {
    // A hidden button has no useful place on screen. With no point the balloon opens without a
    // target instead of pointing at an empty spot.
    if (!button || !button->Owner().IsActiveInHierarchy()) {
        return std::nullopt;
    }
    const RectTransform& rect = button->Owner().RectTransform();
    // The local rectangle is carried to the window and its bounds taken, with y up, so `YMax` is
    // the top edge. A button at X 100, Y 0, 60 wide and 40 high gives the point (130, 40).
    const Rect screen = rect.FlatToScreen().Bounds(rect.LocalRect());
    return Vector2(screen.X + screen.Width / 2, screen.YMax());
}

/// Where a balloon's arrow points, and the tab button there: opening that tab shows what the balloon tells of, and
/// puts the balloon away rather than leaving it over the page.
struct BalloonTarget {
    // Empty when the control is missing or hidden; the balloon then opens without a target.
    std::optional<Vector2> Point;
    // Empty when the target is not a tab, as with the attack button of a battle; no click then
    // closes the balloon.
    ButtonRef Tab;
};

// The position is read here and not followed afterwards, so the layout must be up to date before
// the call.
BalloonTarget AtTab(const ButtonRef& button) {
    return {TopOf(button), button};
}

// The counterpart of `TopOf` for arrows that point up from below. It takes a null object, so the
// result of a `Find` can be passed straight in. With y up, `screen.Y` is the bottom edge: an
// object at X 100, Y 700 and 60 wide gives (130, 700).
std::optional<Vector2> BottomOf(Object* object) {
    if (!object || !object->IsActiveInHierarchy()) {
        return std::nullopt;
    }
    const RectTransform& rect = object->RectTransform();
    const Rect screen = rect.FlatToScreen().Bounds(rect.LocalRect());
    return Vector2(screen.X + screen.Width / 2, screen.Y);
}

/// One extra row of a balloon: an optional resource's picture and a line of text.
void AddRow(Object& additional, std::optional<KelvResourceType> icon, const std::string& text, bool named = true) {
    Node line = Line(text).Tint(Theme::kOnBalloon).Grow();
    if (named) {
        // The resource rows of the market and arena balloons pass false and leave their text
        // without this name.
        line = line.Named("ResourceLabel");
    }
    // Without an icon the row holds the text alone, with no gap kept where a picture would stand.
    Node row = icon ? Row(Picture({}, Assets::GetSprite(IdlePictures::Resource(*icon)))
                              .Size(Theme::kIconSize)
                              .Tint(IdlePictures::ResourceTint(*icon)),
                          line)
                    : Row(line);
    row.Gap(Theme::kDenseGap).Padding(Theme::kDenseGap, 0).Named("ResourceLabelContainer").AddTo(additional);
}

// A recipe is shown under the name of the resource it produces, so renaming that resource renames
// the recipe in the balloons too.
std::string ProductName(const KelvRecipe& recipe) {
    return KelvResource::Get(recipe.Produces).Name;
}

}  // namespace

// Returns a balloon that is prepared but not yet filled: the caller still has to call `Init`.
// Between the two calls it may add handlers, as the arena balloon does with `Opened`. The flag and
// the list of controls are set here because `Init` may already look for a place to open.
KelvBalloon& KelvSessionScene::ClearStandingBalloon() {
    KelvBalloon& balloon = KelvBalloon::Create(GenericContainer(), Stack());
    balloon.GivesWay = true;
    // Found by name, so a renamed top bar would silently drop off the list and balloons could then
    // open over it.
    if (Object* topBar = Owner().Find("TopBar")) {
        balloon.KeepsClearOf.emplace_back(*topBar);
    }
    if (Tabs) {
        balloon.KeepsClearOf.emplace_back(Tabs->Owner());
    }
    // Either panel may be absent, and an empty reference must not get into the list.
    for (const ObjectRef& battle : {BattlePanel, BattleTopLeft}) {
        if (battle) {
            balloon.KeepsClearOf.push_back(battle);
        }
    }
    return balloon;
}

// Opens at most one balloon per call, chosen in the order asset, recipe, cache, attack. When a
// recipe arrives together with a mine, army camp, smelter or crafter, the asset's balloon opens
// and the recipe is mentioned in its message.
void KelvSessionScene::CreateBalloon(const std::shared_ptr<KelvAsset>& assetOpt,
                                     const std::shared_ptr<const KelvRecipe>& recipeOpt,
                                     const std::optional<KelvCache>& cacheOpt,
                                     std::optional<KelvBattleAttack> attackOpt, const std::string& prefix) {
    // In a battle only a call that carries an attack goes on. A read-only scene, or one that is
    // telling of the time away, shows nothing.
    if (ReadOnly() || (IsBattle() && !attackOpt) || TellsOfTimeAway()) {
        return;
    }
    // A mortar has no balloon of its own: its dialog tells of it. The recipe, cache or attack that came with it
    // still gets its balloon.
    const bool mortar = dynamic_cast<const KelvAssetMortar*>(assetOpt.get()) != nullptr;
    // With the mortar taken out, the chain of casts below finds no asset and goes on to the
    // recipe, cache or attack.
    const std::shared_ptr<KelvAsset> asset = mortar ? nullptr : assetOpt;
    // Without this return a mortar that came alone would fall through to the fatal assert at the
    // end of the chain.
    if (mortar && !recipeOpt && !cacheOpt && !attackOpt) {
        return;
    }
    KelvSessionPlayer& sp = *SessionPlayer;
    const bool fade = FadeBalloons();
    // The tab that the reward has just made appear takes its place in the bar first, so the arrow finds it.
    ForceLayoutPass();
    // The common path of every branch except the cache's. It captures by reference, which holds
    // only because it is called before this method returns; it must not be stored. The row
    // builders do outlive the call, so they have captures of their own.
    auto open = [&](const StoredOption& flag, const BalloonTarget& target, KelvBalloon::Arrow arrow,
                    std::function<Node()> icon, const std::string& header, const std::string& message,
                    std::function<void(Object&)> rows = {}) {
        // A kind of balloon that the player has switched off ends here, before a balloon is made
        // and without a call to `PostCreateOrDismissBalloon`.
        if (!flag.Get()) {
            return;
        }
        KelvBalloon& balloon = ClearStandingBalloon().Init(
            fade, target.Point, arrow, std::move(icon), header, prefix + message, std::move(rows),
            [this] { PostCreateOrDismissBalloon(); }, true);
        // Both are needed: a hidden tab button yields no point, and the attack button yields no
        // tab. `Close` plays the closing animation and then runs the same close action as any
        // other dismissal.
        if (target.Point && target.Tab) {
            target.Tab->Clicked.Add(balloon, [&balloon] { balloon.Close(); });
        }
        // Runs as soon as the balloon is made, even if it is still waiting for room to open.
        PostCreateOrDismissBalloon();
    };
    // Starts with a space so that it can be appended straight after a finished sentence, and is
    // empty when no recipe came.
    const std::string recipeSentence =
        recipeOpt ? " It comes with the " + ProductName(*recipeOpt) + " recipe" : std::string();
    // The title goes through `Literal`, while the names inside the message do not, since the
    // message is plain text. Only mines and army camps use it; the other branches have fixed
    // headers.
    const std::string title = asset ? RichTextUtility::Literal(KelvAssetTitle(*asset, *Session)) : std::string();
    // "a mine named Copper Hill", or for one that the level only labels, "a mine in Peru"; the message is plain text.
    const auto acquired = [&](const std::string& kind) {
        // Dereferences the asset, so it may be called only inside a branch whose cast has
        // succeeded.
        const std::optional<std::string> place = KelvAssetPlace(*asset, *Session);
        return place ? kind + " in " + *place : kind + " named " + asset->ID;
    };

    // A cast of a null pointer gives null, so with no asset each cast in this chain fails and
    // control reaches the recipe branch.
    if (auto* mine = dynamic_cast<KelvAssetMine*>(asset.get())) {
        open(ConfigurationVM::KelvBalloonMine, AtTab(Tabs->MinesBtn), KelvBalloon::Arrow::LeftDown,
             AtlasIcon(StructureType::Mine), title,
             "You acquired " + acquired("a mine") +
                 "!  It produces the following resources and can be upgraded to produce more:" + recipeSentence,
             [this, mine](Object& additional) {
                 // One row for each resource of the mine, with the rate worked out for the
                 // session's player when the rows are built.
                 for (const auto& [type, share] : mine->Resources) {
                     AddRow(additional, type,
                            Money(mine->ResourcesPerSec(*SessionPlayer, type, std::nullopt, false)) + " " +
                                KelvResource::Get(type).Name + " / second");
                 }
             });
    } else if (auto* camp = dynamic_cast<KelvAssetArmyCamp*>(asset.get())) {
        // The rate is part of the message, so it is worked out now, unlike a mine's rates, which
        // are worked out as the rows are built.
        open(ConfigurationVM::KelvBalloonArmyCamp, AtTab(Tabs->ArmyCampsBtn), KelvBalloon::Arrow::LeftDown,
             AtlasIcon(StructureType::ArmyCamp), title,
             "You acquired " + acquired("an army camp") + "!  It produces ₳" + Money(camp->ArmiesPerSecond(sp, 0)) +
                 " per second and can be upgraded to produce more." + recipeSentence);
    } else if (auto* smelter = dynamic_cast<KelvAssetSmelterOrCrafter*>(asset.get())) {
        // One asset class serves both buildings. They share the option and the tab, and differ
        // only in glyph, header and message.
        if (smelter->IsSmelter) {
            open(ConfigurationVM::KelvBalloonSmelterCrafter, AtTab(Tabs->SmeltersBtn), KelvBalloon::Arrow::MidDown,
                 AtlasIcon(StructureType::Smelter), "Smelter",
                 "You acquired a smelter!  It converts ores into metal bars that you can sell or use on upgrading "
                 "technologies." +
                     recipeSentence);
        } else {
            open(ConfigurationVM::KelvBalloonSmelterCrafter, AtTab(Tabs->SmeltersBtn), KelvBalloon::Arrow::MidDown,
                 AtlasIcon(StructureType::Crafter), "Crafter",
                 "You acquired a crafter!  It creates items that you can sell or use on upgrading technologies." +
                     recipeSentence);
        }
    } else if (auto* mercs = dynamic_cast<KelvAssetMercenaryCamp*>(asset.get())) {
        open(ConfigurationVM::KelvBalloonMercenaryCamp, AtTab(Tabs->ArmyCampsBtn), KelvBalloon::Arrow::LeftDown,
             AtlasIcon(StructureType::MercenaryCamp), "Mercenary Camp",
             "You found a mercenary camp!  Here you can purchase armies (₳) for ￦" +
                 Money(mercs->ActualCostPerArmy(sp)) + " each");
    } else if (auto* market = dynamic_cast<KelvAssetMarket*>(asset.get())) {
        open(ConfigurationVM::KelvBalloonMarket, AtTab(Tabs->ResourcesItemsBtn), KelvBalloon::Arrow::MidDown,
             AtlasIcon(StructureType::Market), "Market",
             "You found a market!  Here you can purchase the items listed below:", [this, market](Object& additional) {
                 // The price is asked for a quantity of 1, so each row tells what a single item
                 // costs.
                 for (const KelvResourceType type : market->ResourceTypesAvailable()) {
                     AddRow(additional, type,
                            KelvResource::Get(type).Name + " for ￦" + Money(market->CostToPurchase(*Session, type, 1)),
                            false);
                 }
             });
    } else if (auto* hospital = dynamic_cast<KelvAssetHospital*>(asset.get())) {
        // The message states twice this amount for territories within 4 spaces and the plain
        // amount elsewhere: with 50 saved it names 100 and 50. Both the doubling and the distance
        // are written out in the text here, so a change to the hospital's rule has to be repeated
        // in this branch.
        const double saved = hospital->ArmiesSaved(sp, false, std::nullopt);
        open(ConfigurationVM::KelvBalloonHospital, AtTab(Tabs->ArmyCampsBtn), KelvBalloon::Arrow::LeftDown,
             AtlasIcon(StructureType::Hospital), "Hospital",
             "You found a hospital!  When conquering territories within 4 spaces of this hospital you'll retain ₳" +
                 Money(saved * 2) + " armies and ₳" + Money(saved) +
                 " anywhere else.  You can upgrade the hospital to retain more.");
    } else if (asset) {
        // A new kind of asset needs a branch of its own above; until it has one, acquiring it
        // stops here with the name of its kind.
        Assert::Fatal(false, "asset {}", EnumName(asset->Kind()));
    } else if (recipeOpt) {
        // Reached only without an asset, or with a mortar, which was set aside above.
        const KelvRecipe& recipe = *recipeOpt;
        open(ConfigurationVM::KelvBalloonRecipe, AtTab(Tabs->SmeltersBtn), KelvBalloon::Arrow::MidDown,
             AtlasIcon(StructureType::Recipe), "Recipe: " + ProductName(recipe),
             "You acquired the " + ProductName(recipe) + " recipe for your " +
                 (recipe.IsSmelted ? "smelters" : "crafters") + "!",
             [this, recipeOpt](Object& additional) {
                 // The lambda holds its own copy of the shared pointer, which keeps the recipe
                 // alive until the rows are built. The amounts are those that apply to this
                 // player, for one unit of the product.
                 for (const auto& [type, amount] : recipeOpt->ActualRequires(*SessionPlayer)) {
                     AddRow(additional, type, "Consumes " + Money(amount) + " " + KelvResource::Get(type).Name);
                 }
                 AddRow(additional, recipeOpt->Produces, "Produces 1 " + ProductName(*recipeOpt));
                 // Ticks are passed on as seconds, so a recipe of 90 ticks is shown as taking 90
                 // seconds.
                 AddRow(additional, std::nullopt,
                        "Takes " + SharedUtility::TurnForFriendlyStringWithSeconds(
                                       TimeSpan::FromSeconds(recipeOpt->TicksForDisplay(*SessionPlayer, false))));
             });
    } else if (cacheOpt) {
        // The option is checked here because `PopCacheBalloon` does not look at it; whoever calls
        // that method directly gets the balloon whatever the option says.
        if (ConfigurationVM::KelvBalloonCache.Get()) {
            PopCacheBalloon(*cacheOpt, prefix);
        }
    } else if (attackOpt) {
        // The button is pointed at from below, hence its bottom edge and an arrow that points up.
        // If the panel or the button is missing, the null passes through `BottomOf` and the
        // balloon opens without a target.
        Object* attackBtn = BattleTopLeft ? BattleTopLeft->Find("AttackBtn") : nullptr;
        open(ConfigurationVM::KelvBalloonBattleAttack, BalloonTarget{BottomOf(attackBtn), {}},
             KelvBalloon::Arrow::TopLeftUp, AtlasIcon(StructureType::Attack),
             "Attack: " + std::string(KelvBattleAttackData::GetString(*attackOpt)),
             "You found an attack you can launch at another player!  This will " +
                 KelvBattleAttackData::Description(*attackOpt, false) +
                 ".  Click this button to launch it at your selected target.  You can change your target in the "
                 "Battle panel.");
    } else {
        // Reached only when the caller passed no asset, recipe, cache or attack at all.
        Assert::Fatal(false, "Nothing");
    }
}

// Tells of the cache in a sentence, in rows, or in both. A cache with only armies or only money
// names the amount in the sentence; one with both uses a general sentence and gives each its own
// row. Resources are listed in rows in either case.
void KelvSessionScene::PopCacheBalloon(const KelvCache& cache, const std::string& prefix) {
    if (TellsOfTimeAway()) {
        return;
    }
    KelvSessionPlayer& sp = *SessionPlayer;
    const double money = cache.ActualMoney(sp);
    const double armies = cache.ActualArmies(sp);
    // The kind of cache is judged by its own fields, while the amounts shown are what this player
    // actually receives.
    const bool multi = cache.Armies > 0 && cache.Money > 0;
    std::string sentence;
    if (cache.Armies > 0) {
        sentence = multi ? "You found a cache!" : "You found a cache of ₳" + Money(armies) + " armies!";
    } else if (cache.Money > 0) {
        sentence = "You found a cache of ￦" + Money(money) + " money!";
    } else {
        sentence = "You found a cache of resources!";
    }
    std::function<void(Object&)> rows;
    bool anyRow = multi;
    // Looks for at least one resource of which the player receives something. This must stay the
    // same test as the one in the row builder, or the balloon could be given a builder that adds
    // nothing.
    for (const auto& [type, amount] : cache.Resources) {
        anyRow |= cache.ActualResources(type, sp) > 0;
    }
    if (anyRow) {
        // The cache is copied into the lambda, because the parameter is only a reference and the
        // rows may be built after this method has returned.
        rows = [this, cache, multi, money, armies](Object& additional) {
            // With a single kind the amount already stands in the sentence, so a row would only
            // repeat it.
            if (multi && money != 0) {
                AddRow(additional, std::nullopt, "￦" + Money(money) + " Money");
            }
            if (multi && armies != 0) {
                AddRow(additional, std::nullopt, "₳" + Money(armies) + " Armies");
            }
            for (const auto& [type, amount] : cache.Resources) {
                if (const double received = cache.ActualResources(type, *SessionPlayer); received > 0) {
                    AddRow(additional, type, Money(received) + " " + KelvResource::Get(type).Name);
                }
            }
        };
    }
    // A cache belongs to no tab, so the balloon has no point and no arrow.
    ClearStandingBalloon().Init(
        FadeBalloons(), std::nullopt, KelvBalloon::Arrow::None, AtlasIcon(CacheIconType(cache)), "Cache",
        prefix + sentence, std::move(rows), [this] { PostCreateOrDismissBalloon(); }, true);
    PostCreateOrDismissBalloon();
}

void KelvSessionScene::CreatePowerBalloon(const std::string& powerName, bool needsToBeClaimed,
                                          const std::string& prefix) {
    // Done before the checks below, so the cached list is cleared even when no balloon is shown.
    ClearUnclaimedPowersCache();
    if (VideoMode() || TellsOfTimeAway()) {
        return;
    }
    // A power that still has to be claimed follows an option of its own, so the player can silence
    // one sort of power balloon and keep the other.
    const StoredOption& flag =
        needsToBeClaimed ? ConfigurationVM::KelvUnclaimedPowerBalloons : ConfigurationVM::KelvBalloonPower;
    if (!flag.Get()) {
        return;
    }
    const std::string message =
        needsToBeClaimed ? prefix + "This has the " + powerName +
                               " power, but you're already at the max.  Use one and then claim it by tapping it."
                         : prefix + "You acquired the " + powerName + " power!  Use it now or save it for later";
    // A power that waits to be claimed stays up until it is read.
    ClearStandingBalloon().Init(
        !needsToBeClaimed && FadeBalloons(), TopOf(Tabs->IAPBtn), KelvBalloon::Arrow::RightDown,
        AtlasIcon(StructureType::Power), "Power: " + powerName, message, {}, [this] { PostCreateOrDismissBalloon(); },
        true);
    PostCreateOrDismissBalloon();
}

void KelvSessionScene::CreateBonusBalloon(const std::string& message) {
    if (TellsOfTimeAway()) {
        return;
    }
    // The picture is a sprite and not one of the map's glyphs, so it is given only the common icon
    // width.
    ClearStandingBalloon().Init(
        FadeBalloons(), std::nullopt, KelvBalloon::Arrow::None,
        [] { return Picture({}, Assets::GetSprite("PiggyBank")).Size(kBalloonIcon); }, "Captured Bonus", message, {},
        [this] { PostCreateOrDismissBalloon(); }, true);
    PostCreateOrDismissBalloon();
}

void KelvSessionScene::PopArenaRewardBalloon(const KelvCache& reward, TemplateIDType templateID) {
    // It never opens over a window that holds the player, nor ahead of the time away that is about to be told; else it
    // opens where nothing on screen stands, as a reward does, beside the balloons and panels that are up.
    if (AWindowIsOpen() || TellsOfTimeAway()) {
        Logging::Log(kKelvRewardBalloonsArea, "Delaying arena reward balloon since we have popups already");
        // Each retry enters the method from the top and checks again, so the reward waits as long
        // as a window stays open. The achievement below waits with it. The reward and the template
        // are captured by value, since the arguments are gone by then.
        TimerVM::Delay("ArenaReward-DontPauseTests", 500,
                       Bind([this, reward, templateID] { PopArenaRewardBalloon(reward, templateID); }));
        return;
    }
    // Read once and captured, so that all rows use the same multiplier even if they are built
    // later.
    const double m = SessionPlayer->ArenaMultiplier();
    KelvBalloon& balloon = ClearStandingBalloon();
    // Added before `Init`, which may open the balloon at once and so raise the event. Tied to the
    // opening, the sound is not heard while the balloon is still waiting for room.
    balloon.Opened.Add(balloon, [] { Audio::Play("Audio_KelvAcquireAsset"); });
    balloon.Init(
        false, std::nullopt, KelvBalloon::Arrow::None, AtlasIcon(StructureType::MoneyCache), "Arena Completed",
        "Congratulations at winning at the arena!  Here is your reward:",
        [this, reward, m](Object& additional) {
            const KelvSessionPlayer& player = *SessionPlayer;
            // The multiplier is applied on top of the player's actual amount: 200 with a
            // multiplier of 1.5 is shown as 300. Unlike in a cache's balloon, amounts of zero keep
            // their rows.
            const auto amount = [m](double value) { return Large::FormatNumber(value * m, false, 2, 0); };
            AddRow(additional, std::nullopt, "￦" + amount(reward.ActualMoney(player)) + " Money");
            AddRow(additional, std::nullopt, "₳" + amount(reward.ActualArmies(player)) + " Armies");
            for (const auto& [type, value] : reward.Resources) {
                AddRow(additional, type,
                       amount(reward.ActualResources(type, player)) + " " + KelvResource::Get(type).Name, false);
            }
        },
        [this] { PostCreateOrDismissBalloon(); }, true);
    PostCreateOrDismissBalloon();
    // Challenge levels and battles show the reward but award no arena achievement.
    if (Session->ChallengeLevelID || IsBattle()) {
        return;
    }
    static const std::pair<int, AchievementEnum> kArenaAchievements[] = {
        {1070736, AchievementEnum::KelvWinArenaSEAuto}, {1070737, AchievementEnum::KelvWinArenaSE1W},
        {1070738, AchievementEnum::KelvWinArenaS1v1},   {1070744, AchievementEnum::KelvWinArenaLD},
        {1070742, AchievementEnum::KelvWinArena2v2},    {1070746, AchievementEnum::KelvWinArenaMultiAttack},
        {1378828, AchievementEnum::KelvWinArenaBomb}};
    // The listed ids are all different, so at most one achievement is awarded; a template that is
    // not listed awards none.
    for (const auto& [id, achievement] : kArenaAchievements) {
        if (id == templateID.GetValue()) {
            ClientSideAchievementVM::Award(achievement);
        }
    }
}

void KelvSessionScene::PopMercenaryBalloon(double mercs) {
    ClearStandingBalloon().Init(
        false, std::nullopt, KelvBalloon::Arrow::None, AtlasIcon(StructureType::MercenaryCamp), "Inspire Mercenaries",
        "You acquired " + Money(mercs, true) + " mercenaries from the mercenary camp!", {},
        [this] { PostCreateOrDismissBalloon(); }, true);
    PostCreateOrDismissBalloon();
    // The thresholds add up and include their own value: 2e7 mercenaries award the first two
    // achievements, and exactly 1e6 already awards the first.
    const std::pair<double, AchievementEnum> thresholds[] = {{1e6, AchievementEnum::KelvInspire1M},
                                                             {1e7, AchievementEnum::KelvInspire10M},
                                                             {1e8, AchievementEnum::KelvInspire100M},
                                                             {1e9, AchievementEnum::KelvInspire1B},
                                                             {1e10, AchievementEnum::KelvInspire10B}};
    for (const auto& [threshold, achievement] : thresholds) {
        if (mercs >= threshold) {
            ClientSideAchievementVM::Award(achievement);
        }
    }
}

// Shows the amounts just as they were passed in, with no adjustment for the player, so the caller
// must pass what was really received.
void KelvSessionScene::PopMarketRaidBalloon(const Dictionary<KelvResourceType, double>& resourcesRaided) {
    ClearStandingBalloon().Init(
        false, std::nullopt, KelvBalloon::Arrow::None, AtlasIcon(StructureType::Market), "Market Raid",
        "You acquired the following resources from the market:",
        [resourcesRaided](Object& additional) {
            // Works on the lambda's own copy of the dictionary, as the caller's may be gone when
            // the rows are built.
            for (const auto& [type, amount] : resourcesRaided) {
                AddRow(additional, type, Money(amount) + " " + KelvResource::Get(type).Name);
            }
        },
        [this] { PostCreateOrDismissBalloon(); }, true);
    PostCreateOrDismissBalloon();
}

void KelvSessionScene::PopDigStartedBalloon() {
    // Made directly and not by `ClearStandingBalloon`, so it does not give way: it opens without
    // waiting for room and has no list of controls to avoid.
    KelvBalloon::Create(GenericContainer(), Stack())
        .Init(
            false, TopOf(Tabs->APBtn), KelvBalloon::Arrow::RightDown, AtlasIcon(StructureType::DigSite), "Dig Started",
            "Excavation has begun!  You can view the status of your dig on the Advancements tab", {},
            [this] { PostCreateOrDismissBalloon(); }, true);
    PostCreateOrDismissBalloon();
}

void KelvSessionScene::SignupNag() {
    AnalyticsVM::Track("KelvSessionScene/SignupNag");
    // At the account button, where signing up begins, from just beneath the top bar, which stands over balloons.
    Object* button = Owner().Find("AccountBtn");
    // Its head, the first picture of the button, which on a narrow screen is not where the button's middle is.
    Icon* head = button ? button->GetInChildren<Icon>() : nullptr;
    // Falls back to the whole button when it holds no picture, and to no point at all when there
    // is no button.
    std::optional<Vector2> account = BottomOf(head ? &head->Owner() : button);
    if (const std::optional<Vector2> bar = BottomOf(Owner().Find("TopBar")); account && bar) {
        // With y up the smaller value is the lower one. If the picture ends at 700 and the bar at
        // 680, the tip goes to 680, while x stays under the picture.
        account->y = std::min(account->y, bar->y);
    }
    // Without an account button there is nothing to point at, so the arrow is dropped together
    // with the point.
    KelvBalloon::Create(GenericContainer(), Stack())
        .Init(
            false, account, account ? KelvBalloon::Arrow::TopRightUp : KelvBalloon::Arrow::None,
            [] {
                return Glyph("account_circle", kBalloonIcon)
                    .Size(kBalloonIcon)
                    .Tint(Theme::kOnBalloon)
                    .Named("HeadImg");
            },
            "Sign Up", "Sign up for a Quorvel account to ensure you don't lose your progress if you lose this device",
            {}, [this] { PostCreateOrDismissBalloon(); }, true);
    PostCreateOrDismissBalloon();
}

void KelvSessionScene::PopMortarTimeWarpBalloon() {
    // Points at the same tab as the balloons of `CreatePowerBalloon`, since the free power is used
    // from there, but does not give way as they do.
    KelvBalloon::Create(GenericContainer(), Stack())
        .Init(
            false, TopOf(Tabs->IAPBtn), KelvBalloon::Arrow::RightDown, AtlasIcon(StructureType::Power),
            "Time Warp for Mortar",
            "Mortars take an hour to load.  But since it's your first time, you've been given a free Time Warp "
            "power!  Use your free Time Warp to fire the mortar right away.",
            {}, [this] { PostCreateOrDismissBalloon(); }, true);
    PostCreateOrDismissBalloon();
}

void KelvSessionScene::AutoFired(PlayerIDType player, KelvAPType type, const std::string& message) {
    // What other players' automatic behaviours do makes neither a sound nor a notice.
    if (player != KelvSession::LocalPlayerID) {
        return;
    }
    // Conquests and drafts make sounds of their own.
    if (type != KelvAPType::AutoConquer && type != KelvAPType::AutoDraft && type != KelvAPType::AutoConquerAdvanced &&
        !Session->ChallengeLevelID) {
        Audio::Play("Audio_KelvAuto");
    }
    // Shown for every type, including those that are silent here and those in challenge levels.
    ShowNotice(message, kAutoNoticeMs);
    if (IsBattle()) {
        MarkDirty("AutoFired");
    }
}

// Keeps one notice at a time: the old one is removed before the new one is made and remembered.
// The steps after creation depend on their order: lay out, anchor, place, then clamp.
void KelvSessionScene::ShowNotice(const std::string& message, int timeoutMs) {
    HideNotice();
    FadeOutTooltip& notice = FadeOutTooltip::Create(Stack(), *AutoTooltipContainer, nullptr, message, timeoutMs);
    // It stands centred just above the tab panel, clear of the map's middle where balloons open.
    ForceLayoutPass();
    engine::RectTransform& rect = notice.Owner().RectTransform();
    // Anchored to the middle of the container, with the pivot at the middle of its own bottom
    // edge, the notice grows upwards from the point it is given, so a longer message does not
    // reach down over the tabs.
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetPivot({0.5f, 0});
    const Rect area = AutoTooltipContainer->RectTransform().ScreenRect();
    // The top of the tab panel, or the bottom of the container when there are no tabs. With a
    // container from X 0, 800 wide, and tabs that end at 120, the notice stands at (400, 120),
    // raised by the item gap.
    const float above = Tabs ? Tabs->Owner().RectTransform().ScreenRect().YMax() : area.Y;
    notice.Transform().SetLocalPosition(
        {AutoTooltipContainer->RectTransform().ScreenToLocal({area.X + area.Width / 2, above}) +
             Vector2(0, Theme::kItemGap),
         0});
    // Comes after the placing, because it corrects the final position of a notice that would stick
    // out of the canvas.
    Utility::ClampToCanvas(notice.Owner(), false);
    // `HideNotice` and `NoticeText` find the notice through this reference.
    _impl->AutoTooltip = ObjectRef(notice.Owner());
}

void KelvSessionScene::HideNotice() {
    if (_impl->AutoTooltip) {
        _impl->AutoTooltip->Destroy();
    }
}

// Gives none when no notice is up or when it has no label.
std::optional<std::string> KelvSessionScene::NoticeText() const {
    const FadeOutTooltip* notice = _impl->AutoTooltip ? _impl->AutoTooltip->Get<FadeOutTooltip>() : nullptr;
    if (!notice || !notice->Label) {
        return std::nullopt;
    }
    return notice->Label->PlainText();
}

// Claims the finished dig, if there is one, and starts the next at the given location. The caller
// must not ask for this while a dig is still running.
void KelvSessionScene::AutoDig(const KelvDigSite&, const std::string& location, double secondsBehind) {
    // The dig that is claimed and the one that is started belong to the same player, the one the session plays.
    KelvPlayer& player = SessionPlayer->Player();
    if (player.ActiveDigSiteOpt) {
        // An active dig that is not complete is a caller's error and stops here, before anything
        // is claimed.
        Assert::Fatal(player.ActiveDigSiteOpt->IsComplete(), "Not complete");
        // The claim has to come before `StartDig`, while the finished dig is still the player's
        // active one.
        player.ClaimDig();
        KelvPlayerVM::Save("AutoDigClaim", true);
    }
    SessionPlayer->StartDig(location, secondsBehind);
    KelvPlayerVM::Save("AutoStartDig", false);
    // Follows the start of the dig, so that the notifications are worked out from the new dig and
    // not from the one just claimed.
    LocalNotificationScheduler::Refresh();
    Logging::Log(kKelvRewardBalloonsArea, "Auto-dig started at " + location);
    UpdateLocation(KelvRewardLocation(location));
}

}  // namespace quorvel

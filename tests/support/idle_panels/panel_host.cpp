/*
 * Runs an idle level without a session screen and keeps a record of what the panels ask for. The
 * constructor makes a fresh current player and starts the level with it. Calls from panels then
 * add to public lists and counters or act on the session player, and the destructor clears both
 * session and player. `FillSample` builds a game in progress on top of this: it conquers land
 * through `Conquer`, stocks resources, sets one smelter to work and ticks the session.
 */
#include "tests/support/idle_panels/panel_host.hpp"

#include <fmt/format.h>

#include "client/idle/store/kelv_player_vm.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "tests/support/idle/sample_level.hpp"

namespace quorvel::test {

using namespace engine;

// Resets first, so that no player from an earlier test is carried over, and creates the new one
// before `Start`, which is handed the current player.
PanelHost::PanelHost(StackRef stack, const BuiltIdleLevel& level) : _stack(stack) {
    KelvPlayerVM::Reset();
    KelvPlayerVM::Create();
    SessionPtr = level.Start(KelvPlayerVM::Current());
}

// Ends the session before the reset of the player it was started with. Left to the destruction of
// the members, it would end only after that reset.
PanelHost::~PanelHost() {
    // The next test starts with no Idle player, as a fresh device does.
    SessionPtr.reset();
    KelvPlayerVM::Reset();
}

KelvSessionPlayer& PanelHost::SessionPlayer() const {
    return SessionPtr->SP();
}

Object& PanelHost::GenericContainer() const {
    return GenericContainerOf(_stack);
}

// A refusal leaves no trace: the action does not run and neither list changes. Otherwise the ID
// goes into `ActionsTaken` before the action runs and into `Dirty` after it, so marks that the
// action itself makes through `MarkDirty` come earlier in `Dirty`. `IsReadOnly` plays no part
// here.
bool PanelHost::TakeAction(const std::string& actionID, const std::function<void()>& action) {
    if (RefuseActions) {
        return false;
    }
    ActionsTaken.push_back(actionID);
    action();
    Dirty.push_back(actionID);
    return true;
}

void PanelHost::HighlightArmyCamp(KelvAssetArmyCamp&) {
    Highlighted.push_back("ArmyCamp");
}
void PanelHost::HighlightMercenaryCamp(KelvAssetMercenaryCamp&) {
    Highlighted.push_back("MercenaryCamp");
}
void PanelHost::HighlightHospital(KelvAssetHospital&) {
    Highlighted.push_back("Hospital");
}
void PanelHost::HighlightMine(KelvAssetMine& mine) {
    Highlighted.push_back("Mine " + mine.ID);
}
void PanelHost::HighlightMarket(KelvAssetMarket&) {
    Highlighted.push_back("Market");
}
void PanelHost::HighlightSmelterOrCrafter(KelvAssetSmelterOrCrafter&) {
    Highlighted.push_back("SmelterOrCrafter");
}

// The base call is made for its entry in `Asked`; its answer is dropped, and the session player
// decides the result.
bool PanelHost::ClaimPower(const std::string& location, KelvPowerType type) {
    RecordingPanelHost::ClaimPower(location, type);
    return SessionPlayer().ClaimPower(location);
}

engine::Sprite PanelHost::TerritorySnapshot(TerritoryIDType territory) const {
    Pictures.push_back(fmt::format("t{}", territory.GetValue()));
    return {};
}

engine::Sprite PanelHost::BonusSnapshot(BonusIDType bonus) const {
    Pictures.push_back(fmt::format("b{}", bonus.GetValue()));
    return {};
}

// Writes the whole batch as one entry, territories first: territories 1 and 2 with bonus 3 become
// "[t1 t2 b3]". The brackets tell a batch from a picture asked for alone.
void PanelHost::PreCacheSnapshots(std::span<const TerritoryIDType> territories,
                                  std::span<const BonusIDType> bonuses) const {
    std::vector<std::string> batch;
    for (const TerritoryIDType id : territories) {
        batch.push_back(fmt::format("t{}", id.GetValue()));
    }
    for (const BonusIDType id : bonuses) {
        batch.push_back(fmt::format("b{}", id.GetValue()));
    }
    Pictures.push_back("[" + SharedUtility::JoinStrings(batch, " ") + "]");
}

// The returned function captures this host, so it must not be called once the host is gone. Each
// call counts as a removal, also when the same function is called twice.
std::function<void()> PanelHost::ShowConnectionArrows(TerritoryIDType) {
    ++ArrowsShown;
    return [this] { ++ArrowsRemoved; };
}

// Keeps `onUse` instead of running it: the power takes effect only when a test calls `ApplyPower`.
// A later call replaces the one kept, and nothing is added to `Asked`.
void PanelHost::UsePower(int multiplier, KelvPowerType, std::function<void()> onUse) {
    PowerMultiplier = multiplier;
    ApplyPower = std::move(onUse);
}

// Adds the actual cost plus one to the armies already held, so a conquest does not fail for want
// of armies.
void PanelHost::Conquer(int territory) {
    KelvSessionPlayer& sp = SessionPlayer();
    sp.Armies += SessionPtr->ActualTerritoryCost(TerritoryIDType(territory)) + 1;
    sp.ConquerTerritory(TerritoryIDType(territory), false, 0);
}

PanelScreen::PanelScreen(StackRef stack, std::function<Node()> body) : Screen(stack, "Idle"), _body(std::move(body)) {}

void PanelScreen::Build() {
    // As tall as the tab panel opens on such a screen.
    const float height = Utility::IsLandscape() ? 300 : 387;
    FixedScreenPage(Column(Caption("The map lies here.").Centered().GrowHeight(),
                           Column(_body()).Height(height).Background(Theme::kBar).As(PanelArea))
                        .GrowHeight());
}

BuiltIdleLevel PanelLevel() {
    return SampleLevel(30);
}

void FillSample(PanelHost& host) {
    KelvSessionPlayer& sp = host.SessionPlayer();
    // Take the territories nearest the start, as a player some minutes in would hold them.
    for (int pass = 0; pass < 6; ++pass) {
        // Conquests change what can be taken next, so a territory refused early in one pass may
        // qualify in a later one. The limit is checked before each conquest, which stops the
        // player at 22 territories.
        for (const auto& [id, details] : host.Session().Map().Territories) {
            if (!sp.Owns(id) && sp.CanConquer(id, true) && sp.TerritoriesOwned().size() < 22) {
                host.Conquer(id.GetValue());
            }
        }
    }
    // Set rather than added, so what the conquests did to the money does not show. The resources
    // below are added to what is already there.
    sp.Money = 12500;
    for (const auto& [product, recipe] : sp.Recipes) {
        for (const auto& [type, amount] : recipe->Requires) {
            // Recipes that share an ingredient add up: needs of 10 and 20 of the same resource
            // give 75 + 150 = 225.
            sp.Resources[type] += amount * 7.5;
        }
    }
    sp.Resources[KelvResourceType::Copper] += 180;
    sp.Resources[KelvResourceType::Tin] += 42.6;
    // One smelter at work and the rest waiting for the player's choice.
    for (const auto& [id, asset] : sp.AssetsOwned) {
        // The cast gives null for other kinds of asset. Crafters have the same class as smelters,
        // so `IsSmelter` has to be checked as well.
        if (auto* smelter = dynamic_cast<KelvAssetSmelterOrCrafter*>(asset.get()); smelter && smelter->IsSmelter) {
            for (const auto& [product, recipe] : sp.Recipes) {
                if (recipe->IsSmelted) {
                    smelter->SetRecipe(sp, recipe.get());
                    break;
                }
            }
            break;
        }
    }
    // Comes last, so that the tick runs with the stock and the smelter's recipe in place.
    host.Session().Tick(30);
}

}  // namespace quorvel::test

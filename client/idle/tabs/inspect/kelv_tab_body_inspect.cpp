/*
 * Shows what a chosen territory or bonus holds, and leads on from it to neighbouring places. At
 * most one of _td and _bonus is set, and that choice decides what Refresh redraws and which
 * buttons and lists are offered. InspectTerritory and InspectBonus first take down the connection
 * arrows and then draw, while Refresh calls the drawing methods directly. The list buttons turn
 * map data into items for a dialog; picking an item bounces the place on the map and inspects it,
 * so the panel can be walked from place to place. Reward rows are rebuilt at each showing, and
 * their click handlers look assets up again by id.
 */
#include "client/idle/tabs/inspect/kelv_tab_body_inspect.hpp"

#include <algorithm>

#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/links.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_lines.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_asset_names.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/idle/kelv_battle_attack.hpp"
#include "shared/viewmodels/live/live_texts.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"

namespace quorvel {

using namespace engine;
using LargeNumberFormatter::FormatNumber;

namespace {

// The URL-encoded name of a bonus is appended directly, so the final slash has to stay.
// Territories get their address from WikipediaLink instead.
constexpr const char* kSearchEndpoint = "https://en.wikipedia.org/wiki/Special:Search/";

// For names that come from data and are joined into rich text, so that markup characters in a name
// are displayed and not interpreted.
std::string Literal(const std::string& text) {
    return RichTextUtility::Literal(text);
}

// Gives a borrowed pointer into the dictionary, or null when the place has no reward, which is an
// ordinary case and no error. The pointer must not be kept beyond a change to the dictionary.
const KelvReward* RewardOf(const Dictionary<TerritoryIDType, KelvReward>& rewards, TerritoryIDType id) {
    const auto found = rewards.find(id);
    return found == rewards.end() ? nullptr : &found->second;
}

const KelvReward* RewardOf(const Dictionary<BonusIDType, KelvReward>& rewards, BonusIDType id) {
    const auto found = rewards.find(id);
    return found == rewards.end() ? nullptr : &found->second;
}

// The location string is the key under which the session knows the place: AddRewardAssets uses it
// for OwnsLocation and PowerStatus, and hands it on when a dig site is opened or a power claimed.
std::string TerritoryLocation(TerritoryIDType id) {
    return KelvRewardLocation::FromTerritory(id);
}

std::string BonusLocation(BonusIDType id) {
    return KelvRewardLocation::FromBonus(id);
}

}  // namespace

KelvTabBodyInspect::KelvTabBodyInspect(KelvPanelHost& root) : _root(root) {}

void KelvTabBodyInspect::Build() {
    Content(
        Scroll(Column(Caption("Tap a territory or a bonus on the map to see what it holds.").As(EmptyNote),
                      Row(Picture(MainImage).Size(Theme::kFeatureIconSize),
                          Column(Subheading(MainLabel), Paragraph(DetailsLabel)).Gap(Theme::kTightGap).Grow())
                          .Gap(Theme::kGroupGap),
                      Column().Gap(Theme::kTightGap).As(AssetsContainer),
                      Wrap(SecondaryButton(ShowConnectionArrowsBtn, "Show connections").Small().WithIcon("call_split"),
                           SecondaryButton(ShowConnectionsBtn, "Connections").Small().WithIcon("list"),
                           SecondaryButton(ShowBonusesPartOfBtn, "Bonuses").Small().WithIcon("workspaces"),
                           SecondaryButton(ShowTerritoriesInThisBonusBtn, "Territories").Small().WithIcon("list"),
                           SecondaryButton(WikipediaBtn, "Encyclopedia").Small().WithIcon("open_in_new"))
                          .Gap(Theme::kItemGap))
                   .Gap(Theme::kItemGap)
                   .Padding(Theme::kItemGap)));
    ShowConnectionArrowsBtn->Clicked.Add(*this, [this] { ShowConnectionArrowsClicked(); });
    ShowConnectionsBtn->Clicked.Add(*this, [this] { ShowConnections(); });
    ShowBonusesPartOfBtn->Clicked.Add(*this, [this] { ShowBonusesPartOf(); });
    ShowTerritoriesInThisBonusBtn->Clicked.Add(*this, [this] { ShowTerritoriesInThisBonus(); });
    // This button gets a link component in place of a click handler. It must be added here,
    // because ShowTerritory and ShowBonus require it in order to set its address.
    WikipediaBtn->Owner().Add<ExternalLinkButton>();
    // Comes last because it touches the widgets that Content has just created.
    ClearAll();
}

// With both _td and _bonus reset, Refresh has nothing to redraw and the hint text stays up until
// something is inspected. Arrows on the map are left to DestroyArrowsIfPresent.
void KelvTabBodyInspect::ClearAll() {
    MainImage->Owner().SetActive(false);
    MainLabel->SetText({});
    DetailsLabel->SetText({});
    AssetsContainer->DestroyChildren();
    _td.reset();
    _bonus.reset();
    _url.clear();
    for (ButtonRef* button : {&WikipediaBtn, &ShowConnectionArrowsBtn, &ShowConnectionsBtn, &ShowBonusesPartOfBtn,
                              &ShowTerritoriesInThisBonusBtn}) {
        (*button)->Owner().SetActive(false);
    }
    EmptyNote->SetActive(true);
}

// Decides whether the encyclopedia button is offered, since names on an invented map would lead
// nowhere useful. A map without a family counts as not real, and the tag has to match exactly.
bool KelvTabBodyInspect::RealWorldMap() const {
    const MapDetails& map = _root.Session().Map();
    return map.FamilyForClient &&
           std::ranges::find(map.FamilyForClient->Tags, "Real World") != map.FamilyForClient->Tags.end();
}

// The arrows belong to the territory shown before, so they go first. Redrawing alone must use
// ShowTerritory, or each refresh would wipe arrows the player has just asked for.
void KelvTabBodyInspect::InspectTerritory(TerritoryIDType terrID) {
    ErrorHandlerVM::SetMarker1("InspectTerritory.1");
    DestroyArrowsIfPresent();
    ShowTerritory(terrID);
}

void KelvTabBodyInspect::Refresh() {
    // What is shown is shown anew, with its arrows left standing.
    if (_td) {
        ShowTerritory(*_td);
    } else if (_bonus) {
        ShowBonus(*_bonus);
    }
}

void KelvTabBodyInspect::ShowTerritory(TerritoryIDType terrID) {
    const MapDetails& map = _root.Session().Map();
    // Looked up before _td changes, so the id must be one that the current map contains.
    const TerritoryDetails& td = map.Territories.at(terrID);
    _td = terrID;
    _bonus.reset();
    EmptyNote->SetActive(false);
    ErrorHandlerVM::SetMarker1("InspectTerritory.2");
    const Sprite snapshot = _root.TerritorySnapshot(terrID);
    // A snapshot without a source hides the picture altogether, so no empty frame is left beside
    // the text.
    MainImage->Owner().SetActive(snapshot.Source != nullptr);
    MainImage->SetSprite(snapshot);
    MainLabel->SetText("Territory: " + Literal(td.Name));
    ErrorHandlerVM::SetMarker1("InspectTerritory.4");
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    // Assets are skipped in the text because they get rows of their own below. The hospital
    // savings are asked for only while the territory is not ours, as they matter for a conquest
    // still to come.
    DetailsLabel->SetText(TerritoryInspectInfo(terrID, true, true, !sp.Owns(terrID)));
    AssetsContainer->DestroyChildren();
    // Matches the "(fogged)" text: rows for a hidden territory would give away what it holds.
    if (!sp.IsFogged(terrID)) {
        if (sp.FieldHospitalOpt && sp.FieldHospitalOpt->TerrID == terrID) {
            AddFieldHospital();
        }
        if (const KelvReward* reward = RewardOf(sp.Level().TerritoryReward, terrID)) {
            AddRewardAssets(*reward, TerritoryLocation(terrID));
        }
    }
    ErrorHandlerVM::SetMarker1("InspectTerritory.8");
    _url = WikipediaLink(td);
    // The link component keeps its own address, so it has to be set at each showing; otherwise the
    // button would still open the place shown before.
    WikipediaBtn->Owner().Require<ExternalLinkButton>().Url = _url;
    WikipediaBtn->Owner().SetActive(RealWorldMap());
    // All four are set here and again in ShowBonus, because the panel may have been showing the
    // other kind of place, or nothing at all.
    ShowConnectionsBtn->Owner().SetActive(true);
    ShowConnectionArrowsBtn->Owner().SetActive(true);
    ShowBonusesPartOfBtn->Owner().SetActive(true);
    ShowTerritoriesInThisBonusBtn->Owner().SetActive(false);
    ErrorHandlerVM::SetMarker1("InspectTerritory.9");
}

// Builds the text for both the panel and the list dialogs; the flags choose how much of it
// appears. The result is rich text, so it must not be passed through Literal.
std::string KelvTabBodyInspect::TerritoryInspectInfo(TerritoryIDType terrID, bool skipAssets, bool showExtendedDigits,
                                                     bool includeHospitalSave) const {
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    // Returns before cost, income or rewards are read, so nothing about a fogged territory gets
    // into the text.
    if (sp.IsFogged(terrID)) {
        return "(fogged)";
    }
    const double cost = _root.Session().ActualTerritoryCost(terrID);
    const int d = showExtendedDigits ? 4 : 2;
    const int l = showExtendedDigits ? 2 : 0;
    // Ours is conquered already: its price would read as an offer.
    std::string text =
        sp.Owns(terrID)
            ? std::string("Conquered by you")
            : Utility::InTone(Theme::kArmiesTone, "\xE2\x82\xB3" + FormatNumber(cost, true, d, l, false) + " armies") +
                  " to conquer";
    const double money = sp.ActualTerritoryMoneyPerSec(terrID);
    // Leaves out an income too small to matter: 0.04 per second adds no line, while 0.05 or -0.2
    // does.
    if (money >= 0.05 || money <= -0.05) {
        text += "\n" +
                Utility::InTone(Theme::kMoneyTone,
                                "\xEF\xBF\xA6" + FormatNumber(money, false, d, l, false) + " money/sec") +
                " generated";
    }
    if (includeHospitalSave) {
        double saved = 0;
        // Hospitals are not stored apart from other assets, so all owned assets are gone through,
        // and the cast gives null for the other kinds. The savings of several hospitals add up.
        for (const auto& [id, asset] : sp.AssetsOwned) {
            if (const auto* hospital = dynamic_cast<const KelvAssetHospital*>(asset.get())) {
                saved += hospital->ArmiesSaved(sp, hospital->IsCloseBy(sp, terrID), std::nullopt);
            }
        }
        if (saved > 0) {
            // Hospitals cannot retain more armies than the conquest costs. With a cost of 200,
            // savings of 50 show as 50 (25%), and savings of 260 show as 200 (100%). A cost of 0
            // is handled apart to avoid dividing by it.
            const double kept = std::min(cost, saved);
            const double percent = cost == 0 ? 0 : kept / cost * 100;
            text += "\nYour hospitals will retain " + KelvPanelKit::ArmiesRichText(kept) + " (" +
                    ZkUtility::FormatFloat(percent, 0) + "%)";
        }
    }
    if (skipAssets) {
        return text;
    }
    std::vector<std::string> lines;
    if (const KelvReward* reward = RewardOf(sp.Level().TerritoryReward, terrID)) {
        RewardToStrings(lines, *reward, TerritoryLocation(terrID), &sp);
    }
    // Reward lines go above the cost, and returning early when there are none keeps the text from
    // starting with a blank line.
    if (lines.empty()) {
        return text;
    }
    return SharedUtility::JoinStrings(lines, "\n") + "\n" + text;
}

// Arrows start from a territory, so none may remain once a bonus is shown.
void KelvTabBodyInspect::InspectBonus(BonusIDType bonus) {
    DestroyArrowsIfPresent();
    ShowBonus(bonus);
}

void KelvTabBodyInspect::ShowBonus(BonusIDType bonus) {
    const BonusDetails& details = _root.Session().Map().Bonuses.at(bonus);
    _td.reset();
    _bonus = bonus;
    EmptyNote->SetActive(false);
    const Sprite snapshot = _root.BonusSnapshot(bonus);
    MainImage->Owner().SetActive(snapshot.Source != nullptr);
    MainImage->SetSprite(snapshot);
    MainLabel->SetText("Bonus: " + Literal(details.Name));
    const std::size_t count = details.Territories.size();
    // Rewards are left out of this text because AddRewardAssets lists them as rows right after.
    DetailsLabel->SetText(BonusRichText(bonus, false) + "\n" +
                          (count == 1 ? std::string("1 territory") : std::to_string(count) + " territories"));
    AssetsContainer->DestroyChildren();
    if (const KelvReward* reward = RewardOf(_root.SessionPlayer().Level().BonusReward, bonus)) {
        AddRewardAssets(*reward, BonusLocation(bonus));
    }
    _url = kSearchEndpoint + UrlEncode(details.Name);
    WikipediaBtn->Owner().Require<ExternalLinkButton>().Url = _url;
    WikipediaBtn->Owner().SetActive(RealWorldMap());
    ShowConnectionsBtn->Owner().SetActive(false);
    ShowConnectionArrowsBtn->Owner().SetActive(false);
    ShowBonusesPartOfBtn->Owner().SetActive(false);
    ShowTerritoriesInThisBonusBtn->Owner().SetActive(true);
}

std::string KelvTabBodyInspect::BonusRichText(BonusIDType bonus, bool includeAssets) const {
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    const double money = sp.ActualBonusMoneyPerSec(bonus);
    std::string text =
        money > 0.05 || money <= -0.05
            ? Utility::InTone(Theme::kMoneyTone, "\xEF\xBF\xA6" + FormatNumber(money, false, 2, 0, false) + " money") +
                  " per second"
            : std::string();
    if (!includeAssets) {
        return text;
    }
    // The income line goes in first even when it is empty. Empty lines are erased before joining,
    // so a bonus with no income and two reward lines gives two lines, without a gap at the top.
    std::vector<std::string> lines{text};
    if (const KelvReward* reward = RewardOf(sp.Level().BonusReward, bonus)) {
        RewardToStrings(lines, *reward, BonusLocation(bonus), &sp);
    }
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
    return SharedUtility::JoinStrings(lines, "\n");
}

// Appends and never clears, which BonusRichText relies on to keep its income line ahead of the
// rewards.
void KelvTabBodyInspect::RewardToStrings(std::vector<std::string>& lines, const KelvReward& reward,
                                         const std::string& locationID, const KelvSessionPlayer* sessionPlayerOpt) {
    const std::vector<std::string> own = KelvRewardLines(reward, locationID, sessionPlayerOpt);
    lines.insert(lines.end(), own.begin(), own.end());
}

// The order of the Append calls is the order from left to right: Find button, glyph, label, action
// button. A null asset leaves out Find, and a null button leaves out the action. The label is used
// as it comes, so callers must already have passed names from data through Literal.
Node KelvTabBodyInspect::RewardRow(StructureType glyph, std::string label, Node* buttonOpt,
                                   const KelvAsset* ownedAsset) {
    const Node row = Row().Gap(Theme::kItemGap).Padding(Theme::kTightGap);
    if (ownedAsset) {
        ButtonRef find;
        Append(row, {SecondaryButton(find, "Find").Small().Named("FindBtn")});
        // The handler keeps the id and not the pointer, since the row can outlast the asset. If
        // the asset is no longer owned at the time of the click, nothing happens.
        const std::string id = ownedAsset->ID;
        find->Clicked.Add(*this, [this, id] {
            const auto& owned = _root.SessionPlayer().AssetsOwned;
            if (const auto found = owned.find(id); found != owned.end()) {
                FindAsset(*found->second);
            }
        });
    }
    Append(row, {KelvPanelKit::StructureGlyph(glyph), Line(std::move(label)).Grow()});
    if (buttonOpt) {
        // The node is copied into the row, so callers may pass the address of a local one.
        Append(row, {*buttonOpt});
    }
    Append(*AssetsContainer, {row});
    return row;
}

void KelvTabBodyInspect::AddFieldHospital() {
    RewardRow(StructureType::Hospital, "Field Hospital");
}

// The parts of a reward are tested independently, so one that holds a recipe and an arena gets two
// rows. Action buttons appear only when the player owns the location; without it the row is there
// for information.
void KelvTabBodyInspect::AddRewardAssets(const KelvReward& reward, const std::string& location) {
    KelvSessionPlayer& sp = _root.SessionPlayer();
    const bool ownsLocation = sp.OwnsLocation(location);
    auto button = [this](ButtonRef& member, std::string text, std::function<void()> action, bool tick = true) {
        // The name has to be taken before the text is moved into the button: "Fire" gives
        // "FireBtn".
        const std::string name = text + "Btn";
        Node node = PrimaryButton(member, std::move(text)).Small().Named(name);
        member->IsSilent = !tick;
        member->Clicked.Add(*this, std::move(action));
        return node;
    };
    if (reward.Asset) {
        const KelvAsset& asset = *reward.Asset;
        // The reward describes the asset as the level defines it, while the one the player holds
        // is found by the same id. Until it is owned the pointer is null and the row has no Find
        // button.
        const auto ownedIt = sp.AssetsOwned.find(asset.ID);
        const KelvAsset* owned = ownedIt == sp.AssetsOwned.end() ? nullptr : ownedIt->second.get();
        switch (asset.Kind()) {
            case KelvAssetKind::ArmyCamp: RewardRow(StructureType::ArmyCamp, "Army camp", nullptr, owned); break;
            case KelvAssetKind::Mine:
                RewardRow(StructureType::Mine, Literal(KelvAssetTitle(asset, _root.Session())), nullptr, owned);
                break;
            case KelvAssetKind::SmelterOrCrafter: {
                const bool smelter = static_cast<const KelvAssetSmelterOrCrafter&>(asset).IsSmelter;
                RewardRow(smelter ? StructureType::Smelter : StructureType::Crafter, smelter ? "Smelter" : "Crafter",
                          nullptr, owned);
                break;
            }
            case KelvAssetKind::MercenaryCamp:
                RewardRow(StructureType::MercenaryCamp, "Mercenary Camp", nullptr, owned);
                break;
            case KelvAssetKind::Market: RewardRow(StructureType::Market, "Market", nullptr, owned); break;
            case KelvAssetKind::Hospital: RewardRow(StructureType::Hospital, "Hospital", nullptr, owned); break;
            case KelvAssetKind::Mortar: {
                // Firing needs both the place and the asset. The handler copies the id and finds
                // the mortar anew when clicked, so a mortar lost in the meantime opens no dialog.
                if (ownsLocation && owned) {
                    ButtonRef fire;
                    const std::string id = asset.ID;
                    Node node = button(fire, "Fire", [this, id] {
                        const auto& assets = _root.SessionPlayer().AssetsOwned;
                        if (const auto found = assets.find(id); found != assets.end()) {
                            if (auto* mortar = dynamic_cast<KelvAssetMortar*>(found->second.get())) {
                                _root.OpenMortarDialog(*mortar);
                            }
                        }
                    });
                    RewardRow(StructureType::Mortar, "Mortar", &node, owned);
                } else {
                    RewardRow(StructureType::Mortar, "Mortar", nullptr, owned);
                }
                break;
            }
            // A new kind of asset must get a case here, or inspecting its place throws. If it has
            // a row in some tab, it needs a branch in FindAsset as well.
            default: throw std::runtime_error("Asset");
        }
    }
    if (reward.Recipe) {
        RewardRow(StructureType::Recipe, "Recipe for " + KelvResource::Get(reward.Recipe->Produces).Name);
    }
    if (reward.Cache) {
        RewardRow(KelvPanelHost::CacheIconType(*reward.Cache), KelvPanelHost::CacheName(*reward.Cache));
    }
    if (reward.Arena) {
        // Copied because the click handler outlives this call and must not hold on to the reward
        // reference. The dig site below is copied for the same reason.
        const KelvArena arena = *reward.Arena;
        if (ownsLocation) {
            ButtonRef play;
            Node node = button(play, "Play", [this, arena] { _root.OpenArenaDialog(arena); });
            RewardRow(StructureType::Arena, "Arena: " + Literal(arena.ID), &node);
        } else {
            RewardRow(StructureType::Arena, "Arena: " + Literal(arena.ID));
        }
    }
    if (reward.DigSite) {
        const KelvDigSite site = *reward.DigSite;
        if (ownsLocation) {
            ButtonRef dig;
            Node node = button(dig, "Dig", [this, site, location] { _root.OpenDigSiteDialog(site, location); });
            RewardRow(StructureType::DigSite, "Dig Site", &node);
        } else {
            RewardRow(StructureType::DigSite, "Dig Site");
        }
    }
    if (reward.Attack) {
        RewardRow(StructureType::Attack, "Attack: " + KelvBattleAttackData::Description(*reward.Attack, true));
    }
    if (reward.Power) {
        // No row appears when the location has no status or its power is already earned. Any other
        // status gives a row: one earned too often carries the explanation, and one waiting to be
        // claimed gets a button if the player owns the location.
        const auto status = sp.PowerStatus.find(location);
        if (status != sp.PowerStatus.end() && status->second != KelvPowerClaimStatus::Earned) {
            std::string label = "Power: " + KelvPower::Name(*reward.Power);
            if (status->second == KelvPowerClaimStatus::AlreadyBeenEarnedTooManyTimes) {
                label += "  (already been earned " + std::to_string(KelvLevel::TimesCanReceiveEachPowerFromALevel) +
                         " times this level.  Cannot be earned again to prevent farming)";
            }
            if (status->second == KelvPowerClaimStatus::NeedsToBeClaimed && ownsLocation) {
                ButtonRef claim;
                // Built without the helper above, because the handler needs the button's own
                // reference to remove it. PrimaryButton fills that reference before the lambda
                // copies it.
                Node node = PrimaryButton(claim, "Claim").Small().Named("ClaimBtn");
                claim->IsSilent = true;
                claim->Clicked.Add(*this, [this, location, power = *reward.Power, claim] {
                    // The reference is tested after the claim has run, in case claiming has
                    // already removed the button. If the claim fails the button stays, so it can
                    // be tried again.
                    if (_root.ClaimPower(location, power) && claim) {
                        claim->Owner().Destroy();
                    }
                });
                RewardRow(StructureType::Power, label, &node);
            } else {
                RewardRow(StructureType::Power, label);
            }
        }
    }
}

void KelvTabBodyInspect::FindAsset(const KelvAsset& asset) {
    // Fetches the session's own object by id, which also gives the highlight calls the mutable
    // asset they are passed. The asset must be owned; the handler in RewardRow has checked that
    // before calling.
    KelvAsset& owned = *_root.SessionPlayer().AssetsOwned.at(asset.ID);
    if (auto* camp = dynamic_cast<KelvAssetArmyCamp*>(&owned)) {
        _root.HighlightArmyCamp(*camp);
    } else if (auto* mine = dynamic_cast<KelvAssetMine*>(&owned)) {
        _root.HighlightMine(*mine);
    } else if (auto* crafter = dynamic_cast<KelvAssetSmelterOrCrafter*>(&owned)) {
        _root.HighlightSmelterOrCrafter(*crafter);
    } else if (auto* mercenaries = dynamic_cast<KelvAssetMercenaryCamp*>(&owned)) {
        _root.HighlightMercenaryCamp(*mercenaries);
    } else if (auto* market = dynamic_cast<KelvAssetMarket*>(&owned)) {
        _root.HighlightMarket(*market);
    } else if (auto* hospital = dynamic_cast<KelvAssetHospital*>(&owned)) {
        _root.HighlightHospital(*hospital);
    }
    // A mortar has no row in any tab.
}

void KelvTabBodyInspect::DestroyArrowsIfPresent() {
    if (_arrows) {
        // The callback is taken out and the member emptied before it runs, so a call that comes
        // back here during removal finds nothing and does not run it twice. The explicit reset is
        // needed because a moved-from object need not be empty.
        auto remove = std::move(_arrows);
        _arrows = {};
        remove();
    }
}

// Old arrows go first, so repeated clicks leave one set on the map and not several. What
// ShowConnectionArrows returns is the function that takes them down again.
void KelvTabBodyInspect::ShowConnectionArrowsClicked() {
    DestroyArrowsIfPresent();
    if (_td) {
        _arrows = _root.ShowConnectionArrows(*_td);
    }
}

void KelvTabBodyInspect::SelectTerritory(TerritoryIDType terrID) {
    _root.BounceTerritories({terrID});
    InspectTerritory(terrID);
}

void KelvTabBodyInspect::SelectBonus(BonusIDType bonus) {
    _root.BounceTerritories(_root.Session().Map().Bonuses.at(bonus).Territories);
    InspectBonus(bonus);
}

void KelvTabBodyInspect::ShowConnections() {
    if (!_td) {
        return;
    }
    const TerritoryDetails& td = _root.Session().Map().Territories.at(*_td);
    std::vector<TerritoryIDType> neighbours;
    for (const auto& [neighbour, connection] : td.ConnectedTo) {
        neighbours.push_back(neighbour);
    }
    // The neighbours are collected in a pass of their own so that the pictures can be prepared
    // together, before TerritorySnapshot asks for them one at a time.
    _root.PreCacheSnapshots(neighbours, {});
    std::vector<KelvTabBodyInspectDialog::Item> items;
    for (const auto& [neighbour, connection] : td.ConnectedTo) {
        const std::string& name = _root.Session().Map().Territories.at(neighbour).Name;
        items.push_back({name, TerritoryInspectInfo(neighbour, false, false, false), _root.TerritorySnapshot(neighbour),
                         [this, neighbour] { SelectTerritory(neighbour); }});
    }
    // Closes the list opened earlier, so at most one of these dialogs is up at a time. The other
    // two list methods do the same.
    if (_dialog) {
        _dialog->CloseDialog();
    }
    // Title and item names are passed unescaped, because the dialog applies Literal to them
    // itself; escaping here too would do it twice.
    _dialog = ShowDialog<KelvTabBodyInspectDialog>(_root.GenericContainer(), _root.Stack(), td.Name + " Connections",
                                                   std::move(items), "  Nowhere");
}

void KelvTabBodyInspect::ShowBonusesPartOf() {
    if (!_td) {
        return;
    }
    const MapDetails& map = _root.Session().Map();
    const TerritoryDetails& td = map.Territories.at(*_td);
    // Uses the same test as the loop below, so pictures are prepared for exactly those bonuses
    // that will be listed.
    std::vector<BonusIDType> shown;
    std::ranges::copy_if(td.PartOfBonuses, std::back_inserter(shown),
                         [this](BonusIDType bonus) { return !KelvTabBodyInspectDialog::HideBonus(_root, bonus); });
    _root.PreCacheSnapshots({}, shown);
    std::vector<KelvTabBodyInspectDialog::Item> items;
    for (const BonusIDType bonus : td.PartOfBonuses) {
        if (KelvTabBodyInspectDialog::HideBonus(_root, bonus)) {
            continue;
        }
        // Rewards are included in the text here, since an item in the list has no asset rows to
        // show them.
        items.push_back({map.Bonuses.at(bonus).Name, BonusRichText(bonus, true), _root.BonusSnapshot(bonus),
                         [this, bonus] { SelectBonus(bonus); }});
    }
    if (_dialog) {
        _dialog->CloseDialog();
    }
    _dialog = ShowDialog<KelvTabBodyInspectDialog>(_root.GenericContainer(), _root.Stack(),
                                                   "Bonuses that include " + td.Name, std::move(items), "  None");
}

void KelvTabBodyInspect::ShowTerritoriesInThisBonus() {
    if (!_bonus) {
        return;
    }
    const MapDetails& map = _root.Session().Map();
    const BonusDetails& bonus = map.Bonuses.at(*_bonus);
    // Pictures only for the first 51, which is as many as a list shows in reasonable time.
    constexpr std::size_t kPicturedInBonus = 51;
    // A view onto the bonus's own list, without a copy. The min is needed because first() must not
    // be asked for more than there is: 12 territories give 12 pictures, while 80 give 51 and the
    // other 29 are listed with an empty sprite.
    const std::span<const TerritoryIDType> pictured =
        std::span(bonus.Territories).first(std::min(bonus.Territories.size(), kPicturedInBonus));
    _root.PreCacheSnapshots(pictured, {});
    std::vector<KelvTabBodyInspectDialog::Item> items;
    for (std::size_t i = 0; i < bonus.Territories.size(); ++i) {
        const TerritoryIDType terr = bonus.Territories[i];
        items.push_back({map.Territories.at(terr).Name, TerritoryInspectInfo(terr, false, false, false),
                         i < pictured.size() ? _root.TerritorySnapshot(terr) : Sprite{},
                         [this, terr] { SelectTerritory(terr); }});
    }
    if (_dialog) {
        _dialog->CloseDialog();
    }
    _dialog = ShowDialog<KelvTabBodyInspectDialog>(_root.GenericContainer(), _root.Stack(), bonus.Name + " Territories",
                                                   std::move(items), "  None");
}

KelvTabBodyInspectDialog::KelvTabBodyInspectDialog(StackRef stack, std::string header, std::vector<Item> items,
                                                   std::string emptyText)
    : Dialog(stack), _header(std::move(header)), _items(std::move(items)), _emptyText(std::move(emptyText)) {}

// Hides a bonus that has no reward entry, and also one whose entry is empty and brings no money.
// Being static, it lets the tab filter its list before any dialog exists.
bool KelvTabBodyInspectDialog::HideBonus(const KelvPanelHost& root, BonusIDType bonusID) {
    const auto& rewards = root.Session().Level().BonusReward;
    const auto found = rewards.find(bonusID);
    return found == rewards.end() || found->second.IsEmptyAndNoMoneyPerSec();
}

void KelvTabBodyInspectDialog::Build() {
    DialogWindow(RichTextUtility::Literal(_header), Column().Gap(Theme::kTightGap).As(Container))
        .Width(Theme::kDialogWidth);
    if (_items.empty()) {
        Append(*Container, {Caption(_emptyText)});
    }
    for (const Item& item : _items) {
        ButtonRef select;
        // The name is escaped but the info is not, as the info carries colour markup of its own.
        // The row as a whole is the button, so a tap on the picture or the text selects it too.
        Append(
            *Container,
            {Row(Picture({}, item.Picture).Size(Theme::kFeatureIconSize),
                 Column(Line(RichTextUtility::Literal(item.Name)), Caption(item.Info).FontSize(Theme::kDenseTypeSize))
                     .Gap(Theme::kTightGap)
                     .Grow())
                 .Gap(Theme::kItemGap)
                 .Padding(Theme::kItemGap, Theme::kTightGap)
                 .Radius(Theme::kControlRadius)
                 .Clickable(select)
                 .Named("InspectItem")});
        // The action is copied into the handler, so it does not depend on the item. It runs before
        // the dialog closes, because closing may take down the button whose handler is still
        // running.
        select->Clicked.Add(*this, [this, choose = item.Select] {
            choose();
            CloseDialog();
        });
    }
}

}  // namespace quorvel

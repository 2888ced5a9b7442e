#include "client/idle/session/powers/targets/kelv_power_targets.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "client/idle/dialogs/artifacts/kelv_panel_text.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/idle_pictures.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel::KelvUsePower {
namespace {

using namespace engine;
namespace Large = LargeNumberFormatter;

constexpr float kPopupFont = 20;
/// The assets' names take one width, so that the details beside them line up from row to row.
constexpr float kNameWidth = 100;
/// Between the details under a name: apart enough to read as separate figures.
constexpr float kDetailsGap = 12;

std::string Figure(double value) {
    return Large::FormatNumber(value, false, 2, 0, false);
}

Node ResourceIcon(KelvResourceType type) {
    return Picture({}, Assets::GetSprite(IdlePictures::Resource(type)))
        .Size(Theme::kIconSize)
        .Tint(IdlePictures::ResourceTint(type));
}

template <class Asset>
void AddCost(std::vector<Node>& contents, const Asset& asset, const KelvSessionPlayer& player) {
    if (const std::optional<double> cost = asset.CostToUpgrade(player)) {
        contents.push_back(Line(KelvPanelText::MoneyRichText(*cost) + " to upgrade"));
    }
}

/// A row of the asset's name and what the flags asked for: on one line while there is one detail, else with the
/// details on a line of their own below the name, so that a narrow screen does not cut them off.
Node AssetOption(const std::string& name, std::vector<Node> details, std::function<void()> onClick) {
    if (details.size() <= 1) {
        std::vector<Node> contents{Line(name).Width(kNameWidth).MinWidth(kNameWidth)};
        contents.insert(contents.end(), details.begin(), details.end());
        return TargetOption(contents, true, std::move(onClick));
    }
    return TargetOption({Line(name), Row(Each(details, [](const Node& n) { return n; })).Gap(kDetailsGap)}, false,
                        std::move(onClick));
}

}  // namespace

Node TargetOption(const std::vector<Node>& contents, bool horizontal, std::function<void()> onClick) {
    Node option = PromptFromList::CreateButtonWithCustomContents(contents, Theme::kSuccessFill, horizontal);
    option.OnClick(std::move(onClick));
    return option;
}

void OpenTargetList(KelvPanelHost& root, const std::string& header, std::vector<Node> rows) {
    PromptFromList::Create(root.GenericContainer(), root.Stack(), true).Init(header, std::move(rows));
}

namespace {

/// Offers every owned asset of a kind that the filter lets through, in the order of its index: its details, then
/// its cost where asked, made into a row by `option`, which continues with the asset picked.
template <class Asset>
void SelectOwned(KelvPanelHost& root, const std::string& msg, int Asset::*index, bool showCost,
                 const std::function<void(Asset&)>& cont, const std::function<bool(const Asset&)>& includeOpt,
                 auto&& details, auto&& option, const char* none) {
    const KelvSessionPlayer& sp = root.SessionPlayer();
    std::vector<Node> rows;
    for (const auto& asset : Owned<Asset>(sp, index)) {
        if (includeOpt && !includeOpt(*asset)) {
            continue;
        }
        std::vector<Node> contents = details(*asset);
        if (showCost) {
            AddCost(contents, *asset, sp);
        }
        rows.push_back(option(*asset, std::move(contents), [cont, asset] { cont(*asset); }));
    }
    // An empty list says why it is empty; its Cancel still closes it.
    if (rows.empty()) {
        rows.push_back(Column(Paragraph(none).Tint(Theme::kMutedText)).Padding(Theme::kItemGap));
    }
    OpenTargetList(root, msg, std::move(rows));
}

/// A row named as the tabs name the asset, by its place, rather than by the level's own key for it ("camp1").
auto NamedOption(const KelvPanelHost& root) {
    return [&root](const KelvAsset& asset, std::vector<Node> details, std::function<void()> onClick) {
        return AssetOption(KelvPanelKit::AssetName(root, asset), std::move(details), std::move(onClick));
    };
}

/// An option's details: one line of `text`, when it is asked for.
template <class Asset>
std::function<std::vector<Node>(const Asset&)> OneLineWhen(bool shown, std::function<std::string(const Asset&)> text) {
    return [shown, text = std::move(text)](const Asset& asset) {
        std::vector<Node> contents;
        if (shown) {
            contents.push_back(Line(text(asset)));
        }
        return contents;
    };
}

}  // namespace

void SelectArmyCamp(KelvPanelHost& root, const std::string& msg, bool showCost, bool showArmiesSec,
                    std::function<void(KelvAssetArmyCamp&)> cont,
                    std::function<bool(const KelvAssetArmyCamp&)> includeOpt) {
    const KelvSessionPlayer& sp = root.SessionPlayer();
    SelectOwned<KelvAssetArmyCamp>(
        root, msg, &KelvAssetArmyCamp::CampIndex, showCost, cont, includeOpt,
        OneLineWhen<KelvAssetArmyCamp>(
            showArmiesSec,
            [&sp](const KelvAssetArmyCamp& camp) {
                return Utility::InTone(Theme::kArmiesTone, "₳" + Figure(camp.ArmiesPerSecond(sp, 0))) + " / sec";
            }),
        NamedOption(root),
        "You have no army camp that this can be used on yet. Conquer territories with army camps first.");
}

void SelectMine(KelvPanelHost& root, const std::string& msg, bool showCost, bool showProd,
                std::function<void(KelvAssetMine&)> cont, std::function<bool(const KelvAssetMine&)> includeOpt) {
    const KelvSessionPlayer& sp = root.SessionPlayer();
    SelectOwned<KelvAssetMine>(
        root, msg, &KelvAssetMine::MineIndex, showCost, cont, includeOpt,
        [&](const KelvAssetMine& mine) {
            std::vector<Node> contents{Line(KelvPanelKit::AssetName(root, mine)).RightAligned()};
            if (showProd) {
                std::vector<KelvResourceType> types;
                for (const auto& [type, share] : mine.Resources) {
                    types.push_back(type);
                }
                std::sort(types.begin(), types.end());
                std::vector<Node> strip;
                for (KelvResourceType type : types) {
                    strip.push_back(Row(ResourceIcon(type),
                                        Line(Figure(mine.ResourcesPerSec(sp, type, std::nullopt, false)) + "/s"))
                                        .Gap(Theme::kHairGap)
                                        .Padding(Theme::kDenseGap, 0)
                                        .Named("ResourceLabelContainer"));
                }
                contents.push_back(Row(Each(strip, [](const Node& n) { return n; }))
                                       .Gap(Theme::kDenseGap)
                                       .Padding(Theme::kDenseGap)
                                       .Named("resourcesContainer"));
            }
            return contents;
        },
        [](const KelvAssetMine&, std::vector<Node> contents, std::function<void()> onClick) {
            return TargetOption(contents, false, std::move(onClick));
        },
        "You have no mine that this can be used on yet. Conquer territories with mines first.");
}

void SelectHospital(KelvPanelHost& root, const std::string& msg, bool showCost, bool showArmiesSaved,
                    std::function<void(KelvAssetHospital&)> cont,
                    std::function<bool(const KelvAssetHospital&)> includeOpt) {
    const KelvSessionPlayer& sp = root.SessionPlayer();
    SelectOwned<KelvAssetHospital>(
        root, msg, &KelvAssetHospital::HospitalIndex, showCost, cont, includeOpt,
        OneLineWhen<KelvAssetHospital>(
            showArmiesSaved,
            [&sp](const KelvAssetHospital& hospital) {
                // Of a conquest within its reach, and of one anywhere else.
                return KelvPanelText::ArmiesRichText(hospital.ArmiesSaved(sp, true, std::nullopt)) + " / " +
                       KelvPanelText::ArmiesRichText(hospital.ArmiesSaved(sp, false, std::nullopt)) + " saved";
            }),
        NamedOption(root),
        "You have no field hospital that this can be used on yet. Conquer territories with field "
        "hospitals first.");
}

void SelectMarket(KelvPanelHost& root, const std::string& msg, std::function<void(KelvAssetMarket&)> cont) {
    std::vector<Node> rows;
    for (const auto& market : Owned<KelvAssetMarket>(root.SessionPlayer())) {
        std::vector<Node> offered;
        for (KelvResourceType type : market->ResourceTypesAvailable()) {
            offered.push_back(Row(ResourceIcon(type), Line(KelvResource::Get(type).Name))
                                  .Gap(Theme::kDenseGap)
                                  .Named("ResourceLabelContainer"));
        }
        std::vector<Node> contents{Line(KelvPanelKit::AssetName(root, *market)).RightAligned(),
                                   Column(Each(offered, [](const Node& n) { return n; }))
                                       .Gap(Theme::kDenseGap)
                                       .Padding(Theme::kDenseGap)
                                       .Centered()
                                       .Named("resourcesContainer")};
        rows.push_back(TargetOption(contents, false, [cont, market] { cont(*market); }));
    }
    if (rows.empty()) {
        AlertVM::DoPopup(root.Stack(), "You have not captured any markets. Try again when you have at least one market",
                         kPopupFont);
        return;
    }
    OpenTargetList(root, msg, std::move(rows));
}

}  // namespace quorvel::KelvUsePower

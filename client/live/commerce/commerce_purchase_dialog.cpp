/*
 * Builds the dialog that explains the prices of armies and cities, with sections that mods fill
 * in. Open sets the order: the dialog is made, the mods' hooks run, and only then is it started,
 * so the sections are in place by the time it starts. A hook that fails has the dialog destroyed
 * instead. A mod that wants it closed goes through Close, which leaves a note in _closed for Open
 * to act on.
 */
#include "client/live/commerce/commerce_purchase_dialog.hpp"

#include "client/live/live_screen.hpp"
#include "client/live/mods/client_mod_host.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kWidth = 440;
constexpr float kCitySize = 40;

// The price rule for 0 has no full stop of its own, the others end in "etc.".
std::string ArmiesText(int costMultiplier) {
    // A rule that ends in "etc." stays as it is; one without a stop gets one, so that the sentence
    // added below starts cleanly.
    std::string rule = GameSettings::ComerceArmyMultiplierExplanation(costMultiplier);
    if (!rule.ends_with('.')) {
        rule += '.';
    }
    return rule + "  Armies are automatically purchased as you deploy.";
}

}  // namespace

// Returns an empty handle when a mod's hook failed, so callers have to test it before use.
Handle<CommercePurchaseDialog> CommercePurchaseDialog::Open(Live& live, Action buildCitiesClicked) {
    CommercePurchaseDialog& dialog =
        MakeDialog<CommercePurchaseDialog>(live.GenericContainer(), live.Stack(), live, std::move(buildCitiesClicked));
    const Handle<CommercePurchaseDialog> handle(dialog);
    const bool modsSucceeded = dialog.AddModSections();
    if (!modsSucceeded) {
        // The mod's error is on the screen; the dialog goes, once the hook that failed has returned.
        dialog.Owner().Destroy();
        return {};
    }
    dialog.StartDialog();
    // A close asked for from a hook came before StartDialog, so it is carried out again now that
    // the dialog has started.
    if (dialog._closed) {
        dialog.CloseDialog();
    }
    return handle;
}

// Live is kept by reference and read again in Build and for the mods, so it has to outlive the
// dialog.
CommercePurchaseDialog::CommercePurchaseDialog(StackRef stack, Live& live, Action buildCitiesClicked)
    : Dialog(std::move(stack)), _live(live), _buildCitiesClicked(std::move(buildCitiesClicked)) {}

void CommercePurchaseDialog::Build() {
    // A multiplier that is not set is explained with the rule for 0.
    const GameSettings& settings = *_live.VM()->Links.Settings;
    DialogWindow("Buy with gold",
                 Row(IconTile("monetization_on", Tone::Warning),
                     Paragraph(ArmiesLabel, ArmiesText(settings.CommerceArmyCostMultiplier.value_or(0))).Share()),
                 CitiesSection(), Column().Gap(Theme::kGroupGap).As(Content))
        .Width(kWidth)
        .Named("CommercePurchaseDialog");
    // Hidden until AddSection puts something in it; a game whose mods sell nothing shows no empty
    // area.
    Content->SetActive(false);
}

Node CommercePurchaseDialog::CitiesSection() {
    const std::optional<int> baseCost = _live.VM()->Links.Settings->CommerceCityBaseCost;
    const Node section =
        CardPanel(
            Row(Picture(CityImage, Assets::GetSprite("ArmyNumbers_City")).Size(kCitySize, kCitySize),
                Paragraph(CityText, baseCost ? GameSettings::CommerceCityCostExplanation(*baseCost) : "").Share()),
            Row(Spacer(), PrimaryButton(BuildCityBtn, "Build cities").WithIcon("location_city")))
            .Named("CitiesContainer")
            .As(CitiesContainer);
    // Without a base cost the section is still built, with an empty text, and then hidden, so its
    // refs are set either way.
    CitiesContainer->SetActive(baseCost.has_value());
    // The button leaves the dialog open. Closing it is up to the action:
    // CommerceBar::StartBuildingCities does so once it has checked that cities can be built.
    BuildCityBtn->Clicked.Add([this] {
        if (_buildCitiesClicked) {
            _buildCitiesClicked();
        }
    });
    return section;
}

// What is returned is the column below the header and not the whole panel, so a mod that fills or
// empties it leaves its header alone.
Object& CommercePurchaseDialog::AddSection(const std::string& header) {
    Content->SetActive(true);
    ObjectRef root;
    CardPanel(Subheading(header).Centered(), Column().Gap(Theme::kTightGap).As(root)).Named("Section").AddTo(*Content);
    root->SetName("ModRoot");
    return *root;
}

// True also when there is no script host or no mod handles the hook. The first failure ends the
// loop, and the mods after it are not asked.
bool CommercePurchaseDialog::AddModSections() {
    ClientModScripts* scripts = _live.ModScripts();
    if (!scripts) {
        return true;
    }
    // The close action goes through a handle because a mod may hold on to it after the dialog is
    // gone; a late call then does nothing.
    const Handle<CommercePurchaseDialog> self(*this);
    for (const Mod& mod : Values(_live.VM()->Links.Mods)) {
        if (!mod.HandlesHook(ModHook::Client_PresentCommercePurchaseUI)) {
            continue;
        }
        Object& root = AddSection("Mod: " + RichTextUtility::Literal(mod.Name));
        const auto close = [self] {
            if (self) {
                self->Close();
            }
        };
        if (!scripts->RunHookInDialog(mod, ModHook::Client_PresentCommercePurchaseUI, root, close) || !self) {
            return false;
        }
    }
    return true;
}

void CommercePurchaseDialog::Close() {
    _closed = true;
    CloseDialog();
}

}  // namespace quorvel

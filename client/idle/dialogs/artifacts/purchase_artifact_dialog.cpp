/*
 * Sells artifacts by rarity: one button for each row of the catalogue, a prompt for some rarities,
 * then the purchase itself. Once the purchase reports back, Bought grants the artifact, saves,
 * refreshes what shows artifacts and replaces this dialog with the one that reveals the new card.
 * Launch is the way in and keeps a single purchase dialog open at a time.
 */
#include "client/idle/dialogs/artifacts/purchase_artifact_dialog.hpp"

#include <fmt/format.h>

#include "client/idle/dialogs/artifacts/kelv_artifact_info_dialog.hpp"
#include "client/idle/dialogs/artifacts/kelv_panel_text.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/platform/services/audio.hpp"
#include "client/screens/account/coins/purchase_dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/idle_pictures.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/coins/client_side_purchase.hpp"
#include "shared/idle/player/kelv_player.hpp"

namespace quorvel {
namespace {

using namespace engine;

// Kept in RunState so that Launch can find the dialog that an earlier call opened.
struct OpenPurchaseDialog {
    Handle<PurchaseArtifactDialog> Dialog;
};

constexpr float kButtonWidth = 150;

// The label on a button and the purchase both take their price from here, so they share one
// source.
int Price(const std::string& id) {
    return ClientSidePurchase::CostOfClientSidePurchase(id, false, 0);
}

}  // namespace

PurchaseArtifactDialog::PurchaseArtifactDialog(StackRef stack, KelvPanelHost& root, std::function<void()> extraRefresh)
    : Dialog(stack), _root(root), _extraRefresh(std::move(extraRefresh)) {}

// The order of the rows is the order of the buttons. The string is the purchase ID, which is used
// both to look up the price and to buy. Insane has no row, so it cannot be bought here. The list
// is built once, and the reference stays valid between calls.
const std::vector<std::pair<KelvArtifactRarity, std::string>>& PurchaseArtifactDialog::Catalogue() {
    static const std::vector<std::pair<KelvArtifactRarity, std::string>> kRows{
        {KelvArtifactRarity::Poor, "KelvPoorArtifact"},
        {KelvArtifactRarity::Common, "KelvCommonArtifact"},
        {KelvArtifactRarity::Uncommon, "KelvUncommonArtifact"},
        {KelvArtifactRarity::Rare, "KelvRareArtifact"},
        {KelvArtifactRarity::Epic, "KelvEpicArtifact"},
        {KelvArtifactRarity::Legendary, "KelvLegendaryArtifact"},
    };
    return kRows;
}

void PurchaseArtifactDialog::Launch(KelvPanelHost& root, std::function<void()> extraRefresh) {
    // A reference to the stored handle, so the assignment at the end is what the next Launch sees.
    Handle<PurchaseArtifactDialog>& open = RunState<OpenPurchaseDialog>().Dialog;
    if (open) {
        open->CloseDialog();
    }
    open = ShowDialog<PurchaseArtifactDialog>(root.GenericContainer(), root.Stack(), root, std::move(extraRefresh));
}

void PurchaseArtifactDialog::Build() {
    DialogWindow("Purchase artifact",
                 Paragraph("Buy a new artifact of the rarity you choose. Its kind is picked at random."),
                 Wrap().As(PurchaseBtnsContainer).Gap(Theme::kItemGap).Align(Alignment::MiddleCenter))
        .Width(Theme::kDialogWidth);
    for (const auto& [rarity, id] : Catalogue()) {
        AddButton(rarity, id);
    }
}

void PurchaseArtifactDialog::AddButton(KelvArtifactRarity rarity, const std::string& id) {
    const Color fill = KelvPanelText::ArtifactTextColor(rarity);
    // The fill runs from near white to a dark green, so the text colour is worked out from it
    // instead of being fixed.
    const Color text = Theme::TextOn(fill);
    Node button =
        Column(Line(RarityName(rarity)).Bold().Tint(text).Centered(),
               Row(Glyph("toll", Theme::kIconSize).Tint(text), Line(SharedUtility::ToCommaString(Price(id))).Tint(text))
                   .Gap(Theme::kTightGap)
                   .Align(Alignment::MiddleCenter))
            .Gap(Theme::kTightGap)
            .Padding(Theme::kItemGap)
            .Background(fill)
            .Radius(Theme::kControlRadius)
            .Width(kButtonWidth)
            .Clickable()
            .Named(RarityName(rarity) + "Btn")
            .OnClick([this, rarity, id] { PurchaseClicked(rarity, id); });
    // The click handler added above holds its own copy of `id` and does not depend on the caller's
    // string.
    button.AddTo(*PurchaseBtnsContainer);
}

// Rare and Epic go through the prompt, while the other four rarities, Legendary among them, go
// straight to the purchase. `buy` is a value that the prompt's callback copies, because this
// method returns before the player answers.
void PurchaseArtifactDialog::PurchaseClicked(KelvArtifactRarity rarity, const std::string& id) {
    const auto buy = [this, rarity, id, dialog = Handle<PurchaseArtifactDialog>(*this)] {
        PurchaseDialog::BuyClientSide(_root.Stack(), Price(id), id, [dialog, rarity] {
            if (dialog) {
                dialog->Bought(rarity);
            }
        });
    };
    // Both of the dearest rarities that can be bought on a whim ask first.
    if (rarity == KelvArtifactRarity::Epic || rarity == KelvArtifactRarity::Rare) {
        AlertVM::DoPrompt(_root.Stack(),
                          fmt::format("Are you sure you wish to purchase {} {} artifact?",
                                      rarity == KelvArtifactRarity::Epic ? "an" : "a", RarityName(rarity)),
                          {"Yes", "Cancel"}, [buy](int button) {
                              // The number is the position in the list of labels, so 0 is "Yes".
                              // Any other answer buys nothing.
                              if (button == 0) {
                                  buy();
                              }
                          });
        return;
    }
    buy();
}

// Grants first, so that both saves and every refresh below already include the new artifact. The
// host and the artifact are held in locals, so the steps after CloseDialog do not read this
// dialog's members.
void PurchaseArtifactDialog::Bought(KelvArtifactRarity rarity) {
    KelvPanelHost& root = _root;
    const std::shared_ptr<KelvArtifact> art = root.Player().CreateAndGrantArtifact(rarity);
    const std::string source = "PurArt" + RarityName(rarity);
    KelvPlayerVM::Save(source, false);
    root.ForceSave(source);
    // With false an open artifacts dialog is not reloaded from here; the one that launched this
    // purchase reloads through `_extraRefresh`.
    root.RefreshArtifacts(false);
    if (_extraRefresh) {
        _extraRefresh();
    }
    CloseDialog();
    Audio::Play("Audio_KelvAcquireArtifact");
    // The true marks the artifact as just obtained, so its card starts under sand and the button
    // reads "Claim".
    ShowDialog<KelvArtifactInfoDialog>(root.GenericContainer(), root.Stack(), art, &root, true, root.Player());
}

}  // namespace quorvel

#pragma once

#include <functional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel {

class KelvPanelHost;
enum class KelvArtifactRarity : std::int32_t;

/// Sells a new random artifact of a chosen rarity for coins; the artifact then shows in claim mode.
class PurchaseArtifactDialog final : public Dialog {
public:
    PurchaseArtifactDialog(StackRef stack, KelvPanelHost& root, std::function<void()> extraRefresh);

    engine::ObjectRef PurchaseBtnsContainer;

    /// Closes the one that is open and opens a new one over the session screen.
    static void Launch(KelvPanelHost& root, std::function<void()> extraRefresh);
    /// The rarities that can be bought, with their purchase IDs, in the order of the buttons.
    static const std::vector<std::pair<KelvArtifactRarity, std::string>>& Catalogue();

    void PurchaseClicked(KelvArtifactRarity rarity, const std::string& clientSidePurchaseID);

private:
    void Build() override;
    void AddButton(KelvArtifactRarity rarity, const std::string& clientSidePurchaseID);
    void Bought(KelvArtifactRarity rarity);

    KelvPanelHost& _root;
    std::function<void()> _extraRefresh;
};

}  // namespace quorvel

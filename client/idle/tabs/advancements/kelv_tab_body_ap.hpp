#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/view.hpp"
#include "shared/foundation/core/containers.hpp"

namespace quorvel {

class KelvArtifact;
class KelvArtifactCard;
class KelvArtifactsDialog;
class KelvPanelHost;
class KelvTabBodyAPArtifact;
class KelvTabBodyAPPhase;
class KelvTabBodyAPRow;
struct KelvAPTemplate;
struct KelvPlayerActiveDigSite;

/// The advancements tab: the equipped artifacts and the dig above, the four phases of advancements below.
class KelvTabBodyAP final : public engine::View {
public:
    explicit KelvTabBodyAP(KelvPanelHost& root);
    ~KelvTabBodyAP() override;

    // The artifact area.
    engine::ObjectRef ArtifactsContainerContainer, ArtifactsContainer, DigContainer, DigProbabilities;
    engine::ButtonRef ViewAllArtifactsBtn, PurchaseArtifactBtn, ArtifactsHelpBtn, DigClaimBtn, PurchaseDigFinishBtn;
    engine::LabelRef DigHeaderLabel, DigLocationLabel, DigStatusLabel, PurchaseDigFinishBtnLabel;
    // The advancements.
    engine::LabelRef APHaveLabel, NumAvailableLine, ResetSpentAPCostLabel;
    engine::ButtonRef AbortLevelBtn, ResetSpentAPBtn, StatsBtn;
    engine::ObjectRef PhasesContainer;

    /// Each time the tab is shown; the first builds the phases and the artifact area.
    void Activated();
    /// After every session tick, whether or not the tab shows.
    void Tick();
    void ResetToSession();
    bool IsBuilt() const { return _inited; }

    /// The rows after a purchase; phases above the given one check their lock again.
    void RefreshAdvancements(std::optional<int> refreshLockedStatusOnPhasesOver);
    void RefreshAPPoints();
    /// "Currently have 12.5 AP (advancement points)", or how to get some.
    static std::string APLine(double availableAP);
    /// "3 advancements available", "1 advancement available", or nothing.
    static std::string AvailableLine(int count);

    // The artifact area.
    void RefreshArtifacts(bool alsoRefreshChildDialogs);
    void RefreshArtifactControls();
    void RefreshDig();
    void ViewAllArtifactsClicked();
    void ClaimDigClicked();
    void PurchaseDigClicked();
    const std::vector<engine::Handle<KelvTabBodyAPArtifact>>& Slots() const { return _artifactCtrls; }
    KelvArtifactsDialog* ArtifactsDialog() const;

private:
    void Build() override;
    void InitArtifacts();
    void ResetClicked();
    void ClaimStep();

    KelvPanelHost& _root;
    bool _inited = false;
    std::map<int, engine::Handle<KelvTabBodyAPPhase>> _phases;
    std::vector<engine::Handle<KelvTabBodyAPArtifact>> _artifactCtrls;
    engine::Handle<KelvArtifactsDialog> _artifactsDialog;
    std::optional<std::string> _lastRefreshedWithThisDig;
};

/// One phase of advancements: its unlock state and its rows.
class KelvTabBodyAPPhase final : public engine::View {
public:
    KelvTabBodyAPPhase(KelvPanelHost& root, KelvTabBodyAP& tab, int phase);

    engine::LabelRef PhaseHeader, PhaseUnlockDetails;
    engine::ObjectRef TemplatesContainer;

    void RefreshRows(const Dictionary<int, double>& spentByPhase);
    void RefreshLockedStatus(const Dictionary<int, double>& spentByPhase);
    int NumPurchaseable() const;
    /// What the details line says, or nothing when it is hidden.
    static std::optional<std::string> DetailsText(int phase, const Dictionary<int, double>& spentByPhase);

private:
    void Build() override;

    KelvPanelHost& _root;
    KelvTabBodyAP& _tab;
    int _phase;
    std::optional<std::vector<engine::Handle<KelvTabBodyAPRow>>> _rows;
};

/// One advancement: unlock or upgrade it, and switch its automatic behaviour.
class KelvTabBodyAPRow final : public engine::View {
public:
    KelvTabBodyAPRow(KelvPanelHost& root, KelvTabBodyAP& tab, const KelvAPTemplate& apTemplate);

    engine::LabelRef NameLabel, DescLabel, CurrentValueIfUnlockedLabel;
    engine::ToggleRef AutoToggle;
    engine::ObjectRef AutoToggleRow;
    engine::ButtonRef PurchaseBtn, AdditionalInfoBtn;

    const KelvAPTemplate& Template() const { return _template; }
    void Refresh(const Dictionary<int, double>& spentByPhase);
    void PurchaseClicked();
    bool UsesAutoToggle() const { return _flag != nullptr; }

private:
    void Build() override;
    void InitAutoToggle();

    KelvPanelHost& _root;
    KelvTabBodyAP& _tab;
    const KelvAPTemplate& _template;
    bool* _flag = nullptr;
};

/// One equipped-artifact slot: the card and, for an active artifact, the button that uses it.
class KelvTabBodyAPArtifact final : public engine::View {
public:
    explicit KelvTabBodyAPArtifact(KelvPanelHost& root);

    engine::ObjectRef CardContainer, CoinsImageOnActivateBtn;
    engine::ButtonRef ActivateBtn;

    void Tick(const std::shared_ptr<KelvArtifact>& art);
    void ActivateClicked();
    void ActivateArtifact();
    /// The coins to end the cooldown now: three an hour, rounded up.
    static int RefreshCost(const KelvArtifact& art, const KelvPanelHost& root);
    /// Cooling down or upgrading: a use chosen meanwhile is dropped.
    bool Busy() const;
    /// Once a use has changed the session: saved, the slot ticked and the use heard.
    void PostUse();

private:
    void Build() override;

    KelvPanelHost& _root;
    std::shared_ptr<KelvArtifact> _art;
    engine::Handle<KelvArtifactCard> _cardOpt;
};

}  // namespace quorvel

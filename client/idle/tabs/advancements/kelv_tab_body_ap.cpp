#include "client/idle/tabs/advancements/kelv_tab_body_ap.hpp"

#include <fmt/format.h>

#include "client/idle/dialogs/artifacts/kelv_artifacts_dialog.hpp"
#include "client/idle/dialogs/artifacts/purchase_artifact_dialog.hpp"
#include "client/idle/session/particles/particle_effects.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/platform/services/audio.hpp"
#include "client/screens/account/coins/purchase_dialog.hpp"
#include "client/ui/animation/text_animator.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/coins/client_side_purchase.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr auto kResetID = "KelvResetSpentAP";
constexpr double kTotalAPForReset = 400;

double Spent(const Dictionary<int, double>& spentByPhase, int phase) {
    const auto at = spentByPhase.find(phase);
    return at == spentByPhase.end() ? 0 : at->second;
}

bool CanSpend(const KelvPanelHost& root) {
    return !root.ReadOnly() && !root.IsBattle();
}

}  // namespace

// ---- The tab ------------------------------------------------------------------------------------------------------

KelvTabBodyAP::KelvTabBodyAP(KelvPanelHost& root) : _root(root) {}
KelvTabBodyAP::~KelvTabBodyAP() = default;

void KelvTabBodyAP::Build() {
    Content(
        Scroll(Section("Artifacts",
                       CardPanel(Row(Caption("Equipped artifacts act while they sit in a slot.").Grow(),
                                     IconButton(ArtifactsHelpBtn, "help").Small().Named("ArtifactsHelpBtn"),
                                     SecondaryButton(PurchaseArtifactBtn, "Purchase").Small().WithIcon("shopping_cart"),
                                     SecondaryButton(ViewAllArtifactsBtn, "View all").Small().WithIcon("grid_view"))
                                     .Gap(Theme::kItemGap),
                                 Wrap().As(ArtifactsContainer).Gap(Theme::kItemGap).Align(Alignment::UpperLeft),
                                 Column(Divider(), Subheading(DigHeaderLabel), Caption(DigLocationLabel),
                                        Column().As(DigProbabilities).Gap(Theme::kTightGap), Line(DigStatusLabel),
                                        Row(Spacer(), PrimaryButton(DigClaimBtn, "Claim artifact").Small(),
                                            SecondaryButton(PurchaseDigFinishBtn)
                                                .Small()
                                                .WithIcon("toll")
                                                .Named("PurchaseDigFinishBtn"))
                                            .Gap(Theme::kItemGap))
                                     .Gap(Theme::kTightGap)
                                     .As(DigContainer))
                           .Gap(Theme::kItemGap))
                   .As(ArtifactsContainerContainer)
                   .Hidden(),
               Section("Advancements",
                       CardPanel(
                           Paragraph(APHaveLabel).Tint(Theme::kStrongText), Caption(NumAvailableLine),
                           Wrap(SecondaryButton(StatsBtn, "Level statistics").Small().WithIcon("query_stats").Hidden(),
                                Row(SecondaryButton(ResetSpentAPBtn, "Reset spent AP").Small().WithIcon("restart_alt"),
                                    Caption(ResetSpentAPCostLabel))
                                    .Gap(Theme::kTightGap),
                                DangerButton(AbortLevelBtn, "Abort level").Small().WithIcon("flag"))
                               .Gap(Theme::kItemGap))
                           .Gap(Theme::kTightGap)),
               Column().As(PhasesContainer).Gap(Theme::kGroupGap))
            .Gap(Theme::kGroupGap)
            .Padding(Theme::kPanelPadding));
    PurchaseDigFinishBtnLabel = PurchaseDigFinishBtn->Owner().RequireInChildren<Label>();
    const KelvPlayer& player = _root.Player();
    AbortLevelBtn->Owner().SetActive(CanSpend(_root) && player.HighestLevelWon &&
                                     player.HighestLevelWon->GetValue() > 2);
    AbortLevelBtn->Clicked.Add(*this, [this] {
        if (!_root.Session().FinishedDateOpt) {
            _root.AbortLevel(
                "You can abort this level and earn partial AP based on your progress.  Do you want to "
                "abort now?");
        }
    });
    PurchaseArtifactBtn->Owner().SetActive(CanSpend(_root));
    PurchaseArtifactBtn->Clicked.Add(*this, [this] { PurchaseArtifactDialog::Launch(_root, [] {}); });
    DigClaimBtn->Clicked.Add(*this, [this] { ClaimDigClicked(); });
    PurchaseDigFinishBtn->Clicked.Add(*this, [this] { PurchaseDigClicked(); });
    StatsBtn->Clicked.Add(*this, [this] { _root.OpenLevelStats(); });
    const bool resets = player.TotalAPEarned >= kTotalAPForReset && CanSpend(_root);
    ResetSpentAPBtn->Owner().Parent()->SetActive(resets);
    if (resets) {
        ResetSpentAPBtn->Clicked.Add(*this, [this] { ResetClicked(); });
        ResetSpentAPCostLabel->SetText(
            fmt::format("{} coins", ClientSidePurchase::CostOfClientSidePurchase(kResetID, false, 0)));
    }
    APHaveLabel->SetText(APLine(player.AvailableAP));
}

void KelvTabBodyAP::ResetToSession() {
    if (_artifactsDialog) {
        _artifactsDialog->CloseDialog();
    }
}

void KelvTabBodyAP::Activated() {
    const KelvSession& session = _root.Session();
    AbortLevelBtn->SetInteractable(session.LevelID && !session.FinishedDateOpt && _root.PersistInIndex());
    if (_inited) {
        RefreshAdvancements(std::nullopt);
        return;
    }
    _inited = true;
    const Dictionary<int, double> spent = _root.Player().SpentByPhase();
    for (int phase = 1; phase <= 4; ++phase) {
        _phases[phase] = CreateView<KelvTabBodyAPPhase>(PhasesContainer.Get(), _root, *this, phase);
        _phases[phase]->RefreshLockedStatus(spent);
    }
    StatsBtn->Owner().SetActive(_root.Player().GetAdvancementValue(KelvAPType::Statistics) >= 4);
    RefreshAPPoints();
    InitArtifacts();
}

void KelvTabBodyAP::RefreshAdvancements(std::optional<int> refreshLockedStatusOnPhasesOver) {
    const Dictionary<int, double> spent = _root.Player().SpentByPhase();
    for (auto& [number, phase] : _phases) {
        phase->RefreshRows(spent);
    }
    if (refreshLockedStatusOnPhasesOver) {
        for (auto& [number, phase] : _phases) {
            if (number > *refreshLockedStatusOnPhasesOver) {
                phase->RefreshLockedStatus(spent);
            }
        }
    }
    RefreshAPPoints();
    StatsBtn->Owner().SetActive(_root.Player().GetAdvancementValue(KelvAPType::Statistics) >= 4);
}

std::string KelvTabBodyAP::APLine(double availableAP) {
    return availableAP != 0 ? "Currently have " + ZkUtility::FormatFloat(availableAP, 2) + " AP (advancement points)"
                            : "Get AP (advancement points) when you win a level";
}

std::string KelvTabBodyAP::AvailableLine(int count) {
    return count > 0 ? fmt::format("{} advancement{} available", count, count == 1 ? "" : "s") : "";
}

void KelvTabBodyAP::RefreshAPPoints() {
    int available = 0;
    for (const auto& [number, phase] : _phases) {
        available += phase->NumPurchaseable();
    }
    if (std::string line = APLine(_root.Player().AvailableAP); line != APHaveLabel->Text()) {
        // The new figure grows and settles in its own colour.
        TextAnimatorExtenz::SetTextAnimated(*APHaveLabel, std::move(line), 0.5f, Theme::kStrongText, 1.3f);
    }
    NumAvailableLine->SetText(AvailableLine(available));
}

void KelvTabBodyAP::ResetClicked() {
    const StackRef stack = _root.Stack();
    const auto done = [this](const std::string& source) {
        _root.Player().ResetAllSpentAP();
        KelvPlayerVM::Save(source, false);
        RefreshAdvancements(0);
    };
    if (_root.Player().HasFreeAPReset) {
        AlertVM::DoPrompt(stack,
                          "This will return all of your AP to you so you can spend it in different places.  You can do "
                          "this one time for free, then it will cost coins.  Do you want to use your free one now?",
                          {"Yes", "Cancel"}, [this, done](int button) {
                              if (button == 0) {
                                  _root.Player().HasFreeAPReset = false;
                                  done("Free-ResetAllSpentAP");
                              }
                          });
        return;
    }
    const int cost = ClientSidePurchase::CostOfClientSidePurchase(kResetID, false, 0);
    AlertVM::DoPrompt(
        stack,
        fmt::format("This will return all of your AP to you so you can spend it in different places, at the cost of "
                    "{} coins.",
                    cost),
        {"Confirm", "Cancel"}, [stack, cost, done, self = Handle<KelvTabBodyAP>(*this)](int button) {
            if (button == 0) {
                PurchaseDialog::BuyClientSide(stack, cost, kResetID, [self, done] {
                    if (self) {
                        done("ResetAllSpentAP");
                    }
                });
            }
        });
}

void KelvTabBodyAP::Tick() {
    _root.TickPlayer();
    if (!_inited) {
        return;
    }
    if (static_cast<int>(_artifactCtrls.size()) != _root.Player().MaxArtifacts()) {
        RefreshArtifactControls();
    }
    KelvPlayer& player = _root.Player();
    player.PadEquippedArtifacts();
    for (std::size_t i = 0; i < _artifactCtrls.size(); ++i) {
        if (_artifactCtrls[i]) {
            _artifactCtrls[i]->Tick(player.EquippedArtifacts.at(i));
        }
    }
    RefreshDig();
}

// ---- A phase ------------------------------------------------------------------------------------------------------

KelvTabBodyAPPhase::KelvTabBodyAPPhase(KelvPanelHost& root, KelvTabBodyAP& tab, int phase)
    : _root(root), _tab(tab), _phase(phase) {}

void KelvTabBodyAPPhase::Build() {
    Content(
        Section(fmt::format("Phase {}", _phase), Caption(PhaseUnlockDetails).Hidden(), List().As(TemplatesContainer))
            .Named(fmt::format("Phase{}", _phase)));
}

std::optional<std::string> KelvTabBodyAPPhase::DetailsText(int phase, const Dictionary<int, double>& spentByPhase) {
    if (KelvPlayer::PhaseUnlocked(phase, spentByPhase)) {
        if (phase != 4) {
            return std::nullopt;
        }
        const double left = KelvPlayer::Phase4APToSuperAscend - Spent(spentByPhase, 4);
        return left <= 0 ? "Visit the Main Menu to Super Ascend"
                         : "Spend " + ZkUtility::FormatFloat(left, 2) + " more AP in phase 4 to unlock Super Ascend";
    }
    if (phase > 1 && KelvPlayer::PhaseUnlocked(phase - 1, spentByPhase)) {
        return "Unlock by spending " +
               ZkUtility::FormatFloat(KelvAPTemplate::APToUnlockPhase(phase) - Spent(spentByPhase, phase - 1), 2) +
               fmt::format(" more AP in phase {}", phase - 1);
    }
    return std::nullopt;
}

void KelvTabBodyAPPhase::RefreshLockedStatus(const Dictionary<int, double>& spentByPhase) {
    const std::optional<std::string> details = DetailsText(_phase, spentByPhase);
    PhaseUnlockDetails->Owner().SetActive(details.has_value());
    if (details) {
        PhaseUnlockDetails->SetText(*details);
    }
    if (!KelvPlayer::PhaseUnlocked(_phase, spentByPhase) || _rows) {
        TemplatesContainer->SetActive(_rows.has_value());
        return;
    }
    _rows.emplace();
    for (const KelvAPTemplate& apTemplate : KelvAPTemplate::All()) {
        if (apTemplate.Phase == _phase) {
            _rows->push_back(CreateView<KelvTabBodyAPRow>(TemplatesContainer.Get(), _root, _tab, apTemplate));
        }
    }
    TemplatesContainer->SetActive(true);
}

void KelvTabBodyAPPhase::RefreshRows(const Dictionary<int, double>& spentByPhase) {
    if (_rows) {
        for (auto& row : *_rows) {
            row->Refresh(spentByPhase);
        }
    }
}

int KelvTabBodyAPPhase::NumPurchaseable() const {
    int count = 0;
    if (_rows) {
        for (const auto& row : *_rows) {
            count += row->PurchaseBtn->IsInteractable() ? 1 : 0;
        }
    }
    return count;
}

// ---- A row --------------------------------------------------------------------------------------------------------

KelvTabBodyAPRow::KelvTabBodyAPRow(KelvPanelHost& root, KelvTabBodyAP& tab, const KelvAPTemplate& apTemplate)
    : _root(root), _tab(tab), _template(apTemplate) {}

void KelvTabBodyAPRow::Build() {
    Content(ListRow(Column(Row(Line(NameLabel, _template.Name).MaxLines(2).Grow(),
                               IconButton(AdditionalInfoBtn, "info").Small().Named("AdditionalInfoBtn"))
                               .Gap(Theme::kTightGap),
                           Caption(DescLabel, _template.Description()), Caption(CurrentValueIfUnlockedLabel))
                        .Grow(),
                    Column(SwitchRow(AutoToggle, "Auto").As(AutoToggleRow).Hug(Placement::End),
                           PrimaryButton(PurchaseBtn).Small().Named("PurchaseBtn"))
                        .Gap(Theme::kTightGap)
                        .Align(Alignment::MiddleRight))
                .Named(_template.Name));
    Node(*CurrentValueIfUnlockedLabel).Tint(Theme::kSuccess);
    AdditionalInfoBtn->Owner().SetActive(_template.AdditionalInfoOpt.has_value());
    AdditionalInfoBtn->Clicked.Add(*this, [this] {
        const std::string& text = *_template.AdditionalInfoOpt;
        AlertVM::DoPopup(_root.Stack(), text, text.find('\n') != std::string::npos ? 14 : 20);
    });
    // A purchase plays its own sound instead of the button's tick.
    PurchaseBtn->IsSilent = true;
    PurchaseBtn->Clicked.Add(*this, [this] { PurchaseClicked(); });
    InitAutoToggle();
    Refresh(_root.Player().SpentByPhase());
}

void KelvTabBodyAPRow::InitAutoToggle() {
    KelvPlayer& player = _root.Player();
    const std::pair<KelvAPType, bool*> flags[] = {
        {KelvAPType::AutoConquer, &player.AutoConquer},
        {KelvAPType::AutoSmelt, &player.AutoSmelt},
        {KelvAPType::AutoSell, &player.AutoSell},
        {KelvAPType::AutoUpgradeMines, &player.AutoUpgradeMines},
        {KelvAPType::AutoUpgradeArmyCamps, &player.AutoUpgradeArmyCamps},
        {KelvAPType::AutoBuyTechs, &player.AutoBuyTechs},
        {KelvAPType::AutoBuyFromMarket, &player.AutoBuyFromMarket},
        {KelvAPType::AutoBuyMercenaries, &player.AutoBuyMercenaries},
        {KelvAPType::AutoUpgradeHospitals, &player.AutoUpgradeHospitals},
        {KelvAPType::AutoMortars, &player.AutoMortars},
        {KelvAPType::AutoDig, &player.AutoDig},
        {KelvAPType::AutoConquerAdvanced, &player.AutoConquerAdvanced},
    };
    for (const auto& [type, flag] : flags) {
        if (type == _template.ID) {
            _flag = flag;
        }
    }
    if (!_flag) {
        return;
    }
    if (!CanSpend(_root)) {
        AutoToggle->SetIsOnSilently(true);
        AutoToggle->SetInteractable(false);
        return;
    }
    AutoToggle->SetIsOnSilently(*_flag);
    AutoToggle->ValueChanged.Add(*this, [this](bool on) {
        *_flag = on;
        KelvPlayerVM::Save("AutoToggleChanged", false);
    });
}

void KelvTabBodyAPRow::Refresh(const Dictionary<int, double>& spentByPhase) {
    const KelvPlayer& player = _root.Player();
    const KelvAP* ap = player.TryGetAPFromTemplate(_template);
    AutoToggleRow->SetActive(_flag && ap);
    if (!ap) {
        PurchaseBtn->SetText("Unlock\n" + fmt::format("{}", _template.APToUnlock) + " AP");
        Restyle(*PurchaseBtn, PrimaryButton);
        PurchaseBtn->SetInteractable(player.CanUnlock(_template, spentByPhase) && CanSpend(_root));
        CurrentValueIfUnlockedLabel->Owner().SetActive(false);
        return;
    }
    const bool canUpgrade = player.CanUpgrade(_template) && CanSpend(_root);
    PurchaseBtn->SetInteractable(canUpgrade);
    const bool maxed = _template.MaximumValue && std::abs(ap->Value - *_template.MaximumValue) < 0.01;
    PurchaseBtn->SetText(!canUpgrade && maxed
                             ? "(maxed)"
                             : "Upgrade\n" + ZkUtility::FormatFloat(ap->CostToUpgrade(_template), 2) + " AP");
    Restyle(*PurchaseBtn, ButtonKind{Theme::kSuccess, Theme::TextOn(Theme::kSuccess)});
    CurrentValueIfUnlockedLabel->Owner().SetActive(true);
    CurrentValueIfUnlockedLabel->SetText("Current value: " + (_template.IsPercentage()
                                                                  ? ZkUtility::FormatFloat(ap->Value * 100, 2) + "%"
                                                                  : ZkUtility::FormatFloat(ap->Value, 2)));
}

void KelvTabBodyAPRow::PurchaseClicked() {
    Assert::Fatal(CanSpend(_root), "Assert failed");
    KelvPlayer& player = _root.Player();
    if (player.TryGetAPFromTemplate(_template)) {
        if (!player.CanUpgrade(_template)) {
            return;
        }
        player.Upgrade(_template);
    } else {
        const Dictionary<int, double> spent = player.SpentByPhase();
        if (!player.CanUnlock(_template, spent)) {
            return;
        }
        player.Unlock(_template, spent);
    }
    KelvPlayerVM::Save("AdvancementPurchase", false);
    _tab.RefreshAdvancements(_template.Phase == 4 ? 3 : _template.Phase);
    ParticleEffects::CreateBurst(_root.GenericContainer(), PurchaseBtn->Owner().Transform().Position(), 1,
                                 ParticleEffects::kGold, true, true, 0.2f, 300);
    Audio::Play("Audio_KelvPurchaseAP");
    KelvPersistence::MarkDirty("PurchasedAP");
    if (_template.VisibilityTemplate()) {
        _root.UpdateAllTerritories();
    }
    if (_template.ID == KelvAPType::Statistics) {
        _root.RefreshTechTreeVisibility();
    }
}

}  // namespace quorvel

#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"

#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/screens/account/coins/purchase_dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/widgets/effects.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/player_refresh.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The use button keeps one width while its cost and wording change with the power chosen.
constexpr float kUseButtonWidth = 112;

int Held(KelvPowerType type) {
    const KelvPlayer& player = KelvPlayerVM::Current();
    const auto found = player.Powers.find(type);
    return found == player.Powers.end() ? 0 : found->second;
}

}  // namespace

KelvTabBodyIAP::KelvTabBodyIAP(KelvPanelHost& root) : _root(root) {}

std::string KelvTabBodyIAP::CoinsText(int coins) {
    return "You have " + SharedUtility::ToCommaString(coins) + " coin" + (coins == 1 ? "" : "s");
}

void KelvTabBodyIAP::Build() {
    Content(
        Column(Row(Heading("Powers").Grow(), Line(NumCoinsLabel).Tint(Theme::kPrize)).Gap(Theme::kItemGap),
               Row(SwitchRow(SuperpowersToggle, "Superpowers", "Five powers at a time, ten times as strong.").Grow(),
                   IconButton(SuperpowersHelpBtn, "help"))
                   .Gap(Theme::kItemGap)
                   .As(SuperpowersRow),
               Scroll(Column().Gap(Theme::kItemGap).As(RowsContainer)).GrowHeight())
            .Gap(Theme::kItemGap)
            .Padding(Theme::kItemGap));
    const KelvPlayer& player = KelvPlayerVM::Current();
    const bool superpowers = player.Superpowers();
    SuperpowersRow->SetActive(superpowers);
    SuperpowersToggle->SetIsOnSilently(superpowers && player.SuperpowersEnabled);
    SuperpowersHelpBtn->Clicked.Add(*this, [this] {
        AlertVM::DoPopup(_root.Stack(),
                         "When checked, all powers except Multi-Level will consume 5 powers but give you 10x the "
                         "benefit!",
                         20);
    });
    SuperpowersToggle->ValueChanged.Add(*this, [this](bool on) { SuperpowersToggleChanged(on); });
}

void KelvTabBodyIAP::SuperpowersToggleChanged(bool sp) {
    Refresh();
    KelvPlayerVM::Current().SuperpowersEnabled = sp;
    KelvPlayerVM::Save("SuperpowersToggleChanged", false);
}

void KelvTabBodyIAP::Activated() {
    RefreshCoins();
    if (_inited) {
        return;
    }
    for (const KelvPowerType type : KelvPower::All()) {
        _rows[type] = CreateView<KelvTabBodyIAPRow>(RowsContainer.Get(), _root, type, SuperpowersToggle->IsOn());
    }
    _inited = true;
    Tick();
}

void KelvTabBodyIAP::Tick() {
    if (_inited) {
        NumCoinsLabel->SetText(CoinsText(SignIn::IsSignedIn() ? SignIn::CoinsHave() : 0));
    }
}

void KelvTabBodyIAP::RefreshCoins() {
    // Coins granted or won elsewhere reach our copy of the account only when it is read again, and the page
    // otherwise shows the balance of the last read until something else reads it.
    if (SignIn::IsSignedIn() && ConfigurationVM::HasServer()) {
        SignIn::RefreshPlayerQuietly(Bind([this](const SignInReturn&) { Tick(); }));
    }
}

void KelvTabBodyIAP::Refresh() {
    if (!_inited) {
        return;
    }
    const bool superpowers = SuperpowersRow->IsActiveSelf() && SuperpowersToggle->IsOn();
    for (const auto& [type, row] : _rows) {
        if (row) {
            row->Refresh(superpowers);
        }
    }
}

KelvTabBodyIAPRow::KelvTabBodyIAPRow(KelvPanelHost& root, KelvPowerType power, bool superpowersEnabled)
    : _root(root), _power(power), _superpowersEnabled(superpowersEnabled) {}

void KelvTabBodyIAPRow::Build() {
    Content(Row(Column(Row(Line(NameLabel, KelvPower::Name(_power)), Badge("10x", Tone::Warning).As(TenXLogo).Hidden())
                           .Gap(Theme::kItemGap),
                       Caption(DescLabel, KelvPower::Description(_power)), Caption(QuantityLabel))
                    .Gap(Theme::kTightGap)
                    .Grow(),
                Overlay(Blank("UseBtnHighlight")
                            .Background(Theme::kPrize.WithAlpha(0.35f))
                            .Radius(Theme::kControlRadius)
                            .As(UseBtnHighlight),
                        Column(Line(UseBtnLine1).Centered(),
                               Row(Glyph("toll", Theme::kCaptionType.Size).Tint(Theme::kPrize).As(UseBtnCoinsIcon),
                                   Caption(UseBtnLine2))
                                   .Gap(Theme::kTightGap)
                                   .Centered()
                                   .As(UseBtnSecondLine))
                            .Padding(Theme::kItemGap, Theme::kTightGap))
                    .Width(kUseButtonWidth)
                    .Background(Theme::kAccentVeil)
                    .Radius(Theme::kControlRadius)
                    .Clickable(UseBtn)
                    .Named("UseBtn"))
                .Gap(Theme::kItemGap)
                .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
                .Radius(Theme::kPanelRadius)
                .Background(Theme::kRaised));
    // A maxed power's highlight throbs, so that a player sees which powers to use before more are wasted.
    UseBtnHighlight->Add<ImagePulsate>().Init();
    if (_root.ReadOnly() || _root.IsBattle()) {
        UseBtn->SetInteractable(false);
    } else {
        UseBtn->Clicked.Add(*this, [this] { UseClicked(); });
    }
    Refresh(_superpowersEnabled);
}

void KelvTabBodyIAPRow::Refresh(bool superpowersEnabled) {
    const int n = superpowersEnabled && KelvPower::SupportsSuperpowers(_power) ? 5 : 1;
    _numPowersToUse = n;
    TenXLogo->SetActive(n != 1);
    const int held = Held(_power);
    const int cap = KelvPlayerVM::Current().MaxPowersCanHold;
    UseBtnLine1->SetText(held < n ? "Purchase" : "Use");
    if (held >= cap) {
        UseBtnLine2->SetText("MAXED!");
    } else if (held < n) {
        UseBtnLine2->SetText(std::to_string((n - held) * KelvPower::Cost(_power, false)));
    } else {
        UseBtnLine2->SetText({});
    }
    // A button with one line of text holds it in its middle.
    UseBtnSecondLine->SetActive(!UseBtnLine2->Text().empty());
    UseBtnCoinsIcon->SetActive(held < n);
    QuantityLabel->SetText(std::to_string(held) + " / " + std::to_string(cap));
    UseBtnHighlight->SetActive(held >= cap);
}

void KelvTabBodyIAPRow::UseClicked() {
    Assert::Fatal(!_root.ReadOnly() && !_root.IsBattle());
    if (Held(_power) < _numPowersToUse) {
        BuyWithCoins();
    } else {
        UsePower();
    }
}

void KelvTabBodyIAPRow::BuyWithCoins() {
    const LocalStorageVM::Bucket bucket = LocalStorageVM::PlayerSpecificBucket();
    if (bucket->ValueExists(ConfirmKey)) {
        BuyWithCoinsNoConfirmation();
        return;
    }
    const int price = (_numPowersToUse - Held(_power)) * KelvPower::Cost(_power, false);
    // Nothing is bought without the coins, and the player learns why rather than meeting a button that does nothing.
    PurchaseDialog::WhenAffordable(_root.Stack(), price, Bind([this, price] { AskToBuy(price); }));
}

void KelvTabBodyIAPRow::AskToBuy(int price) {
    AlertVM::DoPrompt(_root.Stack(),
                      "Are you sure you want to spend " + std::to_string(price) + " coins on this power?",
                      {"Yes", "Cancel"}, Bind([this](int button) {
                          if (button == 1) {
                              return;
                          }
                          LocalStorageVM::PlayerSpecificBucket()->SetValue(ConfirmKey, true);
                          BuyWithCoinsNoConfirmation();
                      }));
}

void KelvTabBodyIAPRow::BuyWithCoinsNoConfirmation() {
    const int numToBuy = _numPowersToUse - Held(_power);
    Assert::Fatal(numToBuy > 0, "numToBuy");
    PurchaseDialog::BuyClientSide(_root.Stack(), KelvPower::Cost(_power, false) * numToBuy,
                                  "KelvPower_" + EnumName(_power), Bind([this, numToBuy] {
                                      KelvPlayerVM::Current().Powers[_power] += numToBuy;
                                      KelvPlayerVM::Save("PurchasedPower", false);
                                      if (KelvTabBodyIAP* page = _root.IAPBody()) {
                                          page->Refresh();
                                      }
                                      UsePower();
                                  }));
}

void KelvTabBodyIAPRow::UsePower() {
    Assert::Fatal(!_root.IsBattle(), "Battle");
    // How many are spent is taken with the strength, so that a switch flipped while a target is chosen cannot
    // give ten times the effect for one power.
    const int count = _numPowersToUse;
    int multiplier = 0;
    if (count == 1) {
        multiplier = 1;
    } else if (count == 5) {
        multiplier = 10;
    } else {
        throw std::runtime_error("powersToUse");
    }
    KelvPanelHost& root = _root;
    const KelvPowerType power = _power;
    _root.UsePower(multiplier, power, [&root, power, count] {
        KelvPlayer& player = KelvPlayerVM::Current();
        Assert::Fatal(player.Powers[power] >= count, "no power");
        player.Powers[power] -= count;
        KelvPlayerVM::Save("UsePower", false);
        if (KelvTabBodyIAP* page = root.IAPBody()) {
            page->Refresh();
        }
    });
}

KelvTabBodyIAPMultiLevelDialog::KelvTabBodyIAPMultiLevelDialog(StackRef stack, LevelRowMaker makeRow,
                                                               std::function<void(const KelvLevelInfo&)> levelSelected)
    : Dialog(stack), _makeRow(std::move(makeRow)), _levelSelected(std::move(levelSelected)) {}

void KelvTabBodyIAPMultiLevelDialog::Build() {
    DialogWindow("Choose a level", Caption("Multi Level starts another level beside this one."),
                 Column().Gap(Theme::kItemGap).As(Rows));
    const KelvPlayer& player = KelvPlayerVM::Current();
    for (const KelvLevelInfo& level : KelvLevelInfo::List(player.HasSuperAscended())) {
        if (player.IsLevelUnLocked(level.ID)) {
            _makeRow(*Rows, level, [self = Handle<KelvTabBodyIAPMultiLevelDialog>(*this)](const KelvLevelInfo& chosen) {
                if (self) {
                    const auto selected = self->_levelSelected;
                    self->CloseDialog();
                    selected(chosen);
                }
            });
        }
    }
}

}  // namespace quorvel

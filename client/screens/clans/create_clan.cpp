#include "client/screens/clans/create_clan.hpp"

#include <fmt/format.h>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/platform/openers/community.hpp"
#include "client/screens/account/coins/purchase_dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/accounts/account_checks.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/viewmodels/session/player_refresh.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

// Buying.

PurchaseClanScene::PurchaseClanScene(StackRef stack, Product product)
    : Screen(stack, "Purchase Clan", "Create a Clan"), _product(std::move(product)) {}

void PurchaseClanScene::Open(StackRef stack) {
    Message::GetProductsAsync(WaitDialogVM::During(
        stack, "Loading...", "GetProducts", [stack](Reply<std::optional<GetProductsReturn>> reply) {
            if (reply.Is(ErrorTypes::CouldNotConnect) || (reply.Error && reply.Error->IsResultOfHeavyServerLoad())) {
                CouldNotConnectDialog::Show(stack, "PurchaseClansScene");
                return;
            }
            const GetProductsReturn products = reply.Require();
            PushScreen<PurchaseClanScene>(stack, products.Products.at(Product::ClanID));
        }));
}

void PurchaseClanScene::Build() {
    ScreenPage(
        CardPanel(Row(IconTile("groups"), Column(Heading("Found your own clan"),
                                                 Paragraph("A clan has its own page, chat room and forum, and up to 40 "
                                                           "members.  You manage it, and can hand that on."))
                                              .Gap(Theme::kTightGap)
                                              .Grow())
                      .Gap(Theme::kGroupGap),
                  Row(Caption("Price"), Heading({CostLabel, ""}), Spacer(),
                      PrimaryButton(PurchaseBtn, "Buy a clan").WithIcon("shopping_cart"))
                      .Gap(Theme::kItemGap)));
    CostLabel->SetText(_product.ForSale() ? PurchaseDialog::CoinPriceLabel(_product, false) : "Not for sale");
    PurchaseBtn->Clicked.Add(*this, [this] { PurchaseClicked(); });
}

void PurchaseClanScene::PurchaseClicked() {
    SignInUtility::CheckForName(
        Stack(), "PurchaseClanScene", "Running a clan requires you to have a name", Bind([this] {
            Message::CanCreateClanAsync(SignIn::AuthOpt(), WaitDialogVM::During(Stack(), "Loading...", "CanCreateClan",
                                                                                Bind([this](const Reply<bool>& reply) {
                                                                                    reply.ThrowIfError();
                                                                                    if (reply.Value) {
                                                                                        Swap();
                                                                                    } else {
                                                                                        ConfirmPurchase();
                                                                                    }
                                                                                })));
        }));
}

// Coins are not spent without the player's word, and the balance it is asked against is the server's now: coins
// granted or spent elsewhere reach this device's copy of the account only when it is read again.
void PurchaseClanScene::ConfirmPurchase() {
    SignIn::RefreshPlayer(Stack(), Bind([this](const SignInReturn&) { AskToPurchase(); }));
}

void PurchaseClanScene::AskToPurchase() {
    AlertVM::DoPrompt(Stack(), {.Message = fmt::format("Buy a clan for {}?  You have {} coins.",
                                                       PurchaseDialog::CoinPriceLabel(_product, false),
                                                       SharedUtility::ToCommaString(SignIn::CoinsHave())),
                                .Buttons = {"Buy", "Cancel"},
                                .Chosen = Bind([this](int button) {
                                    if (button == 0) {
                                        PurchaseDialog::BuyWithCoins(Stack(), _product, Bind([this] { Swap(); }));
                                    }
                                })});
}

void PurchaseClanScene::Swap() {
    auto& create = MakeScreen<CreateClanScene>(Stack());
    create.GetScene()->SetName("Create Clan");
    create.SwapIn(GetScene());
}

// Naming.

CreateClanScene::CreateClanScene(StackRef stack) : Screen(stack, "Name Your Clan") {}

void CreateClanScene::Build() {
    ScreenPage(CardPanel(Paragraph("Choose your clan's name well: it can never be changed."),
                         FormRow("Name", TextField(NameBox, "The clan's name").AutoFocus())),
               Footer(PrimaryButton(SubmitBtn, "Create clan")));
    SubmitBtn->Clicked.Add(*this, [this] { SubmitClicked(); });
    NameBox->Submitted.Add(*this, [this](const std::string&) { SubmitClicked(); });
}

void CreateClanScene::SubmitClicked() {
    // As typed: trimming makes some invisible characters spaces.
    if (const auto problem = ZkUtility::UserNameCharactersProblem(NameBox->Text())) {
        AlertVM::DoPopup(Stack(), std::string(*problem));
        return;
    }
    const std::string name = Trim(NameBox->Text());
    if (name.empty()) {
        AlertVM::DoPopup(Stack(), "You must enter a name");
        return;
    }
    AlertVM::DoPrompt(
        Stack(),
        "Your clan's name can never be changed.  Are you sure you want to name it \"" + RichTextUtility::Literal(name) +
            "\"?",
        {"Yes", "Cancel"}, Bind([this, name](int button) {
            if (button != 0) {
                return;
            }
            Message::CreateClanAsync(
                SignIn::AuthOpt(), name, std::nullopt,
                WaitDialogVM::During(
                    Stack(), "Creating clan...", "CreateClan", Bind([this](const Reply<ClanIDType>& reply) {
                        if (reply.Is(ErrorTypes::StringTooLong)) {
                            AlertVM::DoPopup(Stack(), "That clan name is too long.  Please shorten it.");
                            return;
                        }
                        if (reply.Is(ErrorTypes::ArgumentError)) {
                            // A name whose characters are refused comes back saying which.
                            const std::string said = reply.Error->ExtraInfo.value_or("");
                            AlertVM::DoPopup(Stack(), !said.empty() ? said
                                                                    : "Another clan already has that name.  Please "
                                                                      "choose another one.");
                            return;
                        }
                        reply.ThrowIfError();
                        const ClanIDType clan = reply.Value;
                        StackRef stack = Stack();
                        SignInUtility::RefreshPlayer(stack, Bind([this, stack, clan] {
                                                         Close();
                                                         Open::Clan(stack, clan);
                                                     }));
                    })));
        }));
}

}  // namespace quorvel

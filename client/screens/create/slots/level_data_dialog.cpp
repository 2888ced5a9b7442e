/*
 * Edits the name, colour and starting cards that a level stores for one slot. The colour and card
 * changes wait in members and the name waits in its box until SaveClicked checks them and writes
 * the three map entries of the level's data, erasing an entry where nothing is set. Every change
 * of colour or cards goes through Refresh, which redraws both rows from the members. The card
 * pieces are edited in a second dialog, which works on its own copy and hands a complete new set
 * back through a callback.
 */
#include "client/screens/create/slots/level_data_dialog.hpp"

#include <algorithm>
#include <iterator>
#include <ranges>

#include <fmt/format.h>

#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/viewmodels/lobby/special_colors.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kCardNameWidth = 150;
constexpr float kPiecesBoxWidth = 80;

}  // namespace

// Copies the slot's stored colour and card changes into the members. The name is not copied here,
// because it lives in its text box, which exists only once Build has run.
LevelDataDialog::LevelDataDialog(StackRef stack, SlotType slot, bool isHuman, GameTemplate& settings)
    : Dialog(std::move(stack)), _slot(slot), _isHuman(isHuman), _settings(settings) {
    // The dereferences here, in Build and in SaveClicked rely on this check; they do not test
    // again.
    Assert::Fatal(_settings.SinglePlayerLevelData.has_value(), "Only a level has slot data");
    const SinglePlayerLevelData& data = *_settings.SinglePlayerLevelData;
    // Looked up with find, so that merely opening the dialog adds no entry for the slot. Without
    // an entry the member stays empty, which Refresh shows as "Random".
    if (const auto color = data.SetColors.find(slot); color != data.SetColors.end()) {
        _colorOpt = GameColor::FromIndex(color->second);
    }
    if (const auto mods = data.CardModifiers.find(slot); mods != data.CardModifiers.end()) {
        _cardModsOpt = mods->second;
    }
}

// For a human slot the name and colour rows are built but hidden, so NameBox and the colour
// controls exist in both cases and the code below needs no test for them.
void LevelDataDialog::Build() {
    DialogWindow(ZkUtility::SlotText(_slot),
                 Column(FormRow("AI name", TextField(NameBox, "Chosen at random"))).Hidden(_isHuman),
                 FormRow("Color", Row(Swatch(ColorRect).Size(Theme::kSwatchSize), Line(ColorLabel, ""), Spacer(),
                                      SecondaryButton(ChangeColorBtn, "Change").Small())
                                      .Gap(Theme::kItemGap))
                     .As(ColorContainer)
                     .Hidden(_isHuman),
                 FormRow("Starting cards",
                         Row(Paragraph(CardModsLabel, "").Grow(), SecondaryButton(ChangeCardModsBtn, "Change").Small())
                             .Gap(Theme::kItemGap)),
                 Actions(CancelButton(), PrimaryButton(SubmitBtn, "Submit").Default()));
    const SinglePlayerLevelData& data = *_settings.SinglePlayerLevelData;
    // Filled once here and left alone by Refresh, so picking a colour does not overwrite a name
    // that is half typed.
    if (const auto name = data.SetNames.find(_slot); name != data.SetNames.end()) {
        NameBox->SetText(name->second);
    }
    SubmitBtn->Clicked.Add([this] { SaveClicked(); });
    ChangeColorBtn->Clicked.Add([this] { ChangeColorClicked(); });
    ChangeCardModsBtn->Clicked.Add([this] { ChangeCardModsClicked(); });
    Refresh();
}

// Pieces of 3, 0 and -2 for cards A, B and C give two lines, "Add 3 pieces of A" and "Remove 2
// pieces of C". An empty option, an empty map and a map of zeros all give "No action".
std::string LevelDataDialog::CardSummary(const std::optional<SinglePlayerLevelCardModification>& mods) {
    std::string lines;
    if (mods) {
        for (const auto& [cardID, pieces] : mods->InitialPieces) {
            // The cards dialog stores an entry for every card, untouched ones included, so zeros
            // are common here.
            if (pieces == 0) {
                continue;
            }
            const std::string_view name = CardType::GetByID(cardID).Name;
            // The count is widened to 64 bits before its sign is turned, since the lowest int has
            // no positive counterpart in an int.
            const std::string line = pieces > 0 ? fmt::format("Add {} pieces of {}", pieces, name)
                                                : fmt::format("Remove {} pieces of {}", -std::int64_t{pieces}, name);
            lines += lines.empty() ? line : "\n" + line;
        }
    }
    return lines.empty() ? "No action" : lines;
}

// Must run after each change to _colorOpt or _cardModsOpt, as nothing else updates these labels.
// The swatch is hidden while no colour is set, because there is nothing to paint it with.
void LevelDataDialog::Refresh() {
    ColorRect->Owner().SetActive(_colorOpt.has_value());
    if (_colorOpt) {
        ColorRect->SetColor(Utility::ColorFromGameColor(*_colorOpt));
    }
    ColorLabel->SetText(_colorOpt ? _colorOpt->Name() : "Random");
    CardModsLabel->SetText(CardSummary(_cardModsOpt));
}

void LevelDataDialog::ChangeColorClicked() {
    // A prompt still open from an earlier click is closed first, so that two lists do not stand
    // side by side.
    if (_changeColorDlg) {
        _changeColorDlg->Close();
    }
    // The base colours, then the special ones the player has unlocked.
    std::vector<GameColor> colors(GameColor::BaseColors().begin(), GameColor::BaseColors().end());
    std::ranges::copy(SpecialColors::UnlockedBy(SignIn::CurrentPlayerOpt()), std::back_inserter(colors));
    std::vector<Node> options;
    for (const GameColor& color : colors) {
        // The handler holds its own copy of the colour, because the vector and the loop variable
        // are gone by the time a button is clicked.
        options.push_back(PromptFromList::CreateButton(color.Name(), color, Bind([this, color] {
                                                           _colorOpt = color;
                                                           Refresh();
                                                       }),
                                                       Utility::ColorFromGameColor(color)));
    }
    // The prompt goes next to this dialog under the same parent, or under the dialog itself when
    // it has no parent.
    Object& parent = Owner().Parent() ? *Owner().Parent() : Owner();
    _changeColorDlg = PromptFromList::Create(parent, Stack())
                          .Init("Please choose the color that this AI will try to play as", std::move(options));
}

void LevelDataDialog::ChangeCardModsClicked() {
    Object& parent = Owner().Parent() ? *Owner().Parent() : Owner();
    // After a submit the option is set even if every count is zero. SaveClicked then stores an
    // entry for the slot instead of erasing it, although the summary still reads "No action".
    ShowSoleDialog<LevelDataCardModsDialog>(parent, Stack(), _cardModsOpt,
                                            Bind([this](SinglePlayerLevelCardModification mods) {
                                                _cardModsOpt = std::move(mods);
                                                Refresh();
                                            }));
}

void LevelDataDialog::SaveClicked() {
    // Checked before the first write, so a refusal leaves the template as it was and the dialog
    // open. A count of 1000 passes and 1001 is refused.
    if (_cardModsOpt && std::ranges::any_of(_cardModsOpt->InitialPieces,
                                            [](const auto& entry) { return entry.second > kMostInitialPieces; })) {
        // The text spells out the value of kMostInitialPieces, so the two have to change together.
        AlertVM::DoPopup(Stack(), "Initial card pieces cannot be greater than 1000");
        return;
    }
    SinglePlayerLevelData& data = *_settings.SinglePlayerLevelData;
    // A human slot always takes the erasing branch, here and for the name, which also clears
    // entries left from when the slot was an AI's. The index stored is the one the constructor
    // turns back into a colour.
    if (!_isHuman && _colorOpt) {
        data.SetColors[_slot] = static_cast<std::uint16_t>(_colorOpt->Index);
    } else {
        data.SetColors.erase(_slot);
    }
    // The name is trimmed before the test, so one made only of spaces counts as empty and erases
    // the entry.
    if (std::string name = Trim(NameBox->Text()); !_isHuman && !name.empty()) {
        data.SetNames[_slot] = std::move(name);
    } else {
        data.SetNames.erase(_slot);
    }
    if (_cardModsOpt) {
        data.CardModifiers[_slot] = *_cardModsOpt;
    } else {
        data.CardModifiers.erase(_slot);
    }
    CloseDialog();
}

LevelDataCardModsDialog::LevelDataCardModsDialog(StackRef stack,
                                                 std::optional<SinglePlayerLevelCardModification> cardModsOpt,
                                                 std::function<void(SinglePlayerLevelCardModification)> submit)
    : Dialog(std::move(stack)), _cardModsOpt(std::move(cardModsOpt)), _submit(std::move(submit)) {}

// Makes one row per card, in the order of CardType::All(). Box i belongs to card i, both when
// filling the boxes and when reading them back.
void LevelDataCardModsDialog::Build() {
    const std::span<const CardType> cards = CardType::All();
    // Sized before the rows are made, because each NumberField is given a reference to its
    // element; growing the vector while building could move the elements.
    Boxes.assign(cards.size(), {});
    DialogWindow("Starting cards", Caption("Pieces each card gains at the start; a negative number takes pieces away."),
                 Column(Each(std::views::iota(std::size_t{0}, cards.size()),
                             [&](std::size_t i) {
                                 return Row(Line(std::string(cards[i].Name)).MinWidth(kCardNameWidth).Grow(),
                                            NumberField(Boxes[i]).Width(kPiecesBoxWidth))
                                     .Gap(Theme::kTightGap)
                                     .Named("Row");
                             }))
                     .Gap(Theme::kTightGap)
                     .As(MainContainer),
                 Actions(CancelButton(), PrimaryButton(SubmitBtn, "Submit").Default()));
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // A card without an entry shows 0, the same as one stored with 0.
        int pieces = 0;
        if (_cardModsOpt) {
            if (const auto found = _cardModsOpt->InitialPieces.find(cards[i].CardID);
                found != _cardModsOpt->InitialPieces.end()) {
                pieces = found->second;
            }
        }
        Boxes[i]->SetText(std::to_string(pieces));
    }
    // Capturing cards copies only the span, not the cards, so the storage behind CardType::All()
    // has to outlast the dialog.
    SubmitBtn->Clicked.Add([this, cards] {
        // Starts from an empty set and fills in every card, so the result replaces the earlier
        // changes instead of merging with them. The upper limit is not tested here but in
        // SaveClicked of the slot's dialog.
        SinglePlayerLevelCardModification mods;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            mods.InitialPieces[cards[i].CardID] = SharedUtility::ParseOrZero(Boxes[i]->Text());
        }
        CloseDialog();
        _submit(std::move(mods));
    });
}

}  // namespace quorvel

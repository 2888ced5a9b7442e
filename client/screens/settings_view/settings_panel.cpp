/*
 * Builds the short summary of a game's settings, either inside another screen or in a dialog of
 * its own. Build lays out the controls first, which fills the refs, then works through them: map
 * picture, host, highlighted settings, icon lines and chat mutes. The panel reads from its own
 * copy of SettingsPanelData, where the game and its details may be absent, so parts that do not
 * apply are hidden. Flipping a mute sends both mutes to the server, and the shared game record
 * changes after a successful reply. The dialog wraps the panel and closes itself when the full
 * view opens.
 */
#include "client/screens/settings_view/settings_panel.hpp"

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/screens/settings_view/full_settings.hpp"
#include "client/screens/settings_view/settings_icons.hpp"
#include "client/ui/cards/card_render.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// The game's map heads its settings, larger than a list row's thumbnail.
constexpr float kPanelMapWidth = 160;
/// A card of the game in the row of its cards, a small card's shape.
constexpr Vector2 kCardPictureSize{30, 40};

// The singular is for exactly 1: a count of 1 gives "1 coin", while 0 gives "0 coins".
std::string Coins(int count) {
    return fmt::format("{} coin{}", SharedUtility::ToCommaString(count), count == 1 ? "" : "s");
}

// Finds the signed-in player's entry in the game, or null when nobody is signed in, the game
// details are absent or the player is not among its players. The pointer leads into the details'
// own map, so it is good no longer than they are.
const GamePlayer* MyEntry(const SettingsPanelData& data) {
    const auto me = SignIn::PlayerIDOrNull();
    if (!me || !data.GameDetailsOpt) {
        return nullptr;
    }
    const auto& players = data.GameDetailsOpt->Players;
    const auto found = players.find(*me);
    return found == players.end() ? nullptr : &found->second;
}

}  // namespace

// Stores its arguments and touches no control, since the refs are filled in Build. viewFullCB may
// be empty. Without gameRecordOpt a mute is still sent to the server, but KeepMutes has nowhere to
// store it.
SettingsPanel::SettingsPanel(SceneStack& stack, Object& genericContainer, SettingsPanelData data,
                             ModSettingsPresenter presentModSettingsOpt, std::function<void()> viewFullCB,
                             std::shared_ptr<GameZk> gameRecordOpt)
    : _stack(stack),
      _genericContainer(genericContainer),
      _data(data),
      _presentModSettingsOpt(std::move(presentModSettingsOpt)),
      _viewFullCB(std::move(viewFullCB)),
      _gameRecordOpt(std::move(gameRecordOpt)) {}

// Looks the icon's ID up among the fixed sentences first, then among the lines that need numbers
// or names from the settings. An ID that no branch knows gives nullopt, which AddIconRows logs and
// skips, so a new kind of icon needs an entry here before it gets a line.
std::optional<std::string> SettingsPanel::IconText(const SettingIcon& icon, const SettingsPanelData& data) {
    const GameSettingsBase& s = data.Settings;
    // A missing tooltip becomes an empty string, so the branches that return it give an empty line
    // rather than nullopt.
    const std::string tooltip = icon.TooltipOpt.value_or("");
    // Static, so the table is built on the first call and reused by later ones.
    static const Dictionary<std::string, std::string> kFixed = {
        {"AllSkill",
         "Pure skill: This game does not use randomness anywhere and is decided entirely by the moves of "
         "the players"},
        {"CustomScenario", "Custom scenario: Each player receives pre-determined starting territories"},
        {"AutoDist",
         "Automatic territory distribution: Players don't get to pick what territories they're given at "
         "the start of the game"},
        {"ManualDistribution",
         "Manual territory distribution: Players pick what territories they want to start with "
         "at the start of the game"},
        {"Commander", "Commanders: Each player receives a commander at the start of the game"},
        {"Teams", "Team game"},
        {"Commerce", "Commerce game: You get gold to spend on armies instead of getting armies directly"},
        {"BankingBoot", "Banking boot times: A second clock gives you extra time accumulated across turns"},
        {"Wastelands", "Wastelands: Large neutral(s) are randomly distributed at the start of the game"},
        {"OneArmyStandGuard", "One army must stand guard on every territory"},
        {"PracticeGame", "Practice game: No points or achievements can be earned"},
        {"OverriddenBonuses", "Overridden bonuses: Bonus values have been changed"},
    };
    if (const auto fixed = kFixed.find(icon.ID); fixed != kFixed.end()) {
        return fixed->second;
    }
    if (icon.ID == "Cards") {
        // The cards themselves follow as pictures.
        return "Cards: ";
    }
    if (icon.ID == "LuckModifier") {
        return "Randomness affects combat. " + tooltip;
    }
    if (icon.ID == "MinArmies") {
        return fmt::format("Base income is {} (normally 5)", s.MinimumArmyBonus);
    }
    if (icon.ID == "Fog") {
        return "Fog level is " + ZkUtility::ToFriendlyStringGameFogLevel(s.FogLevel);
    }
    // A value of 1 reads "every 1 territory" and a value of 3 reads "every 3 territories".
    if (icon.ID == "BonusArmiesPer") {
        return fmt::format("Extra army for every {} {}", s.BonusArmyPer,
                           s.BonusArmyPer == 1 ? "territory" : "territories");
    }
    if (icon.ID == "KillRate") {
        return fmt::format("Non-default kill rate: {} offensive, {} defensive",
                           ZkUtility::PercentageToString(s.OffenseKillRate),
                           ZkUtility::PercentageToString(s.DefenseKillRate));
    }
    // Mods whose details are not in data.Mods are passed over, as there is no name to show for
    // them. If none is known, the text is the heading alone.
    if (icon.ID == "Mods") {
        std::vector<std::string> names;
        for (const auto& [id, entry] : s.Mods) {
            if (data.Mods && data.Mods->contains(id)) {
                names.push_back(data.Mods->at(id).Name);
            }
        }
        return fmt::format("Mods:\n{}", fmt::join(names, "\n"));
    }
    if (icon.ID == "AttackTransferOnly" || icon.ID == "LocalDeployment" || icon.ID == "NoSplit" ||
        icon.ID == "ArmyCap" || icon.ID == "MultiAttack") {
        return tooltip;
    }
    return std::nullopt;
}

void SettingsPanel::Build() {
    const GameStartSettings& s = _data.Settings;
    const std::string templateName = s.TemplateNameForDisplay();
    const std::string message = Trim(s.PersonalMessage);
    const GameSettings* game = _data.GameOpt;
    // Also guards the pointer, since the caption dereferences game when this is true. One non-zero
    // amount is enough to show both: a fee of 0 and a prize of 50 reads "Entry fee: 0 coins.
    // Prize: 50 coins".
    const bool coins = game && (game->CoinEntryFee != 0 || game->CoinPrize != 0);
    // AddHost dereferences GameOpt and StartedBy without checks of its own, so it may be called
    // only when this holds.
    const bool host = s.StartedByInfo && game && game->StartedBy && !_data.SinglePlayer();
    const std::string mapName = _data.Map.FamilyForClient ? _data.Map.FamilyForClient->Name : std::string("Unnamed");

    // Fills the control refs while laying the controls out. The code after it dereferences those
    // refs, so nothing that uses them may move above this call.
    Content(
        Column(Row(Picture(MapImage)
                       .Size(kPanelMapWidth, kPanelMapWidth / Theme::kThumbnailAspect)
                       .Radius(Theme::kControlRadius),
                   // Beside the map a phone leaves little room: the names wrap rather than lose their ends.
                   Column(Paragraph({TemplateNameLabel, "Template: " + RichTextUtility::Literal(templateName)})
                              .Hidden(templateName == "Custom"),
                          Wrap().Gap(Theme::kTightGap).As(CreatorContainer).Hidden(!host),
                          Paragraph({MapName, "Map: " + RichTextUtility::Literal(mapName)}),
                          Caption({CoinsLabel, coins ? fmt::format("Entry fee: {}.  Prize: {}",
                                                                   Coins(game->CoinEntryFee), Coins(game->CoinPrize))
                                                     : std::string()})
                              .Tint(Theme::kWarning)
                              .Hidden(!coins))
                       .Gap(Theme::kTightGap)
                       .Grow())
                   .Gap(Theme::kGroupGap),
               Paragraph({MessageFromHost, "Message from host:\n" + RichTextUtility::Literal(message)})
                   .Hidden(message.empty()),
               Section("Highlighted settings", Column().Gap(Theme::kTightGap).As(HighlightedSettingsContainer)),
               Column().Gap(Theme::kItemGap).As(IconsContainer),
               Column(SwitchRow(MutePublicChat, "Mute public chat"), SwitchRow(MuteTeamChat, "Mute team chat"))
                   .As(MuteChatContianer),
               Row(Spacer(), PrimaryButton(ViewFullSettingsBtn, "View full settings")))
            .Gap(Theme::kGroupGap));
    ShowFogMapImage(*MapImage, s.MapID, _data.Map.VisionRevision);
    if (host) {
        AddHost();
    }

    // Null when nobody is signed in. Highlighting is judged for a particular player, so without
    // one no setting passes the test in the loop and the section stays hidden.
    const Player* player = SignIn::CurrentPlayerOpt();
    std::vector<Handle<LayoutElement>> captions;
    bool anyHighlighted = false;
    for (const GameSettingInfo& setting : GameSettingInfo::All()) {
        if (player && setting.Include(_data) && setting.IsHighlighted(*player, _data)) {
            anyHighlighted = true;
            FullSettingsContents::MakeSettingControl(
                _stack, _data, setting, *HighlightedSettingsContainer, false, true, captions, [] {},
                *_genericContainer);
        }
    }
    // The parent is the section around the list, heading included, so an empty list leaves no lone
    // heading behind.
    HighlightedSettingsContainer->Parent()->SetActive(anyHighlighted);
    AddIconRows();
    ViewFullSettingsBtn->Clicked.Add(*this, [this] { ViewFullSettingsClicked(); });
    SetUpMutes();
}

void SettingsPanel::AddHost() {
    const GameStartSettings& s = _data.Settings;
    MiniProfile::AddAll(_stack, *_data.GameOpt->StartedBy, s.StartedByInfo.get(), *CreatorContainer,
                        {.GenericContainerOpt = _genericContainer.Get(),
                         .Prefix = "Created by: ",
                         .FontSize = 14,
                         .AllowWrapping = true});
}

void SettingsPanel::ViewFullSettingsClicked() {
    // Opened on _genericContainer rather than on this panel, which may be gone once the callback
    // below has run.
    ShowDialog<FullSettingsDialog>(*_genericContainer, _stack, _data, _presentModSettingsOpt);
    // Kept first: the action may close the dialog that holds this panel.
    const std::function<void()> viewFull = _viewFullCB;
    // Calling an empty std::function throws, and an owner that has nothing to do here may pass
    // one.
    if (viewFull) {
        viewFull();
    }
}

void SettingsPanel::AddIconRows() {
    for (const SettingIcon& icon :
         SettingsIcons::IconsOf(_data.Settings, &_data.Map, std::nullopt, _data.SinglePlayer())) {
        const auto text = IconText(icon, _data);
        // An icon without a text loses its whole line, picture included, and leaves a warning in
        // the log; the remaining icons still get theirs.
        if (!text) {
            Logging::LogWarning("SettingsPanel", "Missing icon for " + icon.ID);
            continue;
        }
        // The text of the cards line does not grow, so the pictures added next stand right behind
        // "Cards: " instead of being pushed to the far end of the row.
        const Node row = Row(SettingsIcons::CreateIcon(_stack, icon, _data.SinglePlayer()),
                             Paragraph(RichTextUtility::Literal(*text)).Grow(icon.ID != "Cards"))
                             .Gap(Theme::kTightGap);
        if (icon.ID == "Cards") {
            AddCardPictures(row.Get());
        }
        row.AddTo(*IconsContainer);
    }
}

void SettingsPanel::AddCardPictures(Object& row) const {
    for (const CardIDType id : Keys(_data.Settings.Cards)) {
        // Local to the loop: the ref is needed just until the fit and the tooltip are set, after
        // which the row holds the picture.
        ImageRef picture;
        Picture(picture, CardRender::GetCardImage(id))
            .Size(kCardPictureSize.x, kCardPictureSize.y)
            .Named("CardImage_" + std::to_string(id.GetValue()))
            .AddTo(row);
        // Keeps the picture's proportions within its 30 by 40 box rather than stretching it to
        // fill the box.
        picture->SetFit(ImageFit::Contain);
        Utility::SetTooltip(picture->Owner(), std::string(CardType::GetByID(id).Name));
    }
}

// Shows the switches to a signed-in player of a game that is neither single-player nor archived.
// The handlers are added past the early return, so MuteChanged can count on GameDetailsOpt being
// there: MyEntry returns null without it.
void SettingsPanel::SetUpMutes() {
    const GamePlayer* me = MyEntry(_data);
    const bool shown = me && !_data.SinglePlayer() && _data.GameOpt && !_data.GameOpt->IsArchived;
    MuteChatContianer->SetActive(shown);
    if (!shown) {
        return;
    }
    // A player without a team has no team chat to mute, so that switch is hidden while the public
    // one stays.
    MuteTeamChat->Owner().SetActive(me->Team != NoTeam);
    // Filling the switches must send nothing.
    MutePublicChat->SetIsOnSilently(me->MutePublicChat);
    MuteTeamChat->SetIsOnSilently(me->MuteTeamChat);
    // Both switches lead to one handler that reads the pair, because the request carries both
    // values whichever was flipped.
    MutePublicChat->ValueChanged.Add(*this, [this](bool) { MuteChanged(); });
    MuteTeamChat->ValueChanged.Add(*this, [this](bool) { MuteChanged(); });
}

// Writes to the shared game record and not to this panel's _data, so whoever else holds the record
// sees the new mutes. Does nothing without a record, without a signed-in player, or when the
// player is not in the record.
void SettingsPanel::KeepMutes(bool mutePublic, bool muteTeam) {
    const auto me = SignIn::PlayerIDOrNull();
    if (!_gameRecordOpt || !me) {
        return;
    }
    if (_gameRecordOpt->Players.contains(*me)) {
        GamePlayer& entry = _gameRecordOpt->Players.at(*me);
        entry.MutePublicChat = mutePublic;
        entry.MuteTeamChat = muteTeam;
    }
}

void SettingsPanel::MuteChanged() {
    // Read once and captured by the reply handler, so that KeepMutes stores what was sent even if
    // a switch is flipped again before the reply comes.
    const bool mutePublic = MutePublicChat->IsOn();
    const bool muteTeam = MuteTeamChat->IsOn();
    Message::MuteChatAsync(SignIn::AuthOpt(), _data.GameDetailsOpt->ID, mutePublic, muteTeam,
                           WaitDialogVM::During(_stack, "Changing...", "MuteChat",
                                                Bind([this, mutePublic, muteTeam](const Reply<void>& reply) {
                                                    // This refusal gets a message of its own and ends
                                                    // here, before the general error check, leaving the
                                                    // record as it was.
                                                    if (reply.Is(ErrorTypes::CannotChatInArchivedGame)) {
                                                        AlertVM::DoPopup(_stack, "Cannot mute an archived game");
                                                        return;
                                                    }
                                                    // Has to stand before KeepMutes, so that a failed
                                                    // request does not reach the record.
                                                    reply.ThrowIfError();
                                                    KeepMutes(mutePublic, muteTeam);
                                                })));
}

SettingsDialog::SettingsDialog(StackRef stack, SettingsPanelData data, Object& parentForDialogs,
                               ModSettingsPresenter presentModSettingsOpt, std::shared_ptr<GameZk> gameRecordOpt)
    : Dialog(stack),
      _data(data),
      _parentForDialogs(parentForDialogs),
      _presentModSettingsOpt(std::move(presentModSettingsOpt)),
      _gameRecordOpt(std::move(gameRecordOpt)) {}

// Gives the panel this dialog's own closing as its viewFullCB. Dialogs opened from the panel are
// parented to _parentForDialogs and not to this one, so the full view does not depend on the
// summary that opened it.
void SettingsDialog::Build() {
    // Opening the full view closes this summary: the two are never on screen together.
    DialogWindow("Game settings", Embed(Panel, Stack(), *_parentForDialogs, _data, _presentModSettingsOpt,
                                        Bind([this] { CloseDialog(); }), _gameRecordOpt));
}

}  // namespace quorvel

#include "client/chat/profile/mini_profile.hpp"

#include "client/platform/openers/account.hpp"
#include "client/platform/openers/community.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/image_utility.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/input/input_system.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/locale/countries.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/protocol/clans/clan.hpp"
#include "shared/viewmodels/profiles/mini_profile_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The portrait heads the profile, larger than a row's picture, with room for the icon that stands in for it.
constexpr float kPortraitSize = 64;

constexpr Color kLevelColor = Theme::kPrize;
constexpr float kIconSize = 20;
constexpr float kInspectSize = 25;
constexpr float kSwatchSize = 15;
constexpr float kNameFontSize = 12;

/// The card that the inspect buttons opened last; opening another closes it.
Handle<MiniProfile>& OpenFromInspectButton() {
    static Handle<MiniProfile> open;
    return open;
}

Object& AddTo(Object& row, Node node) {
    return node.AddTo(row);
}

Object& AddIcon(Object& row, std::string name, std::string icon, std::string tooltip, const Color& color) {
    Object& made = AddTo(row, Glyph(std::move(icon), kIconSize).Size(kIconSize).Tint(color).Named(std::move(name)));
    Utility::SetTooltip(made, std::move(tooltip));
    return made;
}

}  // namespace

MiniProfile::MiniProfile(StackRef stack, PlayerIDType playerID, std::string playerNameWithAI, std::string playerNameRaw,
                         int level, bool isAI, bool isMember, std::optional<std::string> vacationStringOpt,
                         std::optional<ClanPlayerInfo> clanOpt)
    : Dialog(stack),
      _playerID(playerID),
      _level(level),
      _isMember(isMember),
      _vacation(std::move(vacationStringOpt)),
      _clan(std::move(clanOpt)) {
    IsModal = false;
    _vm = std::make_unique<MiniProfileVM>(playerID, std::move(playerNameWithAI), std::move(playerNameRaw), level, isAI,
                                          Bind([this] { Refresh(); }), false);
}

MiniProfile::~MiniProfile() = default;

MiniProfile& MiniProfile::OpenAtPointer(Object& container, StackRef stack, PlayerIDType playerID, std::string name,
                                        int level, bool isAI, bool isMember,
                                        std::optional<std::string> vacationStringOpt,
                                        std::optional<ClanPlayerInfo> clanOpt) {
    MiniProfile& card = MakeDialog<MiniProfile>(container, stack, playerID, name, name, level, isAI, isMember,
                                                std::move(vacationStringOpt), std::move(clanOpt));
    card.SetPosition = false;
    card.StartDialog();
    card.PlaceAt(Input().MousePosition(), {0, 1});
    return card;
}

Node MiniProfile::Portrait(ImageRef& image) {
    return Overlay(Glyph("person", Theme::kFeatureIconSize)
                       .Tint(Theme::kMutedText)
                       .Hug(Placement::Center)
                       .PlaceVertically(Placement::Center),
                   Picture(image).Radius(Theme::kControlRadius))
        .Size(kPortraitSize)
        .Background(Theme::kRaised);
}

void MiniProfile::Build() {
    DialogWindow("Player",
                 Row(Portrait(Image),
                     Column(Row().Gap(Theme::kTightGap).As(PlayerNameContainer), Caption(TaglineLabel).MaxLines(3))
                         .Gap(Theme::kItemGap)
                         .Grow())
                     .Gap(Theme::kGroupGap),
                 Actions(PrimaryButton(ViewFullProfileBtn, "View full profile").Hidden()))
        .Width(Theme::kCompactDialogWidth);
    Object& names = *PlayerNameContainer;
    if (_level > 0) {
        AddLevelLabel(names, _level, kCardNameSize);
    }
    if (_clan) {
        AddClanIcon(Stack(), _clan->ClanID, _clan->Name, _clan->IconIncre, names, false);
    }
    AddCardNameLabel(names, Utility::Censor(_vm->PlayerNameWithAI));
    if (_isMember) {
        AddMemberIcon(names);
    }
    if (ConfigurationVM::Settings().IsPlayerBlacklisted(_playerID)) {
        AddBlacklistIcon(names);
    }
    if (_vacation) {
        AddVacationIcon(names, *_vacation);
    }
    Refresh();
}

void MiniProfile::Refresh() {
    Assert::Fatal(_vm != nullptr, "VM is null");
    if (!TaglineLabel) {
        return;
    }
    TaglineLabel->SetText(RichTextUtility::Literal(Utility::Censor(_vm->TagLineText)));
    const auto& profile = _vm->Profile();
    ViewFullProfileBtn->Owner().SetActive(profile.has_value());
    if (!profile) {
        return;
    }
    if (!_fullProfileWired) {
        _fullProfileWired = true;
        ViewFullProfileBtn->Clicked.Add(*this, [this] {
            Open::FullProfile(Stack(), _playerID);
            CloseDialog();
        });
    }
    if (profile->HasPhoto()) {
        ImageUtility::SetSpriteFromUrl(*Image, profile->PhotoUrl(ConfigurationVM::Settings().DynamicCDNHttpRoot,
                                                                 _playerID, ProfilePhotoSize::InGamePopOut));
    }
    if (FlagImage) {
        FlagImage->Owner().Destroy();
    }
    if (Object* flag = TryCreateFlagImage(profile->Country, profile->CountryDisplay, *PlayerNameContainer)) {
        FlagImage = flag->Require<engine::Image>();
    }
}

// One line of a player.

void MiniProfile::AddAll(StackRef stack, PlayerIDType playerID, const PlayerInfo2* player, Object& row,
                         const LineOptions& options) {
    Assert::Fatal(player != nullptr, "player is null");
    if (options.GenericContainerOpt) {
        AddMiniProfileButton(stack, row, *options.GenericContainerOpt, playerID, player->Name, player->Level,
                             player->Reserved, player->ClanOpt);
    }
    if (options.IncludeLevel && player->Level > 0) {
        AddLevelLabel(row, player->Level, options.FontSize);
    }
    if (options.IncludeClan && player->ClanOpt) {
        AddClanIcon(stack, player->ClanOpt->ClanID, player->ClanOpt->Name, player->ClanOpt->IconIncre, row, false);
    }
    const std::optional<int> tag = options.IncludeTag && player->Tag >= 1 ? std::optional(player->Tag) : std::nullopt;
    Label& label =
        AddNameLabel(row, options.Prefix + Utility::Censor(player->Name), tag, options.FontSize, options.Suffix);
    if (options.OverrideColor) {
        label.SetColor(*options.OverrideColor);
    }
    if (options.AllowWrapping) {
        // As many lines as the name needs: the row grows rather than cut it. Only a box that cannot grow cuts it.
        TextStyle style = label.Style();
        style.Wrap = true;
        style.MaxLines = 0;
        label.SetStyle(style);
    }
    if (options.Bold) {
        label.SetWeight(FontWeight::Bold);
    }
    // The server's member mark travels with the player's record.
    if (player->Reserved) {
        AddMemberIcon(row);
    }
    if (ConfigurationVM::Settings().IsPlayerBlacklisted(playerID)) {
        AddBlacklistIcon(row);
    }
}

void MiniProfile::AddMiniProfileButton(StackRef stack, Object& row, Object& genericContainer, PlayerIDType playerID,
                                       std::string name, int level, bool isMember,
                                       std::optional<ClanPlayerInfo> clanOpt) {
    Handle<Object> container = genericContainer;
    AddTo(row, IconButton("search",
                          [stack, container, playerID, name, level, isMember, clanOpt] {
                              Handle<MiniProfile>& open = OpenFromInspectButton();
                              if (open) {
                                  open->CloseDialog();
                              }
                              if (container) {
                                  open = OpenAtPointer(*container, stack, playerID, name, level, false, isMember,
                                                       std::nullopt, clanOpt);
                              }
                          })
                   .Size(kInspectSize)
                   .Named("InspectImage"));
}

Label& MiniProfile::AddNameLabel(Object& row, const std::string& name, std::optional<int> tag,
                                 std::optional<float> fontSize, const std::string& suffix) {
    // The name and the suffix are the players' own text, and never markup; the tag is ours.
    std::string text = RichTextUtility::Literal(name);
    if (tag) {
        text += fmt::format("<color={}>#{}</color>", Utility::ColorToHexString(Theme::kMutedText.ToBytes()), *tag);
    }
    text += RichTextUtility::Literal(suffix);
    Object& made = AddTo(row, Line(text).MaxLines(1).FontSize(fontSize.value_or(kNameFontSize)).Named("Unnamed"));
    return made.Require<Label>();
}

const float MiniProfile::kCardNameSize = Theme::kHeadingType.Size;

Label& MiniProfile::AddCardNameLabel(Object& row, const std::string& name) {
    Label& label = AddNameLabel(row, name, std::nullopt, kCardNameSize);
    TextStyle style = label.Style();
    style.Weight = Theme::kHeadingType.Weight;
    style.Wrap = true;
    style.MaxLines = 2;
    style.MinAutoSize = Theme::kCaptionType.Size;
    label.SetStyle(style);
    Node(label.Owner()).Grow();
    return label;
}

void MiniProfile::AddLevelLabel(Object& row, int level, std::optional<float> fontSize) {
    if (App().Profile.IsKelv) {
        return;
    }
    // As large as the name beside it.
    AddTo(row, Line(fmt::format("L{}", level))
                   .Tint(kLevelColor)
                   .Centered()
                   .FontSize(fontSize.value_or(kNameFontSize))
                   .Named("Unnamed"));
}

Object& MiniProfile::AddColorRect(std::optional<GameColor> color, Object& row) {
    PanelRef swatch;
    Object& made = AddTo(
        row,
        Swatch(swatch, color ? Utility::ColorFromGameColor(*color) : kClear).Size(kSwatchSize).Named("ColorRectangle"));
    if (color) {
        Utility::SetTooltip(made, color->Name());
    }
    return made;
}

Object* MiniProfile::AddClanOpt(StackRef stack, const std::optional<ClanPlayerInfo>& clan, Object& row) {
    return clan ? AddClanIcon(stack, clan->ClanID, clan->Name, clan->IconIncre, row, false) : nullptr;
}

Object* MiniProfile::AddClanIcon(StackRef stack, ClanIDType clanID, const std::string& clanName, int iconIncre,
                                 Object& row, bool addSpacerIfNone) {
    if (iconIncre < 1) {
        return addSpacerIfNone ? &AddTo(row, Blank("empty").Size(kIconSize)) : nullptr;
    }
    ImageRef icon;
    Object& made = AddTo(
        row, Picture(icon).Size(kIconSize).Named("ClanIcon").OnClick([stack, clanID] { Open::Clan(stack, clanID); }));
    Utility::SetTooltip(made, "Clan: " + RichTextUtility::Literal(clanName));
    ImageUtility::SetSpriteFromUrl(
        *icon, Clan::IconUrlFromIncre(ConfigurationVM::Settings().DynamicCDNHttpRoot, clanID, iconIncre));
    return &made;
}

Object& MiniProfile::AddMemberIcon(Object& row) {
    return AddIcon(row, "MemberIcon", "workspace_premium", "Member", Theme::kWarning);
}

Object& MiniProfile::AddBlacklistIcon(Object& row) {
    return AddIcon(row, "BlacklistIcon", "block", "Block list", Theme::kDanger);
}

Object& MiniProfile::AddVacationIcon(Object& row, const std::string& vacation) {
    return AddIcon(row, "VacationIcon", "beach_access", vacation, Theme::kAccent);
}

Object* MiniProfile::TryCreateFlagImage(const std::optional<std::string>& code,
                                        const std::optional<std::string>& display, Object& row) {
    const Country* country = code ? Countries::Find(*code) : nullptr;
    if (!country) {
        return nullptr;
    }
    ImageRef flag;
    const float width = kIconSize / static_cast<float>(country->FlagHeight) * static_cast<float>(country->FlagWidth);
    Object& made = AddTo(row, Picture(flag).Size(width, kIconSize).Named("FlagImage"));
    // A small flag beside a name shows nothing until it arrives, rather than a blank tile where none may come.
    flag->SetPlaceholder(std::nullopt);
    Utility::SetTooltip(made, "Plays from " + display.value_or(std::string(country->Code)));
    ImageUtility::SetSpriteFromUrl(
        *flag, fmt::format("{}Images/Flags/{}.jpg", ConfigurationVM::Settings().StaticCDNHttpRoot, country->Code));
    return &made;
}

}  // namespace quorvel

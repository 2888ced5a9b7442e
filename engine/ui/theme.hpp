#pragma once

#include "engine/math/color.hpp"
#include "engine/text/text_style.hpp"

namespace quorvel::engine {

/// Every colour, size and gap of the interface, each named for what it is used for. A screen takes them through the
/// words of the layout vocabulary (`PrimaryButton`, `Caption`, `CardPanel`), which already hold them, and names a
/// token itself only where no word fits: `.Gap(Theme::kGroupGap)`, `.Tint(Theme::kPrize)`.
namespace Theme {

// Surfaces, from the back to the front.
inline constexpr Color kBackground = Color::FromRgb(0x0f131a);
inline constexpr Color kBar = Color::FromRgb(0x151a23);
inline constexpr Color kSurface = Color::FromRgb(0x1a202b);
inline constexpr Color kRaised = Color::FromRgb(0x293241);
/// Lightens whatever surface it lies on, for a card on a card.
inline constexpr Color kVeil = Color::FromRgb(0xa8c0ff, 0.06f);
/// Darkens it, for text fields and wells.
inline constexpr Color kSunken = Color::FromRgb(0x05070b, 0.5f);
inline constexpr Color kScrim = Color::FromRgb(0x04060a, 0.66f);
inline constexpr Color kShadow = Color::FromRgb(0x000000, 0.45f);
inline constexpr Color kBorder = Color::FromRgb(0xb4c8ff, 0.10f);
inline constexpr Color kStrongBorder = Color::FromRgb(0xb4c8ff, 0.22f);

/// The one accent: the primary action, what is selected, links and focus.
inline constexpr Color kAccent = Color::FromRgb(0x50b2e3);
inline constexpr Color kOnAccent = Color::FromRgb(0x06202e);
/// Links inside what people write (posts, announcements, a clan's link), paler than the accent so that they stand
/// apart from the controls round them.
inline constexpr Color kPostLink = Color::FromRgb(0x9999ff);

// Tones, for text, icons and marks on the dark surfaces.
inline constexpr Color kSuccess = Color::FromRgb(0x5ccb78);
inline constexpr Color kWarning = Color::FromRgb(0xe9c54b);
inline constexpr Color kDanger = Color::FromRgb(0xf27575);
/// The fill of an answer that destroys or gives up something, and of bars that count losses.
inline constexpr Color kDangerFill = Color::FromRgb(0xb8434b);
/// Text and icons on `kDangerFill`.
inline constexpr Color kOnDanger = Color::FromRgb(0xffffff);
/// The fill of a choice that gains something (a target offered for a power), deep enough that the light text and the
/// money and armies figures read on it as on the dark surfaces; `kSuccess` itself is for text and marks.
inline constexpr Color kSuccessFill = Color::FromRgb(0x1d4a2b);
/// Stars won, coins, prizes and the one number that a scale points out: the game's own yellow.
inline constexpr Color kPrize = Color::FromRgb(0xffeb04);
/// Money and armies as figures, the same wherever they are counted: in a panel, a balloon or a dialog.
inline constexpr Color kMoneyTone = Color::FromRgb(0xbdab27);
inline constexpr Color kArmiesTone = Color::FromRgb(0x3db8ff);

inline constexpr Color kStrongText = Color::FromRgb(0xf0f3f7);
inline constexpr Color kText = Color::FromRgb(0xbababc);
inline constexpr Color kMutedText = Color::FromRgb(0x8a93a2);
/// A mark, a star or a swatch that is off or locked.
inline constexpr Color kUnlit = Color::FromRgb(0x4b5262);
/// The swatch of a player, line or row that has no colour of its own.
inline constexpr Color kUncolored = Color::FromRgb(0xc8c8c8);

// Laid over a control.
inline constexpr Color kHover = Color::FromRgb(0xffffff, 0.08f);
inline constexpr Color kPressed = Color::FromRgb(0x000000, 0.22f);
inline constexpr Color kAccentVeil = kAccent.WithAlpha(0.16f);
inline constexpr Color kSelection = kAccent.WithAlpha(0.35f);

// The tutorial's balloons, which stand apart from the panels so that the player reads them first.
inline constexpr Color kBalloon = Color::FromRgb(0xffe27a);
inline constexpr Color kOnBalloon = Color::FromRgb(0x2e2508);
inline constexpr Color kBalloonEdge = Color::FromRgb(0xc99a06);

// Charts.
inline constexpr Color kChartGrid = Color::FromRgb(0xb4c8ff, 0.09f);
inline constexpr Color kChartAxis = Color::FromRgb(0xb4c8ff, 0.30f);

// The game's own marks, in the colours that its players know them by.
/// The frames of a level on a path: open to play, skipped or barred, locked, and being played.
inline constexpr Color kPathOpen = Color::FromRgb(0x00ff00);
inline constexpr Color kPathBarred = Color::FromRgb(0xff0000);
inline constexpr Color kPathLocked = Color::FromRgb(0x656565);
inline constexpr Color kPathInProgress = Color::FromRgb(0x3d8bff);
/// The Idle mode's locked levels, a shade lighter than the other paths' so that they read on its darker map.
inline constexpr Color kIdlePathLocked{0.5f, 0.5f, 0.5f, 1};
/// What stands greyed after a name: a player's tag, a tournament's creator, a level's state.
inline constexpr Color kTagText = Color::FromRgb(0xbbbbbb);
inline constexpr Color kCreatorText = Color::FromRgb(0x898989);
inline constexpr Color kStateText = Color::FromRgb(0x7e7e7e);
/// A player's level in the players panel.
inline constexpr Color kPlayerLevel = Color::FromRgb(0xefe777);
/// The tags of maps, mods and levels.
inline constexpr Color kTag = Color::FromRgb(0x88dfe7);
/// The band behind a setting that the full settings point out.
inline constexpr Color kSettingHighlight{0.9843137f, 1, 0, 0.34117648f};
/// The mark of an unread row among the notifications.
inline constexpr Color kUnreadRow = Color::FromRgb(0xffff00, 34.0f / 255);

// Chat: the tabs' own tones, links on a bubble without a player's colour, and the news of unread lines.
inline constexpr Color kPublicChat = Color::FromRgb(0xd2c0a8);
inline constexpr Color kTeamChat = Color::FromRgb(0xc2ffba);
inline constexpr Color kChatLink = Color::FromRgb(0x7cc8ff);
inline constexpr Color kUnreadPublicChat = Color::FromRgb(0xd5f800);
inline constexpr Color kUnreadMessages = Color::FromRgb(0x99ffa1);
/// A tournament's unread chat, in the pale gold of the lists of games.
inline constexpr Color kUnreadTournamentChat = Color::FromRgb(0xf5deb3);

// A tournament's bracket: light boxes of teams with dark names, joined by grey lines.
inline constexpr Color kBracketLine = Color::FromRgb(0xb0b0b0);
inline constexpr Color kBracketTeam = Color::FromRgb(0xc5c5c5);
inline constexpr Color kOnBracketTeam = Color::FromRgb(0x000000);
inline constexpr Color kBracketWinner = Color::FromRgb(0x81c35a);
inline constexpr Color kBracketHighlight = Color::FromRgb(0xffd54a);
/// The end of a line that leads from a lost game.
inline constexpr Color kBracketLoserEnd = Color::FromRgb(0xd9534f);
/// The lines between the games of a round robin.
inline constexpr Color kBracketRoundLine{1, 1, 1, 221.f / 255.f};

// The analysis of a game: the line of the standard luck on its charts.
inline constexpr Color kLuckLine = Color::FromRgb(0x3d7bff);

// The Idle mode's mortar: chips of a strong colour with white text, which read over any territory's colour.
inline constexpr Color kMortarHit{0.8f, 0, 0.8f, 1};
inline constexpr Color kMortarMiss{0, 0, 0, 1};
inline constexpr Color kMortarOdds{0.8f, 0, 0, 1};
inline constexpr Color kOnMortarChip{1, 1, 1, 1};

// The map.
/// The sea under every map, and the ground of a map drawn in three dimensions where it has no picture.
inline constexpr Color kSea = Color::FromRgb(0x14202e);
inline constexpr Color kPlainGround = Color::FromRgb(0x3a4150);
/// Labels and rims drawn dark on the map's light fills.
inline constexpr Color kOnLightMap = Color::FromRgb(0x11151c);
/// The glow round the territories that are selected.
inline constexpr Color kMapSelectionGlow = Color::FromRgb(0xfff4c2);
/// A territory that has no fill of its own: on a map's preview and a clan war's map.
inline constexpr Color kBlankTerritory = Color::FromRgb(0xcccccc);
/// The territories of the bonus that a map's preview points out.
inline constexpr Color kBonusTerritory = Color::FromRgb(0xcccc00);
/// The arrows of the map's inspector.
inline constexpr Color kInspectorArrow = Color::FromRgb(0xff0000);
/// The map designer's territories, the selected ones, and the lines it draws, in colours that no map's fills take.
inline constexpr Color kDesignerTerritory = Color::FromRgb(0x444444);
inline constexpr Color kDesignerSelected = Color::FromRgb(0x0000ff);
inline constexpr Color kDesignerLine{0, 1, 0, 1};

// Space, on the 8-point grid. 4 is the half step, only inside one small thing.
/// Inside one thing: an icon and its text, a name and its caption, the lines of one block.
inline constexpr float kTightGap = 4;
/// Between the items of one group: the buttons of a row, the rows of a column, a control and its number field.
inline constexpr float kItemGap = 8;
/// Between groups: the cards of a column, the sections of a panel.
inline constexpr float kGroupGap = 16;
/// Between the sections of a page.
inline constexpr float kSectionGap = 24;
/// The dense rows of a screen that counts many figures at once (resources, modifiers, rewards, a bracket's
/// players): a hair between a figure's icon and its number, and the small step between and around such figures.
inline constexpr float kHairGap = 1;
inline constexpr float kDenseGap = 2;

/// Inside a list row or a menu item, across and down.
inline constexpr float kRowPaddingAcross = 16;
inline constexpr float kRowPaddingDown = 8;
/// The sides of a button or a text field.
inline constexpr float kControlPadding = 16;
/// Inside a card or a panel.
inline constexpr float kPanelPadding = 16;
/// Inside a dialog.
inline constexpr float kDialogPadding = 24;
/// Around the content of a page, and between a dialog and the edge of the window.
inline constexpr float kPageMargin = 16;

// Edges.
/// The line round a box or a panel.
inline constexpr float kBorderWidth = 1;
/// The ring round what is selected, focused or asks to be looked at, and the edge of a balloon.
inline constexpr float kRingWidth = 2;

// Corners.
/// Badges, check boxes, swatches and bars.
inline constexpr float kSmallRadius = 4;
/// Buttons, fields and pictures.
inline constexpr float kControlRadius = 8;
/// Cards and panels.
inline constexpr float kPanelRadius = 12;
/// Dialogs and balloons.
inline constexpr float kDialogRadius = 16;
/// Pills, round buttons and knobs.
inline constexpr float kPillRadius = 1000;

// Sizes.
inline constexpr float kControlHeight = 40;
/// Buttons and fields in list rows and tool bars.
inline constexpr float kCompactControlHeight = 32;
inline constexpr float kBarHeight = 56;
/// An icon beside text.
inline constexpr float kIconSize = 20;
/// An icon that leads a row or a toast, or stands alone.
inline constexpr float kLeadIconSize = 24;
/// An icon on a tile or in an empty state.
inline constexpr float kFeatureIconSize = 48;
/// A player's colour or a legend's in a row of text.
inline constexpr float kSwatchSize = 16;
/// A small picture at the head of a list row: a card, a unit, a map.
inline constexpr float kRowPictureSize = 32;
/// A field for a whole number beside its slider.
inline constexpr float kNumberFieldWidth = 88;
/// A column of figures in a table.
inline constexpr float kFigureWidth = 64;
/// A map's thumbnail in a list row; it keeps `kThumbnailAspect`.
inline constexpr float kThumbnailWidth = 96;
inline constexpr float kThumbnailAspect = 1.6f;
/// A small dialog over the game: a player's popup, the turn clock, a mini profile.
inline constexpr float kCompactDialogWidth = 360;
inline constexpr float kDialogWidth = 440;
inline constexpr float kMediumDialogWidth = 560;
inline constexpr float kWideDialogWidth = 720;
/// A tooltip, a balloon or a line of help, kept short enough to read at a glance.
inline constexpr float kReadingWidth = 300;
inline constexpr float kPageWidth = 760;
inline constexpr float kWidePageWidth = 1120;
/// A row this narrow is on a phone.
inline constexpr float kNarrowWidth = 480;

// The type scale.
inline constexpr TextStyle kTitleType{.Size = 26, .Weight = FontWeight::Bold, .LineHeight = 1.25f};
inline constexpr TextStyle kHeadingType{.Size = 18, .Weight = FontWeight::SemiBold};
inline constexpr TextStyle kSubheadingType{.Size = 15, .Weight = FontWeight::SemiBold};
inline constexpr TextStyle kBodyType{.Size = 15, .LineHeight = 1.4f};
inline constexpr TextStyle kCaptionType{.Size = 13};
inline constexpr TextStyle kButtonType{.Size = 14, .Weight = FontWeight::SemiBold};
inline constexpr TextStyle kBadgeType{.Size = 12, .Weight = FontWeight::SemiBold};
/// The sizes of type in such dense rows: their figures and notes, and the parts of a figure below it.
inline constexpr float kDenseTypeSize = 12;
inline constexpr float kFinePrintSize = 11;
/// A word that fills the screen for a moment, over everything: "Time Warp!".
inline constexpr float kDisplayTypeSize = 30;

/// The same type kept to one line, which ends in an ellipsis where it does not fit.
constexpr TextStyle OneLine(TextStyle type) {
    type.Wrap = false;
    type.Ellipsis = true;
    return type;
}

/// Dark or light, whichever can be read on the fill.
constexpr Color TextOn(const Color& fill) {
    return (0.299f * fill.R + 0.587f * fill.G + 0.114f * fill.B) * fill.A > 0.55f ? kOnAccent : kStrongText;
}

}  // namespace Theme
}  // namespace quorvel::engine

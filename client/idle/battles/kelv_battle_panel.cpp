/*
 * Runs the fold-out column beside a live battle: one row per player with a small map of her land,
 * the choice of whom attacks go to, and a popup with a player's figures. Build makes the exchange
 * first, then the rows, and registers the panel last. Pushed messages find the registered panel
 * and go to its exchange, which calls back through its effects to send updates, acknowledge
 * attacks and show animations and notices. Refresh redraws the rows from the battle's player
 * records and then ticks the exchange. The column's horizontal position decides how much of the
 * screen the scene keeps free for it.
 */
#include "client/idle/battles/kelv_battle_panel.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/idle/battles/kelv_battle_attack_animation.hpp"
#include "client/idle/battles/kelv_battle_top_left.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/downloads.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/graphics/bitmap.hpp"
#include "engine/graphics/texture.hpp"
#include "engine/layout/layout_group.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/idle/kelv_battle_attack.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

// The picture's width plus the paddings of the column and of the row must fit in this, so 252 -
// 220 leaves 32 units for all of them together.
constexpr float kColumnWidth = 252;
constexpr float kPictureWidth = 220;
/// The rows move into their order at most this often, since it changes little between ticks.
constexpr double kSortSeconds = 5;
/// How long after its planned end a battle still exchanges updates.
constexpr TimeSpan kUpdatesAfterEnd = TimeSpan::FromMinutes(10);
/// The column slides in and out over this many seconds, and leaves this much of itself showing when out.
constexpr float kSlideSeconds = 0.5f;
constexpr float kPokeOutOffset = 5;
/// A chosen target's row glides into view over this many seconds.
constexpr float kScrollSeconds = 0.3f;

/// On a phone held upright the column starts below the battle's corner, which takes the screen's whole width.
constexpr float kBelowCorner = 102;

// An ID that is not among the battle's players still gives a readable notice, with "A player" in
// place of the name.
std::string PlayerName(const KelvBattle& battle, PlayerIDType player) {
    const auto found = battle.Players.find(player);
    return found == battle.Players.end() ? "A player" : found->second.PlayerInfo.Name;
}

// A first estimate from fixed sizes, used while building; Relayout replaces it by the corner's
// measured place once the corner exists.
float TopInset() {
    return KelvBattleTopLeft::Top() + (Utility::IsPhonePortrait() ? kBelowCorner : 0);
}

// Holds the one panel that pushed messages are meant for. Build sets it, and OnDestroy empties it
// only if it still points to the panel being destroyed.
engine::Handle<KelvBattlePanel>& Shown() {
    static engine::Handle<KelvBattlePanel> shown;
    return shown;
}

void Log(const std::string& line) {
    Logging::Log("KelvBattlePanelInner", line);
}

constexpr float kRowNameFontSize = 10;
/// How far left of its row a player's popup stands.
constexpr float kPopupGap = 60;

// Nothing here empties this handle when a popup closes, so read it through
// KelvBattlePanelPlayerPopup::Open, which also checks that the popup is still open.
engine::Handle<KelvBattlePanelPlayerPopup>& OpenPopupHandle() {
    static engine::Handle<KelvBattlePanelPlayerPopup> open;
    return open;
}

// No separator is added between the root and the folder, so the configured root has to end with a
// slash.
std::string StaticUrl(const std::string& path) {
    return ConfigurationVM::Settings().StaticCDNHttpRoot + "Idle/BattleResources/" + path;
}

// Packs red into the highest byte and alpha into the lowest. Each channel is clamped to 0..1 and
// rounded by the added half: 0.5 becomes 127.5 + 0.5 = 128, so red 1, green 0.5, blue 0, alpha 1
// gives 0xFF8000FF.
std::uint32_t Rgba(const Color& color) {
    const auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.f, 1.f) * 255 + 0.5f); };
    return byte(color.R) << 24U | byte(color.G) << 16U | byte(color.B) << 8U | byte(color.A);
}

/// Downloads the battle map's picture data, trying again each second up to fifteen times.
void DownloadThumbnail(MapIDType mapID, int attempt, std::function<void(BattleThumbnailData)> cont) {
    const std::string url = StaticUrl(fmt::format("{}_Data.bin", mapID.GetValue()));
    Downloads::GetHttp(
        {}, url,
        [cont](Bytes bytes) {
            // The try covers both the parsing and cont, so an exception from either ends here in
            // the log. It does not start another download; only a failed request does that.
            try {
                cont(BattleThumbnailData::Parse(bytes));
            } catch (const std::exception& error) {
                Logging::Log("BattleThumbnailData", std::string("Unreadable picture data: ") + error.what());
            }
        },
        [mapID, attempt, cont](const std::string& error) {
            Logging::Log("BattleThumbnailData", fmt::format("Failed with err={} numRetries={}", error, attempt));
            // The first request is attempt 0, and attempts 0 to 14 each plan another one. When
            // attempt 15 fails the chain ends without calling cont, and the rows then keep their
            // base picture without painted land.
            if (attempt > 14) {
                return;
            }
            TimerVM::Delay("BattleThumbnailData", 1000,
                           [mapID, attempt, cont] { DownloadThumbnail(mapID, attempt + 1, cont); });
        });
}

/// The battle maps' pictures ship with the game; a map that came later is downloaded from the static files.
void LoadThumbnail(MapIDType mapID, std::function<void(BattleThumbnailData)> cont) {
    // The shipped copy is read with ParseText and the downloaded one with Parse, so a file cannot
    // simply be moved from one source to the other.
    ResourcesVM::TryGetBinary({}, fmt::format("Idle/BattleResources/{}_Data.bin", mapID.GetValue()),
                              [mapID, cont](std::optional<Bytes> text) {
                                  if (!text) {
                                      return DownloadThumbnail(mapID, 0, cont);
                                  }
                                  try {
                                      cont(BattleThumbnailData::ParseText(*text));
                                  } catch (const std::exception& error) {
                                      Logging::Log("BattleThumbnailData", std::string("Unreadable: ") + error.what());
                                  }
                              });
}

// Looks among the shipped files first and then asks the static server once. If that fails too,
// show is not called and the row stays without its base picture.
void LoadBaseline(MapIDType mapID, std::function<void(const Bytes&)> show) {
    const std::string name = fmt::format("{}_Baseline.png", mapID.GetValue());
    ResourcesVM::TryGetBinary({}, "Idle/BattleResources/" + name, [name, show](std::optional<Bytes> png) {
        if (png) {
            return show(*png);
        }
        Downloads::GetHttp({}, StaticUrl(name), show, [](const std::string&) {});
    });
}

}  // namespace

KelvBattlePanel::KelvBattlePanel(KelvSessionScene& root) : _root(root) {}
// Defaulted in this file, where the full types that the unique pointers delete are known.
KelvBattlePanel::~KelvBattlePanel() = default;

// Finished animations stay in the list until the next attack is shown, so the list's size would
// count too many.
int KelvBattlePanel::AttacksFlying() const {
    return static_cast<int>(std::ranges::count_if(_attacks, [](const auto& attack) { return !attack->Finished(); }));
}

// Needs the session's battle to be set. Battle 42 gives "KelvBattle_42", and the same name must be
// used to keep the connection alive and to unsubscribe.
std::string KelvBattlePanel::Channel() const {
    return "KelvBattle_" + std::to_string(_root.BattleOpt->ID);
}

KelvBattlePanel* KelvBattlePanel::Current() {
    return Shown().Get();
}

void KelvBattlePanel::InstallPushHandlers() {
    // Once for each run of the application, whose message handlers start empty.
    struct Installed {
        Lifetime Listening;
        bool Done = false;
    };
    Installed& installed = RunState<Installed>();
    if (installed.Done) {
        return;
    }
    installed.Done = true;
    // The handlers live as long as the run, not as long as a panel. That is why none of them
    // captures a panel: each looks up the current one when its message arrives.
    const Lifetime& listening = installed.Listening;
    Message::HandleKelvBattleUpdated.Listen(
        listening, [](int battleID, PlayerIDType from, std::optional<Bytes> update,
                      std::optional<Dictionary<PlayerIDType, int>> ranks,
                      std::optional<HashSet<PlayerIDType>> disconnected, std::optional<DateTime> end) {
            KelvBattlePanel* panel = Current();
            // Updates can still arrive after the battle screen has closed; with no panel there is
            // no exchange to take them, so they are dropped.
            if (!panel) {
                Log("Ignoring since disposed");
                return;
            }
            panel->Exchange().Updated(battleID, from, update, ranks, disconnected, end);
        });
    Message::HandleKelvBattleAttacked.Listen(
        listening, [](int battleID, std::string attackID, PlayerIDType from, KelvBattleAttack attack) {
            if (KelvBattlePanel* panel = Current()) {
                panel->Exchange().Attacked(battleID, attackID, from, attack, TimeZk::UtcNow(), ServerTimeVM::Now());
            }
        });
    // Answered with the token it came with, whether or not a panel is shown, since the answer
    // needs nothing from the battle.
    Message::HandlePing.Listen(listening, [](std::string token) {
        Log("Ping. token=" + token);
        Message::PongAsync(SignIn::AuthOpt(), token);
    });
}

// The scene must already hold its battle, session and session player, because all three are
// dereferenced here without a check. The exchange comes first since sorting the rows and setting
// the mode both ask it.
void KelvBattlePanel::Build() {
    KelvBattle& battle = *_root.BattleOpt;
    KelvSession& session = *_root.Session;
    const int battleID = battle.ID;
    const std::optional<ClanIDType> clan = SignIn::CurrentPlayer().ClanID;
    _exchange = std::make_unique<KelvBattleExchange>(
        battle, SignIn::PlayerIDOrNegativeOne(), session, _root.SessionPlayer->Player(), clan,
        KelvBattleExchange::Effects{
            .SendUpdate =
                [this, battleID](const std::optional<Bytes>& update, bool needsRank, const std::string& line) {
                    // Whatever the update holds, the whole session goes along, serialized and
                    // compressed at the moment of sending, so each call costs a full
                    // serialization.
                    Log(line);
                    Message::KelvBattleUpdateAsync(SignIn::AuthOpt(), battleID, update,
                                                   std::optional(CompressionUtility::CompressString(
                                                       KelvSessionSerialization::Serialize(*_root.Session))),
                                                   needsRank);
                },
            .AckAttack =
                [battleID](const std::string& attackID) {
                    Message::KelvBattleAckAttackAsync(SignIn::AuthOpt(), battleID, attackID,
                                                      [](const Reply<void>& reply) { reply.ThrowIfError(); });
                },
            .AttackShown =
                [this](const std::string&, PlayerIDType from, PlayerIDType to) {
                    // Clearing out the finished animations before adding one keeps the list from
                    // growing through a long battle.
                    std::erase_if(_attacks, [](const auto& attack) { return attack->Finished(); });
                    _attacks.push_back(std::make_unique<KelvBattleAttackAnimation>(_root, from, to));
                    // The attacker hears that the attack landed; the one hit hears what it cost, below.
                    if (from == SignIn::PlayerIDOrNegativeOne() && to != from) {
                        _root.ShowNotice(fmt::format("Your attack hit {}", PlayerName(*_root.BattleOpt, to)),
                                         kBattleNoticeMs);
                    }
                },
            .AttackEnforced =
                [this](KelvBattleAttack, PlayerIDType from, int taken) {
                    Audio::Play("Audio_WatchBomb");
                    // One short line, which a phone shows whole.
                    const std::string name = PlayerName(*_root.BattleOpt, from);
                    _root.ShowNotice(taken == 0   ? fmt::format("{} attacked: nothing to take", name)
                                     : taken == 1 ? fmt::format("{} took 1 of your territories", name)
                                                  : fmt::format("{} took {} of your territories", name, taken),
                                     kBattleNoticeMs);
                },
            .Log = Log,
            .Random = [] { return RandomUtility::RandomNumber(2147483647); }});

    const float top = TopInset();
    // Body fills the screen and its spacer pushes the column to the right edge, so the insets are
    // Body's padding and the slide moves Body as a whole. The expand button lies outside Body,
    // because it has to stay visible when Body is switched off.
    Content(Overlay(
        Row(Spacer(), Column(Row(IconButton(CollapseBtn, "chevron_right"), Caption(TargetTypeLabel, "").Grow())
                                 .Gap(Theme::kTightGap),
                             Caption("Target of your attacks"),
                             Grid(110, Chip(TargetMostTerritories, "Territories"),
                                  Chip(TargetMostArmiesSec, "Armies/s"), Chip(TargetFewestUnconquered, "Least left"),
                                  Chip(TargetRandom, "Random"), Chip(TargetClanmates, "Clanmates"))
                                 .Gap(Theme::kTightGap),
                             Scroll(Column().Gap(Theme::kItemGap).Named("BattlePlayers").As(PlayersContainer))
                                 .GrowHeight()
                                 .As(PlayersScroller))
                          .Gap(Theme::kItemGap)
                          .Padding(Theme::kItemGap)
                          .Width(kColumnWidth)
                          .Background(Theme::kSurface)
                          .Radius(Theme::kPanelRadius)
                          .Border(Theme::kBorder)
                          .Named("BattlePanel"))
            .Padding(Insets{.Right = Theme::kItemGap, .Top = top, .Bottom = BottomInset()})
            .Stretched()
            .As(Body),
        IconButton(ExpandBtn, "chevron_left")
            .Background(Theme::kSurface)
            .Border(Theme::kBorder)
            .Named("BattlePanelExpand")
            .Pinned({1, 1}, {-Theme::kItemGap, -KelvBattleTopLeft::Top()})
            .Hidden()));

    // Without a clan there are no clanmates to aim at, so the button is left out rather than
    // disabled. The next line does the same where the battle does not allow that mode.
    TargetClanmates->Owner().SetActive(clan.has_value());
    TargetFewestUnconquered->Owner().SetActive(battle.CanTargetFewestUnconqueredArmies);
    TargetMostTerritories->Clicked.Add(*this, [this] { SetMode(KelvBattleTargetMode::MostTerritories); });
    TargetRandom->Clicked.Add(*this, [this] { SetMode(KelvBattleTargetMode::Random); });
    TargetMostArmiesSec->Clicked.Add(*this, [this] { SetMode(KelvBattleTargetMode::MostArmiesPerSec); });
    TargetClanmates->Clicked.Add(*this, [this] { SetMode(KelvBattleTargetMode::Clanmates); });
    TargetFewestUnconquered->Clicked.Add(*this, [this] { SetMode(KelvBattleTargetMode::FewestUnconqueredArmies); });
    CollapseBtn->Clicked.Add(*this, [this] { CollapseClicked(); });
    ExpandBtn->Clicked.Add(*this, [this] { CollapseClicked(); });

    // The iterator's value() gives the player's entry in the battle itself in a form that may be
    // changed, which a plain loop over the map's pairs would not.
    for (auto it = battle.Players.begin(); it != battle.Players.end(); ++it) {
        Handle<KelvBattlePanelPlayer> row;
        Append(*PlayersContainer, {Embed(row, _root, it.value())});
        _players[it->first] = row;
    }
    // Has to follow the loop above: sorting looks up each player of the display order with at(),
    // which throws for one without a row.
    SortPlayers();
    // Keeps SetMode from gliding to the target's row while the page is still being built. The mode
    // is set all the same, so that the buttons and the label show the exchange's starting choice.
    _starting = true;
    SetMode(_exchange->Mode());
    _starting = false;
    // On a phone held upright the column would cover much of the map, so there it starts folded;
    // elsewhere it starts open.
    _expanded = !Utility::IsPhonePortrait();
    SetHorizontal(false);
    ControllerOf(_root.Stack()).ScreenSizeChanged.Add(*this, [this] { Relayout(); });
    if (const ScenePtr& scene = _root.GetScene()) {
        scene->ReserveChanged.Add(*this, [this] { FollowTabs(); });
    }
    // The picture data arrives later, when the rows already exist. The panel keeps the only copy
    // and the rows get a pointer into it, so _thumbnail must stay in place as long as they draw.
    LoadThumbnail(session.Map().ID, Bind([this](BattleThumbnailData data) {
                      _thumbnail = std::move(data);
                      for (const auto& [id, row] : _players) {
                          if (row) {
                              row->InitThumbnailData(&*_thumbnail);
                          }
                      }
                  }));
    // Registration comes last, so a pushed message never reaches a panel whose exchange or rows
    // are not there yet.
    InstallPushHandlers();
    Shown() = Handle<KelvBattlePanel>(this);
}

void KelvBattlePanel::OnDestroy() {
    _attacks.clear();
    // If another panel has registered itself in the meantime, its entry must survive the end of
    // this one.
    if (Shown().Get() == this) {
        Shown() = {};
    }
    // The waiting screen began to follow the battle's channel; the battle screen ends it.
    Sockets::Unsubscribe(Channel());
}

// A player without an entry makes at() throw; an entry whose row is gone gives null. Callers
// therefore need a player of this battle and still have to check the result.
KelvBattlePanelPlayer* KelvBattlePanel::GetPanel(PlayerIDType player) const {
    return _players.at(player).Get();
}

std::optional<PlayerIDType> KelvBattlePanel::SelectedTarget() {
    return _exchange->SelectedTarget();
}

void KelvBattlePanel::SetMode(KelvBattleTargetMode mode) {
    // The exchange has to take the new mode first, since the label, the buttons and the target
    // asked for below must agree with it.
    _exchange->SetMode(mode);
    // The button of the current mode is the one that cannot be pressed, which also marks it as
    // chosen.
    TargetMostTerritories->SetInteractable(mode != KelvBattleTargetMode::MostTerritories);
    TargetRandom->SetInteractable(mode != KelvBattleTargetMode::Random);
    TargetMostArmiesSec->SetInteractable(mode != KelvBattleTargetMode::MostArmiesPerSec);
    TargetClanmates->SetInteractable(mode != KelvBattleTargetMode::Clanmates);
    TargetFewestUnconquered->SetInteractable(mode != KelvBattleTargetMode::FewestUnconqueredArmies);
    TargetTypeLabel->SetText("Targeting: " + KelvBattleExchange::ModeDesc(mode));
    if (const std::optional<PlayerIDType> target = _exchange->SelectedTarget(); target && !_starting) {
        ScrollIntoView(*target);
    }
}

void KelvBattlePanel::ScrollIntoView(PlayerIDType player) {
    KelvBattlePanelPlayer* row = GetPanel(player);
    if (!row || !PlayersScroller || !_expanded) {
        return;
    }
    // The rectangles read below are only right after a layout pass; rows may just have been added
    // or moved.
    ForceLayoutPass();
    ScrollView& scroller = *PlayersScroller;
    const Rect view = scroller.RectTransform().ScreenRect();
    const Rect shown = row->RectTransform().ScreenRect();
    // A row that is wholly in view stays where it is, so choosing a mode does not move the list
    // needlessly.
    if (shown.Y >= view.Y && shown.Y + shown.Height <= view.Y + view.Height) {
        return;
    }
    // The screen's pixels to the scroller's units, then to the offset that centres the row.
    const float unit = view.Height / std::max(scroller.RectTransform().Size().y, 1.f);
    // An example: a view 600 pixels high and 400 units tall has 1.5 pixels to the unit. If its
    // centre is at y 500 and the row's at 200, the offset grows by 300 / 1.5 = 200 units. The
    // clamp stops at the ends of the list, so the first and last rows may end up off centre.
    const float from = scroller.Offset().y;
    // The screen's y runs up, and the offset grows as the rows move up.
    const float to = std::clamp(from + (view.Center().y - shown.Center().y) / unit, 0.f, scroller.Range().y);
    // The tween runs on after this call, so it holds a handle and checks it at each step, in case
    // the scroller has gone by then.
    Handle<ScrollView> handle = PlayersScroller;
    _scrollTween.StartTween(FloatTweenZk(kScrollSeconds, EaseType::EaseOutQuad, from, to,
                                         [handle](float y) {
                                             if (handle) {
                                                 handle->SetOffset({handle->Offset().x, y});
                                             }
                                         }),
                            this);
}

void KelvBattlePanel::CollapseClicked() {
    _expanded = !_expanded;
    // The counterpart of FollowTabs: there an opened page folds the column, here the opened column
    // closes the page.
    if (_expanded && Utility::IsPhonePortrait() && _root.Tabs) {
        _root.Tabs->CloseIfOpen();
    }
    SetHorizontal(true);
}

// The distance that takes the column fully off the screen: its own width and the gap to its right.
float KelvBattlePanel::SlideWidth() {
    return kColumnWidth + Theme::kItemGap;
}

void KelvBattlePanel::SetHorizontal(bool animate) {
    // Open means no shift. Folded means 252 plus the gap, less the 5 units that still poke out, so
    // 247 plus the gap.
    const float target = _expanded ? 0 : SlideWidth() - kPokeOutOffset;
    // Body may have been switched off by the last fold, so it has to be on again before it can be
    // seen sliding.
    CollapseBtn->Owner().SetActive(true);
    Body->SetActive(true);
    // When opening, the expand button goes at once; when folding, it comes back only in settle,
    // after the column has moved away.
    if (_expanded) {
        ExpandBtn->Owner().SetActive(false);
    }
    const auto settle = [this] {
        // Shut, only the button that opens it again stays.
        Body->SetActive(_expanded);
        ExpandBtn->Owner().SetActive(!_expanded);
    };
    if (!animate) {
        // A slide still under way would go on moving the column after it has been placed here.
        _horizontalTweenRunner.Stop(false, false);
        SetX(target);
        settle();
        return;
    }
    // The tween starts from the current _x and not from an end position, so a click in the middle
    // of a slide turns the column round without a jump.
    _horizontalTweenRunner.StartTween(
        FloatTweenZk(kSlideSeconds, EaseType::EaseOutQuad, _x, target, [this](float x) { SetX(x); }).Then(settle), this,
        false);
}

// The slide and the direct placement both go through here, so that _x, the column's place and the
// space reserved for it stay in step.
void KelvBattlePanel::SetX(float x) {
    _x = x;
    Body->RectTransform().SetAnchoredPosition({x, 0});
    RefreshPosition();
}

void KelvBattlePanel::RefreshPosition() {
    // Turns the shift into the width still in view: no shift gives 252, half the folded shift
    // gives 126 and the full one gives 0. The 5 units that poke out are not counted.
    const float visible = std::clamp(1 - _x / (SlideWidth() - kPokeOutOffset), 0.f, 1.f) * kColumnWidth;
    const ScenePtr& scene = _root.GetScene();
    if (!scene) {
        return;
    }
    // The scene reserves screen pixels while the column is measured in canvas units: 126 units at
    // a scale of 2 reserve 252 pixels. The comparison below skips the refresh when nothing has
    // changed.
    const float reserved = visible * UIScale::CanvasScale();
    if (scene->ReservedSpace.Right != reserved) {
        scene->ReservedSpace.Right = reserved;
        scene->RefreshReserve();
    }
    // The map's zoom buttons keep to the left of the column as it slides; their row's right margin makes the room.
    if (const Object* zoom = _root.MagnifyingButtonsContainer.Get(); zoom && zoom->Parent()) {
        if (LayoutGroup* row = zoom->Parent()->Get<LayoutGroup>()) {
            // Works on a copy of the present padding and changes only the right side, so the row
            // keeps its other margins.
            Insets padding = row->Settings().Padding;
            padding.Right = Theme::kItemGap + visible;
            row->SetPadding(padding);
        }
    }
}

void KelvBattlePanel::Relayout() {
    // The corner first finds its place under the screen's top bar; on a phone held upright the column starts below
    // the corner, which takes the screen's width.
    float top = TopInset();
    float expandTop = KelvBattleTopLeft::Top();
    if (KelvBattleTopLeft* corner =
            _root.BattleTopLeft ? _root.BattleTopLeft->GetInChildren<KelvBattleTopLeft>() : nullptr) {
        expandTop = corner->PlaceBelowTopBar();
        if (Utility::IsPhonePortrait()) {
            // The larger of the two wins, so the column never starts higher than the fixed
            // estimate, even if the corner ends above it.
            top = std::max(top, corner->Bottom() + Theme::kItemGap);
        } else {
            top = expandTop;
        }
    }
    Body->Require<LayoutGroup>().SetPadding(Insets{.Right = Theme::kItemGap, .Top = top, .Bottom = BottomInset()});
    ExpandBtn->Owner().RectTransform().Pin({1, 1}, {-Theme::kItemGap, -expandTop});
    // The position is the same, but the reserved space depends on the canvas scale, which a new
    // screen size can change, so it is worked out again.
    SetX(_x);
}

void KelvBattlePanel::FollowCorner() {
    // Only on a phone held upright does the column's top depend on the corner's bottom edge;
    // elsewhere a corner that changes height does not move it. The work goes through the timer
    // with no delay instead of running inside the caller.
    if (Utility::IsPhonePortrait()) {
        TimerVM::Delay("KelvBattlePanel.FollowCorner", 0, Bind([this] { Relayout(); }));
    }
}

// Converts the scene's reserved pixels back to canvas units: 300 pixels at a scale of 2 give 150,
// plus the gap. Without a scene only the gap is left.
float KelvBattlePanel::BottomInset() const {
    const ScenePtr& scene = _root.GetScene();
    return (scene ? scene->ReservedSpace.Bottom / UIScale::CanvasScale() : 0) + Theme::kItemGap;
}

void KelvBattlePanel::FollowTabs() {
    // On a phone held upright the column and an open page of the tabs do not both fit: opening one puts the other
    // away.
    if (_expanded && Utility::IsPhonePortrait() && _root.Tabs && _root.Tabs->IsOpen()) {
        _expanded = false;
        SetHorizontal(true);
    }
    // The bottom tabs reserve their row, and their open page, beneath the map: the column ends above them.
    LayoutGroup& group = Body->Require<LayoutGroup>();
    Insets padding = group.Settings().Padding;
    // This runs at each change of the reserve, also those that the column's own slide causes, so
    // the padding is set only when the bottom has really changed.
    if (padding.Bottom != BottomInset()) {
        padding.Bottom = BottomInset();
        group.SetPadding(padding);
    }
}

void KelvBattlePanel::SortPlayers() {
    int index = 0;
    for (const PlayerIDType id : _exchange->DisplayOrder()) {
        if (const auto& row = _players.at(id)) {
            // The index moves on only for rows that still exist, so the remaining ones get
            // consecutive places.
            row->Owner().SetSiblingIndex(index++);
        }
    }
    _lastSorted = TimeZk::UtcNow();
}

void KelvBattlePanel::Refresh() {
    // The target has to be settled before the rows are drawn, since each is told whether it is the
    // one to mark.
    _exchange->RefreshSelectedTarget();
    const std::optional<PlayerIDType> target = _exchange->SelectedTarget();
    bool rankShown = false;
    for (const auto& [id, row] : _players) {
        if (row) {
            const bool before = row->RankShown();
            row->Refresh(target == id);
            // Notices a final rank that appeared in this very pass. Such a row should take its
            // place at once, without waiting out the five seconds; a badge for a lost connection
            // does not cause this.
            rankShown = rankShown || (!before && row->RankShown() && row->BP().FinalRank);
        }
    }
    if (rankShown || (TimeZk::UtcNow() - _lastSorted).TotalSeconds() >= kSortSeconds) {
        SortPlayers();
    }
    _exchange->UpdateTick(TimeZk::UtcNow(), ServerTimeVM::Now());
    // A player may watch the battle without touching the screen: its pushes, its end above all, must still arrive,
    // until the end is known or updates have stopped after the planned end.
    Sockets::StayConnectedWhileAway(Channel(), !_root.BattleOpt->Finished(ServerTimeVM::Now() - kUpdatesAfterEnd));
}

void KelvBattlePanel::NotifyDirty() {
    _exchange->NotifyDirty(TimeZk::UtcNow(), ServerTimeVM::Now());
}

// A player's row.

namespace {

/// A row's picture is painted as the map paints its player: one's own land in the map's colour, another player's in
/// the colour of her profile, never in one's own.
GameColor BattleRowColor(const KelvBattlePlayer& player, bool self) {
    const GameColor ours = KelvSessionScene::OurColor();
    if (self) {
        return ours;
    }
    // A profile without a colour counts as the default GameColor, which then goes through the same
    // comparison with one's own.
    const GameColor theirs = player.PlayerInfo.ColorOpt.value_or(GameColor{});
    return theirs == ours ? GameColor::BaseColors().back() : theirs;
}

}  // namespace

void KelvBattlePanelPlayer::Build() {
    const bool self = _bp.PlayerID == SignIn::PlayerIDOrNegativeOne();
    // The name and the mark head the row, so that a row that the column's fold cuts still says whose it is and how
    // that player's battle ended.
    Content(Column(Row(Row().Gap(Theme::kTightGap).Clipped().Grow().As(PlayerNameContainer),
                       Badge("").Hidden().As(FinalRankLabel).As(FinalRankBadge))
                       .Gap(Theme::kTightGap),
                   Overlay(Picture(BaseImage).Stretched(), Picture(ImageOverlay).Stretched().Hidden())
                       .Size(kPictureWidth, kPictureWidth * 0.65f)
                       .Radius(Theme::kSmallRadius)
                       .Clipped())
                .Gap(Theme::kTightGap)
                .Padding(Theme::kTightGap)
                .Radius(Theme::kControlRadius)
                .Border(self ? Theme::kAccent : Theme::kBorder, self ? Theme::kRingWidth : Theme::kBorderWidth)
                .Clickable(OpenBtn)
                .Named("BattlePlayer_" + std::to_string(_bp.PlayerID.GetValue()))
                .As(Frame));
    // Packed once, because the colour does not change during the battle; each territory of this
    // row is painted with it.
    _color = Rgba(Utility::ColorFromGameColor(BattleRowColor(_bp, self)));
    // The base picture lies under the painted land. The overlay stays hidden until
    // RebuildThumbnail has something to show.
    LoadBaseline(_root.Session->Map().ID, BaseImage->Bind([this](const Bytes& bytes) {
        if (auto bitmap = Bitmap::Decode(bytes)) {
            BaseImage->SetTexture(std::make_shared<Texture>(std::move(*bitmap)));
        }
    }));
    // The name as a row shows it: bold, in one line, with the clan's icon but neither tag nor level.
    MiniProfile::AddAll(_root.Stack(), _bp.PlayerID, &_bp.PlayerInfo, *PlayerNameContainer,
                        {.IncludeLevel = false, .FontSize = kRowNameFontSize, .IncludeClan = true, .Bold = true});
    OpenBtn->Clicked.Add(*this, [this] { OpenPopup(); });
    // Shows at once the badge of a player whose battle is already over. No land is painted yet, as
    // the picture data has not been handed over.
    Refresh(false);
}

void KelvBattlePanelPlayer::OpenPopup() {
    KelvBattlePanelPlayerPopup& popup =
        ShowSoleDialog<KelvBattlePanelPlayerPopup>(_root.GenericContainer(), _root.Stack(), _root, _bp);
    // Placed only after it is shown, because the placing forces a layout pass that should include
    // the popup.
    popup.PlaceBeside(*this);
    OpenPopupHandle() = Handle<KelvBattlePanelPlayerPopup>(&popup);
}

void KelvBattlePanelPlayer::InitThumbnailData(const BattleThumbnailData* data) {
    // The row does not own the data, which belongs to the panel. Emptying _painted makes the next
    // step repaint everything with the new data.
    _data = data;
    _painted.clear();
    RefreshThumbnail();
}

void KelvBattlePanelPlayer::Refresh(bool isTarget) {
    const bool self = _bp.PlayerID == SignIn::PlayerIDOrNegativeOne();
    if (auto* panel = Frame->Get<Panel>()) {
        // Being the target outranks being oneself in the colour, while either one gives the
        // thicker border.
        panel->SetBorder(self || isTarget ? 2.f : 1.f, isTarget ? Theme::kDanger
                                                       : self   ? Theme::kAccent
                                                                : Theme::kBorder);
    }
    RefreshThumbnail();
    // The open popup may belong to another row. It is this row's if both refer to the very same
    // player record, so the addresses are compared.
    if (KelvBattlePanelPlayerPopup* popup = KelvBattlePanelPlayerPopup::Open(); popup && &popup->BP() == &_bp) {
        popup->Refresh();
    }
    // The badge is written once; after that only the border, the picture and the popup are brought
    // up to date.
    if (_rankShown) {
        return;
    }
    if (_bp.FinalRank) {
        FinalRankLabel->SetText(std::to_string(*_bp.FinalRank) + SharedUtility::NumberSuffix(*_bp.FinalRank));
        FinalRankBadge->SetActive(true);
        _rankShown = true;
    } else if (_bp.Disconnected) {
        FinalRankLabel->SetText("-dc-");
        FinalRankBadge->SetActive(true);
        _rankShown = true;
    }
}

void KelvBattlePanelPlayer::RefreshThumbnail() {
    if (!_data || !_bp.TerritoriesOwned) {
        return;
    }
    const HashSet<TerritoryIDType>& owned = *_bp.TerritoriesOwned;
    // New land can be painted over the old picture, but lost land cannot be taken out of it.
    // Painted {1, 2} and owned {1, 2, 5} only adds 5; owned {1, 5} lacks 2 and so repaints all. An
    // empty list, as on the first pass, also means a full repaint.
    const bool keepsAll = !_painted.empty() && owned.size() >= _painted.size() &&
                          std::ranges::all_of(_painted, [&](TerritoryIDType t) { return owned.contains(t); });
    if (!keepsAll) {
        RebuildThumbnail();
        return;
    }
    // All painted territories are still owned and the counts agree, so the two sets are equal and
    // no new texture is needed.
    if (owned.size() == _painted.size()) {
        return;
    }
    for (const TerritoryIDType territory : owned) {
        if (std::ranges::find(_painted, territory) == _painted.end()) {
            // A territory that the picture lacks is another map's or made up: it is simply not painted.
            _data->DrawTerritory(_rgba, territory, _color);
            _painted.push_back(territory);
        }
    }
    Upload();
}

void KelvBattlePanelPlayer::RebuildThumbnail() {
    // Zeros make every pixel transparent, so the base picture shows through where the player owns
    // nothing. The factors are widened before they are multiplied. The data and the owned
    // territories must be present, which RefreshThumbnail has checked.
    _rgba.assign(static_cast<std::size_t>(_data->Width) * static_cast<std::size_t>(_data->Height) * 4, 0);
    _painted.clear();
    for (const TerritoryIDType territory : *_bp.TerritoriesOwned) {
        _data->DrawTerritory(_rgba, territory, _color);
        _painted.push_back(territory);
    }
    Upload();
    // Revealing the overlay here is enough, because the path that only adds land cannot run before
    // a full repaint has filled _painted.
    ImageOverlay->Owner().SetActive(true);
}

// Copies the whole buffer into a new texture, four bytes to a pixel: pixel 3 takes bytes 12 to 15.
// The buffer must have been sized by RebuildThumbnail for the same width and height.
void KelvBattlePanelPlayer::Upload() {
    Bitmap bitmap({_data->Width, _data->Height});
    std::span<Color32> pixels = bitmap.Pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = Color32{_rgba[i * 4], _rgba[i * 4 + 1], _rgba[i * 4 + 2], _rgba[i * 4 + 3]};
    }
    ImageOverlay->SetTexture(std::make_shared<Texture>(std::move(bitmap)));
}

// The popup.

KelvBattlePanelPlayerPopup* KelvBattlePanelPlayerPopup::Open() {
    // A popup that is closing may still exist, but counts as none, so the rows no longer refresh
    // it.
    KelvBattlePanelPlayerPopup* popup = OpenPopupHandle().Get();
    return popup && popup->IsOpenOrOpening() ? popup : nullptr;
}

void KelvBattlePanelPlayerPopup::PlaceBeside(const KelvBattlePanelPlayer& row) {
    ForceLayoutPass();
    // Its right edge a little left of the row, so that the column and the map's middle both stay in sight.
    const Rect shown = row.RectTransform().ScreenRect();
    // The point is where the middle of the popup's right edge goes. A row whose left edge is at
    // 900 pixels, at a scale of 1.5, puts it at 900 - 60 * 1.5 = 810, level with the row's centre.
    PlaceAt({shown.X - kPopupGap * UIScale::CanvasScale(), shown.Center().y}, {1, 0.5f});
}

void KelvBattlePanelPlayerPopup::Build() {
    DialogWindow("Player",
                 Column(Row().Gap(Theme::kTightGap).As(PlayerNameContainer), Paragraph(FinalRankLabel, ""),
                        Paragraph(NumTerritoriesLabel, ""), Paragraph(ArmiesLabel, ""), Paragraph(LastAttacked, ""),
                        Paragraph(TimesAttackedOtherPlayers, ""), Paragraph(TimesWasAttacked, ""))
                     .Gap(Theme::kTightGap))
        .Width(Theme::kCompactDialogWidth);
    MiniProfile::AddAll(Stack(), _bp.PlayerID, &_bp.PlayerInfo, *PlayerNameContainer,
                        {.IncludeTag = true, .GenericContainerOpt = &_root.GenericContainer(), .AllowWrapping = true});
    // The paragraphs are built empty and filled here, by the same code that the player's row calls
    // at each of its own refreshes.
    Refresh();
}

void KelvBattlePanelPlayerPopup::Refresh() {
    FinalRankLabel->Owner().SetActive(_bp.FinalRank.has_value());
    if (_bp.FinalRank) {
        FinalRankLabel->SetText("Final rank: " + std::to_string(*_bp.FinalRank) +
                                SharedUtility::NumberSuffix(*_bp.FinalRank));
    }
    NumTerritoriesLabel->SetText(
        fmt::format("Territories: {} / {}", _bp.NumTerritoriesOwned(), _root.Session->Map().Territories.size()));
    ArmiesLabel->SetText("Earns " + LargeNumberFormatter::FormatNumber(_bp.ArmiesPerSec, false, 2, 0, false) +
                         " armies per second");
    const KelvBattle& battle = *_root.BattleOpt;
    // Two cases end at end(): the player has attacked nobody yet, or the one attacked is not in
    // the battle's list. The line is hidden in both.
    const auto last = _bp.LastAttacked ? battle.Players.find(*_bp.LastAttacked) : battle.Players.end();
    LastAttacked->Owner().SetActive(last != battle.Players.end());
    if (last != battle.Players.end()) {
        // The name is made literal so that any markup characters in it appear as text instead of
        // changing how the line looks.
        LastAttacked->SetText("Last attacked: " + RichTextUtility::Literal(last->second.PlayerInfo.Name));
    }
    TimesAttackedOtherPlayers->SetText(fmt::format("Times attacked other players: {}", _bp.TimesAttackedAnotherPlayer));
    TimesWasAttacked->SetText(fmt::format("Times attacked by other players: {}", _bp.TimesWasAttacked));
}

}  // namespace quorvel

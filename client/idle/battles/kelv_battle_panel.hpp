#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "client/ui/animation/tween.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/refs.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/idle/battles/battle_thumbnail_data.hpp"
#include "shared/idle/battles/kelv_battle_exchange.hpp"

namespace quorvel {

class KelvSessionScene;
class KelvBattlePanelPlayer;
class KelvBattleAttackAnimation;

/// How long a battle's notice of an attack or of a refused move stays up.
inline constexpr int kBattleNoticeMs = 4000;

/// The column at the right of a battle screen: a row for each player of the battle, how the target of the next
/// attack is chosen, and the exchange with the server and the other players.
class KelvBattlePanel final : public engine::View {
public:
    explicit KelvBattlePanel(KelvSessionScene& root);
    ~KelvBattlePanel() override;

    engine::ButtonRef CollapseBtn, ExpandBtn, TargetMostTerritories, TargetRandom, TargetMostArmiesSec,
        TargetFewestUnconquered, TargetClanmates;
    engine::LabelRef TargetTypeLabel;
    engine::ObjectRef Body, PlayersContainer;
    engine::Handle<engine::ScrollView> PlayersScroller;

    /// After every battle tick.
    void Refresh();
    /// After every action of the player.
    void NotifyDirty();
    std::optional<PlayerIDType> SelectedTarget();
    void SetMode(KelvBattleTargetMode mode);
    void CollapseClicked();
    bool Expanded() const { return _expanded; }
    /// Whether the column is on its way in or out.
    bool Sliding() const { return _horizontalTweenRunner.IsRunning(); }
    KelvBattleExchange& Exchange() { return *_exchange; }
    KelvSessionScene& Root() const { return _root; }
    KelvBattlePanelPlayer* GetPanel(PlayerIDType player) const;
    /// The attacks that are on their way across the screen.
    int AttacksFlying() const;
    /// The battle's corner changed its height, as its lines come and go: on a phone held upright the column below it
    /// follows at the next frame.
    void FollowCorner();

    /// The panel of the battle screen that is open, which the battle pushes reach.
    static KelvBattlePanel* Current();
    /// The socket channel of the battle's pushes.
    std::string Channel() const;
    /// Listens to the battle pushes once for the application's run; they go to the open panel, if any.
    static void InstallPushHandlers();

private:
    void Build() override;
    void OnDestroy() override;
    void SortPlayers();
    /// Slides the column to where `_expanded` wants it, or puts it there at once.
    void SetHorizontal(bool animate);
    void SetX(float x);
    static float SlideWidth();
    /// Keeps the screen's space clear of as much of the column as shows.
    void RefreshPosition();
    /// Places the column for the screen's present size.
    void Relayout();
    float BottomInset() const;
    void FollowTabs();
    void ScrollIntoView(PlayerIDType player);

    KelvSessionScene& _root;
    std::unique_ptr<KelvBattleExchange> _exchange;
    Dictionary<PlayerIDType, engine::Handle<KelvBattlePanelPlayer>> _players;
    std::optional<BattleThumbnailData> _thumbnail;
    std::vector<std::unique_ptr<KelvBattleAttackAnimation>> _attacks;
    DateTime _lastSorted;
    bool _expanded = true;
    /// How far right of its place the column stands: 0 when expanded.
    float _x = 0;
    bool _starting = false;
    TweenRunnerZk _horizontalTweenRunner, _scrollTween;
};

/// One player of the battle: the map with their territories in their colour, the name, and the rank once known.
class KelvBattlePanelPlayer final : public engine::View {
public:
    KelvBattlePanelPlayer(KelvSessionScene& root, KelvBattlePlayer& bp) : _root(root), _bp(bp) {}

    engine::ImageRef BaseImage, ImageOverlay;
    engine::LabelRef FinalRankLabel;
    engine::ButtonRef OpenBtn;
    /// The pill around the rank, hidden until a rank or "-dc-" is known.
    engine::ObjectRef FinalRankBadge, Frame, PlayerNameContainer;

    const KelvBattlePlayer& BP() const { return _bp; }
    void InitThumbnailData(const BattleThumbnailData* data);
    void Refresh(bool isTarget);
    /// Paints only what the player gained while they keep everything painted; else paints everything again.
    void RefreshThumbnail();
    void RebuildThumbnail();
    /// Whether the rank or "-dc-" shows.
    bool RankShown() const { return _rankShown; }
    /// The texture's pixels as painted, the top row first.
    const std::vector<std::uint8_t>& Painted() const { return _rgba; }

private:
    void Build() override;
    void Upload();
    void OpenPopup();

    KelvSessionScene& _root;
    KelvBattlePlayer& _bp;
    const BattleThumbnailData* _data = nullptr;
    std::vector<std::uint8_t> _rgba;
    std::vector<TerritoryIDType> _painted;
    bool _rankShown = false;
    /// The player's colour as the thumbnail's bytes take it, 0xRRGGBBAA; white until the player is known.
    std::uint32_t _color = 0xffffffff;
};

/// A player's statistics in the battle, beside their row.
class KelvBattlePanelPlayerPopup final : public Dialog {
public:
    KelvBattlePanelPlayerPopup(StackRef stack, KelvSessionScene& root, const KelvBattlePlayer& bp)
        : Dialog(std::move(stack)), _root(root), _bp(bp) {
        IsModal = false;
    }

    engine::LabelRef FinalRankLabel, NumTerritoriesLabel, ArmiesLabel, LastAttacked, TimesAttackedOtherPlayers,
        TimesWasAttacked;
    engine::ObjectRef PlayerNameContainer;

    void Refresh();
    const KelvBattlePlayer& BP() const { return _bp; }
    /// The one that is open, if any.
    static KelvBattlePanelPlayerPopup* Open();
    /// Beside the battle's column, level with the player's row, and wholly on the screen.
    void PlaceBeside(const KelvBattlePanelPlayer& row);

private:
    void Build() override;

    KelvSessionScene& _root;
    const KelvBattlePlayer& _bp;
};

}  // namespace quorvel

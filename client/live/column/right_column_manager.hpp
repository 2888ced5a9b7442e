#pragma once

#include <string>

#include "client/ui/animation/tween.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/view.hpp"

namespace quorvel {

class Live;
class OrdersListPanel;
class PlayersListPanel;

/// The column along the right edge of the game: the orders list above the players. Each slides out to the right,
/// leaving its tab in sight, and back; one that is open while the other is away takes the whole height. The map's
/// camera keeps clear of what the column covers, and the zoom buttons and the chat drawer move aside with it.
class RightColumnManager final : public engine::View {
public:
    static constexpr float kColumnWidth = 300;

    float OpenCloseTweenDuration = 0.5f;
    /// How much of a panel that is away stays on the screen.
    float PokeOutOffset = 5;
    quorvel::EaseType EaseType = quorvel::EaseType::EaseOutQuad;

    engine::ObjectRef OrdersListHalf;
    engine::ObjectRef PlayersListHalf;
    /// The two panels, which slide within their halves.
    engine::ObjectRef OrdersList;
    engine::ObjectRef PlayersList;
    engine::Handle<quorvel::OrdersListPanel> OrdersListContent;
    engine::Handle<quorvel::PlayersListPanel> PlayersListContent;
    engine::ButtonRef OrdersListCollapseButton;
    engine::ButtonRef PlayersListCollapseButton;

    /// Once, when the map has loaded.
    void Init(Live& root);
    void OrdersListCollapseClicked();
    void PlayersListCollapseClicked();

    float ColumnWidth() const;
    bool OrdersListExpanded() const { return _ordersListExpanded; }
    bool PlayersListExpanded() const { return _playersListExpanded; }
    /// In screen pixels: what the map's camera keeps free.
    float ReservedRightSpace() const { return _reservedRightSpace; }

    void RefreshCamera();
    void SizeChanged(const std::string& calledFrom, int retryCount);

private:
    void Build() override;
    /// A column made taller or shorter is split again.
    void OnResized() override;
    engine::Node Tab(engine::ButtonRef& button, std::string name);
    void SetHorizontal(engine::Object& panel, bool open, bool animate);
    void SetVertical(bool animate);
    /// Gives the players the height that shows them all, up to most of the column, and the orders the rest.
    void Split();
    void SetMagnfiyingPosition(bool expanded, bool animate);
    void PlaceHorizontally(engine::Object& panel, float offset);
    float SlideFraction(const engine::Object& panel) const;
    float EdgeGap() const;
    void PlaceTab(engine::Object& panel);

    Live* _root = nullptr;
    TweenRunnerZk _ordersListHorizontalTweenRunner;
    TweenRunnerZk _playersListHorizontalTweenRunner;
    TweenRunnerZk _ordersListVerticalTweenRunner;
    TweenRunnerZk _playersListVerticalTweenRunner;
    TweenRunnerZk _magnifyingAnimation;
    bool _ordersListExpanded = true;
    bool _playersListExpanded = true;
    bool _onPhone = false;
    bool _splitting = false;
    float _reservedRightSpace = 0;
    /// The height of the players' half and of the orders', as last split.
    float _playersHeight = 0;
    float _ordersHeight = 0;
};

}  // namespace quorvel

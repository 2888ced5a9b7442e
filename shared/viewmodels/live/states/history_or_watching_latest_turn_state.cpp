/*
 * Keeps three things in step: the position being shown, the list of its order rows and the
 * standing after the orders applied so far. AdvanceOneOrder drives the replay: it takes the next
 * row or group of rows, applies them to _displayingStanding in place, selects them and, while
 * playing, animates them; the last animation to finish calls it again. A selection change works
 * the other way round and derives _ordersApplied and a new standing from the selected rows.
 * ResetTo or DisplayNewTurn must have supplied a standing before the first advance.
 */
#include "shared/viewmodels/live/states/history_or_watching_latest_turn_state.hpp"

#include <limits>

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/viewmodels/live/history/order_grouping.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/visuals/attack_transfer_visual.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {
namespace {

using SharedUtility::Count;

/// What the camera should show of the rows, with some of their surroundings.
std::optional<RectangleVM> SpotOf(const OrderRows& rows) {
    std::vector<RectangleVM> spots;
    for (const OrderRow& row : rows) {
        if (const auto spot = row->Visual().GetJumpToActionSpot()) {
            spots.push_back(*spot);
        }
    }
    return spots.empty() ? std::nullopt : std::optional(RectangleVM::Encapsulate(spots, 50));
}

/// Deployments sweep across the map from the left, slanting a little.
float SweepPosition(const OrderRow& row) {
    // A spot centred on (300, 90) scores 330 and one on (310, 30) scores 320, so the second goes
    // first although it lies further right. A row without a spot gets the largest float and goes
    // last.
    const auto spot = row->Visual().GetJumpToActionSpot();
    return spot ? spot->MiddleX() + spot->MiddleY() / 3 : std::numeric_limits<float>::max();
}

}  // namespace

int HistoryOrWatchingLatestTurnState::NumberOfTurns() const {
    return Root.Links.GameDetails().NumberOfTurns;
}

int HistoryOrWatchingLatestTurnState::TurnNumber() const {
    return ZkUtility::ToTurnNumber(_turn);
}

bool HistoryOrWatchingLatestTurnState::IsDisplayingFinalState() const {
    return _turn.GetValue() == NumberOfTurns() + 1;
}

bool HistoryOrWatchingLatestTurnState::IsDisplayingATurn() const {
    // ResetTo leaves the turn null whatever the position, so this can be false even while _turn
    // lies between 1 and N.
    return _displayingTurn != nullptr;
}

void HistoryOrWatchingLatestTurnState::LeaveState() {
    if (_playing) {
        // StopPlaying would also recompute the standing and refresh the visuals of rows that are
        // about to be dropped.
        AbortBatch();
        SetPlaying(false);
    }
    DropRows(_displayingOrders);
    _displayingTurn = nullptr;
    Root.OrdersList().PresentNothing();
}

void HistoryOrWatchingLatestTurnState::ResetTo(TurnCounter turn, GameStanding standing) {
    _turn = turn;
    _displayingTurn = nullptr;
    _displayingStanding = std::make_shared<GameStanding>(std::move(standing));
    _ordersApplied = 0;
    DisplayRows({}, true);
}

void HistoryOrWatchingLatestTurnState::DisplayNewTurn(TurnCounter turn, bool forceRefreshOrdersList) {
    LoggingVM::Log("HistoryOrWatchingLatestTurn", "DisplayNewTurn turn={}", turn);
    const int turnNumber = ZkUtility::ToTurnNumber(turn);
    const bool isATurn = turn.GetValue() >= 1 && turn.GetValue() <= NumberOfTurns();
    const GameTurnPtr newTurn = isATurn ? Source().GetTurn(turnNumber) : nullptr;
    // Taken anew on every call, because stepping changes the standing in place. MakeRows starts
    // from it, so it has to be set first.
    _displayingStanding = std::make_shared<GameStanding>(Source().GetStanding(turnNumber));
    _ordersApplied = 0;

    // The turn is compared as well as the position, so that coming from ResetTo, which leaves it
    // null, still builds the rows of a turn at the same position.
    if (forceRefreshOrdersList || turn != _turn || newTurn != _displayingTurn) {
        _turn = turn;
        _displayingTurn = newTurn;
        DisplayRows(MakeRows(), !HideOrders());
    }
    ShownOrderChanged();
}

OrderRows HistoryOrWatchingLatestTurnState::MakeRows() {
    OrderRows rows;
    if (_displayingTurn) {
        // Advancing a copy leaves the displayed standing at the start of the turn. Each row is
        // built against the standing just before its own order, hence the order is applied after
        // its row is made. The pointer handed to the rows is good only until this method returns.
        GameStanding standing = *_displayingStanding;
        for (const OrderPtr& order : _displayingTurn->Orders) {
            rows.push_back(std::make_shared<OrdersListItemVM>(order, Root, &standing));
            standing.ApplyOrderWithoutValidation(Root.Links.GameDetails(), *order, _displayingTurn->TurnNumber);
        }
    }
    return rows;
}

void HistoryOrWatchingLatestTurnState::DisplayRows(OrderRows rows, bool showOrders) {
    DropRows(_displayingOrders);
    _displayingOrders = std::move(rows);
    Root.OrdersList().PresentList(
        _displayingOrders, [this](bool userInitiated) { OnSelectionChange(userInitiated); }, showOrders);
}

void HistoryOrWatchingLatestTurnState::OnSelectionChange(bool userInitiated) {
    if (userInitiated && _playing) {
        StopPlaying();
    } else {
        UpdateStandingToMatchSelection();
        RefreshVisuals();
    }
}

void HistoryOrWatchingLatestTurnState::UpdateStandingToMatchSelection() {
    if (!IsDisplayingATurn()) {
        return;
    }
    Breadcrumb::Set("HistoryOrWatchingLatestTurn.UpdateStandingToMatchSelection");
    const OrderRows selected = SharedUtility::Where(_displayingOrders, &OrdersListItemVM::Selected);
    if (selected.size() == 1) {
        selected.front()->Visual().JumpToAction();
    }

    // Counts every order up to the last selected one, selected or not: with rows 1 and 3 of five
    // selected, counting from 0, this gives 4. No selection gives 0, the start of the turn.
    _ordersApplied = selected.empty() ? 0 : SharedUtility::IndexOf(_displayingOrders, selected.back()) + 1;
    _displayingStanding = std::make_shared<GameStanding>(Source().GetStanding(TurnNumber(), _ordersApplied));
    Root.Standing().FireNewStanding(_displayingStanding);
    LoggingVM::Log("HistoryOrWatchingLatestTurnState", "UpdateStandingToMatchSelection ordersApplied={}",
                   _ordersApplied);
    ShownOrderChanged();
}

void HistoryOrWatchingLatestTurnState::RefreshVisuals() {
    for (const OrderRow& row : _displayingOrders) {
        if (row->Selected() || IsDisplayingPicks()) {
            row->ShowVisualAsSelected(row->Selected());
        } else {
            row->HideVisual();
        }
    }
}

void HistoryOrWatchingLatestTurnState::ConcealFrom(int firstRow) {
    for (const OrderRow& row : std::views::drop(_displayingOrders, firstRow)) {
        row->SetConcealed(true);
    }
}

void HistoryOrWatchingLatestTurnState::SetPlaying(bool playing) {
    _playing = playing;
    Root.PlayingChanged.Raise(playing);
    SetPlayingButton();
}

void HistoryOrWatchingLatestTurnState::TogglePlaying() {
    _playing ? StopPlaying() : StartPlaying();
}

void HistoryOrWatchingLatestTurnState::StartPlaying() {
    if (!_playing) {
        // Rows still to come are concealed, and Apply reveals each as it is reached. _playing must
        // be true before the first advance, which would otherwise take a single step without
        // animation.
        ConcealFrom(_ordersApplied);
        SetPlaying(true);
        AdvanceOneOrder();
    }
}

void HistoryOrWatchingLatestTurnState::StopPlaying() {
    if (_playing) {
        AbortBatch();
        SetPlaying(false);
        UpdateStandingToMatchSelection();
        RefreshVisuals();
    }
}

void HistoryOrWatchingLatestTurnState::Abort() {
    AbortBatch();
    _playing = false;
}

void HistoryOrWatchingLatestTurnState::AbortBatch() {
    // The batch ends before the visuals are aborted, so that a completion reported meanwhile
    // cannot advance the replay.
    _batch.Reset();
    for (const OrderRow& row : std::exchange(_itemsBeingAnimated, {})) {
        row->Visual().AbortAnimation();
    }
}

void HistoryOrWatchingLatestTurnState::AdvanceOneOrder() {
    Breadcrumb::Set("AdvanceOneOrder start");
    Assert::Fatal(_displayingStanding != nullptr, "_displayingStanding not populated");
    Breadcrumb::Set("AdvanceOneOrder dist");
    // Has to come before any row is taken: rows shown at the picks position belong to no turn, and
    // Apply dereferences _displayingTurn.
    if (!AdvanceToATurn()) {
        return;
    }
    const OrderRows rows = TakeNextStep();
    Breadcrumb::Set("AdvanceOneOrder post loop");
    if (rows.empty()) {
        return;
    }

    // These rows are already applied. Firing the change would run UpdateStandingToMatchSelection
    // and fetch the standing again, so the visuals are refreshed directly instead.
    Root.OrdersList().SelectItems(rows, /*fireSelectionChanged=*/false);
    RefreshVisuals();
    ShownOrderChanged();
    if (_playing) {
        return AnimateBatch(rows);
    }
    Assert::Fatal(rows.size() == 1, "Multiple items when not playing");
    rows.front()->Visual().FireStanding();
    if (const auto spot = SpotOf(rows)) {
        Root.MapRender.AnimateTo(*spot);
    }
}

bool HistoryOrWatchingLatestTurnState::AdvanceToATurn() {
    while (!IsDisplayingATurn() && !IsDisplayingFinalState()) {
        if (!AdvancePastEndOfTurn()) {
            return false;
        }
    }
    if (!IsDisplayingATurn()) {
        StopPlaying();
    }
    return IsDisplayingATurn();
}

OrderRows HistoryOrWatchingLatestTurnState::TakeNextStep() {
    OrderRows rows;
    while (const OrderRow row = GetNextOrderToDisplay()) {
        rows.push_back(row);
        // ShouldGroup sees the standing with the rows so far applied. Take rows A, S and B, where
        // S is skipped in animation: A is taken, B is peeked at, and if they group, the next pass
        // applies S silently and returns B. The peek ends with the turn's rows, so a group never
        // spans two turns.
        const OrderRow next = _playing ? NextNonSkippedOrder() : nullptr;
        if (!next || !ShouldGroup(Root.Links, *_displayingStanding, rows, *next->Order)) {
            break;
        }
    }
    return rows;
}

OrderRow HistoryOrWatchingLatestTurnState::GetNextOrderToDisplay() {
    while (true) {
        Breadcrumb::Set("AdvanceOneOrder loop 1");
        // DisplayNewTurn puts _ordersApplied back to 0, so after a rollover during play the loop
        // goes on with the new turn's first row.
        if (_ordersApplied < Count(_displayingOrders)) {
            const OrderRow row = _displayingOrders[_ordersApplied++];
            Breadcrumb::Set("AdvanceOneOrder loop 2");
            Apply(*row);
            Breadcrumb::Set(fmt::format("AdvanceOneOrder loop 3 {}", _ordersApplied));
            // Skipped orders have been applied by now, as later orders build on them; they are
            // merely not returned while playing.
            if (!_playing || !SkipOrderAnimation(*row->Order)) {
                return row;
            }
        } else if (!AdvancePastEndOfTurn() || !AdvanceToATurn()) {
            LoggingVM::Log("HistoryOrWatchingLatestTurn",
                           "GetNextOrderToDisplay rolled over the turn, ordersApplied={}", _ordersApplied);
            return nullptr;
        }
    }
}

void HistoryOrWatchingLatestTurnState::Apply(OrdersListItemVM& row) {
    row.SetConcealed(false);
    if (const auto* move = row.Order->TryAs<GameOrderAttackTransfer>(); move && !SkipOrderAnimation(*move)) {
        // Read before the order is applied, since a successful attack changes the owner.
        const PlayerIDType defender = _displayingStanding->Territories.at(move->To).OwnerPlayerID;
        auto* visual = dynamic_cast<AttackTransferVisual*>(&row.Visual());
        Assert::Fatal(visual != nullptr, "item.Visual is not AttackTransferVisual");
        visual->SupplyDefenderID(defender);
    }
    Breadcrumb::Set("AdvanceOneOrder Updating standing");
    _displayingStanding->ApplyOrder(Root.Links.GameDetails(), *_displayingTurn, *row.Order);
}

OrderRow HistoryOrWatchingLatestTurnState::NextNonSkippedOrder() const {
    const auto next = std::find_if(_displayingOrders.begin() + _ordersApplied, _displayingOrders.end(),
                                   [](const OrderRow& row) { return !SkipOrderAnimation(*row->Order); });
    return next == _displayingOrders.end() ? nullptr : *next;
}

void HistoryOrWatchingLatestTurnState::AnimateBatch(const OrderRows& rows) {
    // Callbacks of the previous step hold plain pointers to its rows' visuals, so they end before
    // the list holding those rows is replaced.
    _batch.Reset();
    _itemsBeingAnimated = rows;
    for (const OrderRow& row : rows) {
        // RefreshVisuals has just shown these rows as selected; each stays hidden until its own
        // animation begins.
        row->HideVisual();
    }
    if (const auto spot = SpotOf(rows)) {
        Root.MapRender.AnimateTo(*spot, _batch.Bind([this] { BeginAnimations(); }));
    } else {
        // Without a spot there is no camera flight whose end could start the animations.
        BeginAnimations();
    }
}

void HistoryOrWatchingLatestTurnState::BeginAnimations() {
    // A copy, because the first animation starts inside this call: if a lone one finished at once,
    // AdvanceOneOrder would replace _itemsBeingAnimated.
    OrderRows rows = _itemsBeingAnimated;
    const bool areDeployments = rows.front()->Order->Is<GameOrderDeploy>();
    if (areDeployments) {
        SharedUtility::SortBy(rows, SweepPosition);
    }

    // A battle can outlast one that began after it, so the step ends only when all have.
    const int batchSize = Count(rows);
    const auto unfinished = std::make_shared<int>(batchSize);
    // The callbacks share one count: with three rows, the first two to finish leave 2 and 1, and
    // the third reaches 0 and advances.
    const Action finished = _batch.Bind([this, unfinished] {
        if (--*unfinished == 0) {
            AdvanceOneOrder();
        }
    });
    // Starts are staggered by index: three deployments begin at delays of 0, 180 and 360, three
    // other orders at 0, 200 and 400.
    for (int i = 0; i < batchSize; ++i) {
        Action begin = _batch.Bind([visual = &rows[i]->Visual(), batchSize, finished] {
            visual->Show();
            visual->BeginPlayAnimation(batchSize, finished);
        });
        i == 0 ? begin() : TimerVM::Delay("AdvanceOneOrder", i * (areDeployments ? 180 : 200), std::move(begin));
    }
}

}  // namespace quorvel

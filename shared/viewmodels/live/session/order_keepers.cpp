#include "shared/viewmodels/live/session/order_keepers.hpp"

#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/planned_orders.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "shared/viewmodels/storage/set_aside_values.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kUploadLog = "InProgressOrdersManager";

std::string StorageKey(GameIDType gameID) {
    return "Persister_" + gameID.ToString();
}

// A stored state names the version that wrote it, after this mark, and is read by it. The states of the releases
// before began with the turn, which is never below -1, and are read at the version of those days.
constexpr std::int32_t kVersionFollows = -1000;
constexpr std::uint16_t kUnmarked = 208;

/// A state that this build cannot read as it stands, which is kept for a later one rather than lost.
class UnreadableState : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool OrdersEqual(const OrderList& first, const OrderList& second) {
    return std::ranges::equal(first, second, [](const OrderPtr& a, const OrderPtr& b) { return a->OrderEquals(*b); });
}

}  // namespace

void DelayedOrdersKeeper::Schedule(std::string timerName, int milliseconds) {
    const int turnNumber = Root.BuildingTurn().OrdersTurnNumber();
    if (std::exchange(_pendingSaveForTurn, turnNumber) != turnNumber) {
        Wait(std::move(timerName), milliseconds);
    }
}

void DelayedOrdersKeeper::Wait(std::string timerName, int milliseconds) {
    _timer.Reset();
    TimerVM::Delay(std::move(timerName), milliseconds, Root.Bind(_timer.Bind([this] { FinalizePersist(); })));
}

void DelayedOrdersKeeper::SaveIfPending() {
    _timer.Reset();
    const int turnNumber = Root.Links.GameDetails().NumberOfTurns;
    if (std::exchange(_pendingSaveForTurn, std::nullopt) == turnNumber) {
        Save(turnNumber);
    }
}

void InProgressOrdersManager::OrdersChanged() {
    if (Root.Links.Settings->MultiPlayer()) {
        // Teammates are watching.
        const bool onTeam = Root.Links.RequireUs().Team != NoTeam;
        Schedule("InProgressOrdersManager.OrdersChanged-DontPauseTests", onTeam ? 1500 : 10'000);
    }
}

void InProgressOrdersManager::FinalizePersist() {
    if (!_pendingReplyFromServer) {
        return SaveIfPending();
    }
    LoggingVM::Log(kUploadLog,
                   "FinalizePersist called while pending from server. Delaying 1000ms to avoid eating own tail");
    Wait("InProgressOrdersManager.FinalizePersist-DontPauseTests", 1000);
}

void InProgressOrdersManager::Save(int turnNumber) {
    const OrderList orders = SharedUtility::Select(OrdersOf(Root.BuildingTurn().Orders()), &GameOrder::Clone);
    if (_lastSentTurnNumber == turnNumber && OrdersEqual(_lastSentToServer, orders)) {
        return LoggingVM::Log(kUploadLog, "Skipping SendOrders due to turn number or orders equal");
    }
    _lastSentTurnNumber = turnNumber;
    _lastSentToServer = orders;
    _pendingReplyFromServer = true;
    LoggingVM::Log(kUploadLog, "Sending");

    auto sent = Root.Bind([this](const Reply<bool>& reply) {
        _pendingReplyFromServer = false;
        if (reply.Error) {
            _lastSentTurnNumber.reset();
            LoggingVM::Log(kUploadLog, "Error saving in progress orders: {}", ToString(reply.Error->ErrorType));
        } else {
            LoggingVM::Log(kUploadLog, "Finished saving in-progerss orders");
        }
    });
    if (turnNumber < 0) {
        Message::SendInProgressPicksAsync(SignIn::AuthOpt(), Root.Links.GameID, PickedTerritories(orders), sent);
    } else {
        Message::SendInProgressOrdersAsync(SignIn::AuthOpt(), Root.Links.GameID, orders, turnNumber + 1, sent);
    }
}

bool BuildingTurnPersister::HasOrdersInLocalStorage(GameIDType gameID) {
    return LocalStorageVM::PlayerSpecificBucket()->ValueExists(StorageKey(gameID));
}

void BuildingTurnPersister::Persist() {
    if (Root.Links.Settings->SinglePlayer) {
        Schedule("BuildingTurnPersister.Persist-DontPauseTests", 5000);
    }
}

void BuildingTurnPersister::Save(int) {
    const auto bucket = LocalStorageVM::PlayerSpecificBucket();
    const std::string key = StorageKey(Root.Links.GameID);
    try {
        if (Bytes state = SaveState(); !state.empty()) {
            return bucket->SetValue(key, std::move(state));
        }
    } catch (const std::exception& error) {
        LoggingVM::Log("BuildingTurnPersister", "Error saving state: {}", SharedUtility::ExceptionText(error));
    }
    bucket->DeleteValue(key);
}

void BuildingTurnPersister::CheckRestoreFromLocalStorage() {
    if (!HasOrdersInLocalStorage(Root.Links.GameID)) {
        return;
    }
    const auto bucket = LocalStorageVM::PlayerSpecificBucket();
    const std::string key = StorageKey(Root.Links.GameID);
    // A value that the store cannot read at all it has set aside itself.
    const std::optional<StoredValue> stored = bucket->GetValueSync(key);
    const Bytes* state = stored ? std::get_if<Bytes>(&*stored) : nullptr;
    if (!stored) {
        return;
    }
    try {
        if (!state) {
            throw UnreadableState("The orders are kept as another kind of value");
        }
        if (!ReadOrders(*state).empty()) {
            LoadState(*state);
            return;
        }
    } catch (const std::exception& error) {
        // Orders of a newer build, or damaged: the orders are built again, and the state is kept.
        LoggingVM::Log("LiveVM", "Error loading state: {}", SharedUtility::ExceptionText(error));
        return SetAsideValues::SetAside(*bucket, key, SharedUtility::ExceptionText(error));
    }
    // Of another turn, or of no orders: nothing to keep.
    bucket->DeleteValue(key);
}

Bytes BuildingTurnPersister::SaveState() const {
    const OrderList orders = OrdersOf(Root.BuildingTurn().Orders());
    if (orders.empty()) {
        return {};
    }
    const int turns = Root.Links.GameDetails().NumberOfTurns;
    const bool distributing = Root.Links.IsDistributing();
    LoggingVM::Log("LiveVM", "Saving {} orders turns={}", orders.size(), turns);

    BinaryIO writer = BinaryIO::Writer();
    writer.Write(kVersionFollows, Serializer::CurrentVersion, turns, SharedUtility::Count(orders), distributing);
    if (distributing) {
        for (const TerritoryIDType pick : PickedTerritories(orders)) {
            writer.Write(pick);
        }
    } else {
        for (OrderPtr order : orders) {
            writer.Bare(order);
        }
    }
    return writer.TakeBytes();
}

OrderList BuildingTurnPersister::ReadOrders(ByteSpan state) const {
    BinaryIO reader = BinaryIO::Reader(state, kUnmarked);
    int turn = reader.Read<int>();
    if (turn == kVersionFollows) {
        const auto version = reader.Read<std::uint16_t>();
        if (version < kUnmarked || version > Serializer::CurrentVersion) {
            throw UnreadableState(fmt::format("Orders kept at version {}, which this build, of version {}, cannot read",
                                              version, Serializer::CurrentVersion));
        }
        reader = BinaryIO::Reader(reader.Unread(), version);
        turn = reader.Read<int>();
    }
    if (turn != Root.Links.GameDetails().NumberOfTurns) {
        return {};
    }
    const int count = reader.Read<int>();
    const bool distributing = reader.Read<bool>();

    OrderList orders;
    std::vector<TerritoryIDType> picks;
    for (int i = 0; i < count; ++i) {
        distributing ? reader(picks.emplace_back()) : reader.Bare(orders.emplace_back());
    }
    return distributing ? BuildPicks(Root.Links.RequireUs().ID(), picks) : orders;
}

bool BuildingTurnPersister::LoadState(ByteSpan state) {
    try {
        const OrderList orders = state.empty() ? OrderList() : ReadOrders(state);
        if (!orders.empty()) {
            Root.BuildingTurn().LoadOrders(orders);
        }
        return !orders.empty();
    } catch (const std::exception& error) {
        LoggingVM::Log("LiveVM", "Error loading state: {}", SharedUtility::ExceptionText(error));
        Root.BuildingTurn().LoadOrders({});
        return false;
    }
}

}  // namespace quorvel

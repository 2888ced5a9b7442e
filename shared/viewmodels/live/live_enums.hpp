#pragma once

namespace quorvel {

/// Why a refresh was fired.
enum class RefreshSource {
    AutomaticTimer,
    UserClick,
    SocketUpdate,
    VMEvent,
    SPETick,
    Activate,
    ClockHitZero,
    PushNotification,
};

/// The player did not ask for such a refresh, so it must not cover the screen.
constexpr bool IsBackground(RefreshSource source) {
    return source == RefreshSource::AutomaticTimer || source == RefreshSource::SocketUpdate ||
           source == RefreshSource::PushNotification;
}

/// The states of an open game. Each but the first has a status panel.
enum class LiveStateKind {
    Loading,
    BeginFirstTurn,
    BuildingTurn,
    History,
    WatchingLatestTurn,
    Static,
    ViewingTeammateOrders
};

enum class TakingTurnPhase { Distributing = 0, Deploying = 2, AttackTransfer, Confirmation, Inspecting };

/// How the attack dialog's box for attacking teammates starts. By default it follows the order.
enum class AttackTransferDialogVMTeamAttack { No, Yes, Default };

/// What a tutorial can wait for.
enum class BalloonTrigger {
    None = 0,
    BeginButton = 3,
    AttackPhase,
    AttackEntered,
    DeployToScandinaviaComplete,
    TurnAdvance,
    AttackDialogOpened,
    ConfirmPhase,
    WatchTurnClicked,
    ScandinaviaSelectedAsSourceOfAttack,
    AttackAborted,
    Deselect,
    EuropeBonusSelected,
    DeployToUkraineComplete,
    UkraineSelectedAsSourceOfAttack,
    AttackArmiesSetTo3 = 20,
    OrdersListOpened_Mobile,
    OrdersListClosed_Mobile,
    OpenMenu,
    CloseMenu,
    ClickedSurrender,
    Surrendered,
    SurrenderPromptCancelled,
};

}  // namespace quorvel

#pragma once

/// The device's reminders of what the Idle mode has ready while the player is away: the time limit of a level
/// reached, a mortar loaded, a dig or an artifact upgrade finished, an artifact ready to use again.
namespace quorvel::LocalNotificationScheduler {

/// Cancels every scheduled reminder and schedules the current set anew, from the stored Idle player and the
/// sessions held in memory. Does nothing while there is no Idle player.
void Refresh();

}  // namespace quorvel::LocalNotificationScheduler

#pragma once

/// Carries the message pump's frames to the server: by the socket while that is up and the frame may use it, and
/// otherwise by HTTP. Without a server every request fails as `CouldNotConnect`, in the next frame.
namespace quorvel::Messaging {

/// Makes this run's `ClientMessageHandler`.
void Init();

}  // namespace quorvel::Messaging

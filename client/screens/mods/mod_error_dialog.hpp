#pragma once

#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class ScriptErrorDetails;

/// Tells the player that a mod failed, with the details a click away. A failure of a mod that this device ran is
/// also reported to the server, once per run and at most ten of them.
class ModErrorDialog final : public Dialog {
public:
    static constexpr int kMaxReportsPerRun = 10;

    ModErrorDialog(StackRef stack, std::string errorDetails);

    engine::InputFieldRef DetailsInput;
    engine::ButtonRef ShowDetailsBtn;

    static void Show(StackRef stack, const std::string& errorDetails, std::optional<GameIDType> gameID,
                     std::optional<ModIDType> modIDIfKnown, bool fromServer);
    static void Show(StackRef stack, const std::optional<std::string>& modNameOpt, const std::exception& error,
                     std::optional<GameIDType> gameID, std::optional<ModIDType> modIDIfKnown, bool fromServer);
    /// "Sorry, the mod "Name" has failed.  Error: " and the script's message and call stack.
    static std::string ErrorText(const std::optional<std::string>& modNameOpt, const std::exception& error);
    /// True when it was sent.
    static bool ReportErrorToServer(const std::string& errorDetails, std::optional<GameIDType> gameID, ModIDType modID);

private:
    void Build() override;

    std::string _errorDetails;
};

}  // namespace quorvel

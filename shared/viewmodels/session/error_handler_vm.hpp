#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// An error that is reported but never shown to the player.
class SilentException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Builds error reports and sends them to the server. The client decides which errors deserve one.
namespace ErrorHandlerVM {

/// What a report says about the open game. The parts that have not loaded yet are absent.
struct OpenGame {
    struct Details {
        GameIDType ID;
        int NumberOfTurns = 0;
    };
    struct Settings {
        MapIDType MapID;
        std::optional<TemplateIDType> TemplateID;
    };

    bool SinglePlayer = false;
    std::optional<Details> DetailsOpt;
    std::optional<Settings> SettingsOpt;
};

struct Report {
    std::string ErrorMsg;
    std::string StackTrace;
    std::string ExtraReport;
    std::string Platform;
    std::string Marker1;
    std::optional<OpenGame> GameOpt;
};

/// The client's share of every report.
struct Hooks {
    std::function<void(std::string& report)> AppendExtraDebugInfoOpt;
    std::function<void(std::string& report)> AppendClientLogOpt;
};

void Init(Hooks hooks);

/// The breadcrumb: the last step that was announced before something that may fail.
const std::string& Marker1();
void SetMarker1(std::string_view step);

/// Logs a line and keeps it for reports, which carry the last few thousand characters of these.
void RecordDebugString(std::string_view message);
const std::string& GetDebugString();

std::string DebugInfo(const std::optional<OpenGame>& gameOpt, std::string_view marker1);

/// Sends at most five reports in a burst. `contOpt` is not called for one that is dropped.
void ReportError(const Report& report, std::function<void(bool success)> contOpt = {});

}  // namespace ErrorHandlerVM

}  // namespace quorvel

#include "shared/viewmodels/singleplayer/local_results_vm.hpp"

#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/protocol/levels/level_results_xml.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::LocalResultsVM {
namespace {

constexpr std::string_view kArea = "LocalResultsVM";

void ReportDamage(const std::exception& error, std::string_view xml) {
    const std::string details = SharedUtility::FormatException(error);
    LoggingVM::Log(kArea, "Error deserializing SPE data.  Returning null. error={} xml={} -NoTruncate-", details, xml);
    if (ConfigurationVM::HasServer()) {
        ErrorHandlerVM::ReportError({.ErrorMsg = "Error deserializing SPE data: " + SharedUtility::ExceptionText(error),
                                     .StackTrace = details,
                                     .ExtraReport = "xml=" + std::string(xml),
                                     .Platform = std::string(ZkUtility::ClientPlatformString()),
                                     .Marker1 = ErrorHandlerVM::Marker1()});
    }
}

}  // namespace

std::string SerializeSPEData(const SPEData& data) {
    return SPEDataToXml(data);
}

std::optional<SPEData> DeserializeSPEData(std::string_view xml) {
    try {
        return SPEDataFromXml(xml);
    } catch (const std::exception& error) {
        ReportDamage(error, xml);
        return std::nullopt;
    }
}

void Save(const SPEData& data) {
    LoggingVM::Log(kArea, "Saving SPEData");
    Assert::Fatal(!SignIn::IsSignedIn() || data.PlayerID == SignIn::CurrentPlayer().ID, "PlayerID mismatch");
    LocalStorageVM::PlayerSpecificBucket()->SetValue(LocalSPEStringXmlCurrent, SerializeSPEData(data));
}

std::optional<SPEData> DeserializeLocalResults() {
    const auto xml = LocalStorageVM::PlayerSpecificBucket()->Get<std::string>(LocalSPEStringXmlCurrent);
    std::optional<SPEData> data = xml ? DeserializeSPEData(*xml) : std::nullopt;
    if (data && data->PlayerID != SignIn::PlayerIDOrNegativeOne()) {
        Assert::Fail("DeserializeLocalResults wrong pid={} ret={}", SignIn::PlayerIDOrNegativeOne(), data->PlayerID);
    }
    return data;
}

bool UnauthPlayerHasAnythingSaved() {
    return LocalStorageVM::PlayerSpecificBucket()->ValueExists(LocalSPEStringXmlCurrent);
}

}  // namespace quorvel::LocalResultsVM

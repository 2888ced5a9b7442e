/*
 * Writes a span of play as three or four parts with spaces between them and reads it back. The
 * fourth part, the end age, appears only when the age moved at another pace than the dates.
 */
#include "shared/idle/session/kelv_session_checkin.hpp"

#include <cmath>
#include <stdexcept>

#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/idle/resources/kelv_xml_forms.hpp"

namespace quorvel {

std::string KelvSessionCheckin::Serialize() const {
    std::string text = StartDate.Serialize() + " " + EndDate.Serialize() + " " + KelvXml::Number(StartAge);
    const double dateSpan = (EndDate.Date() - StartDate.Date()).TotalSeconds();
    // Drift of up to 2 seconds is dropped: ages 100 to 161 over a date span of 60 seconds differ
    // by 1, so three parts are written and the end age reads back as 160.
    if (std::abs((EndAge - StartAge) - dateSpan) > 2) {
        text += " " + KelvXml::Number(EndAge);
    }
    return text;
}

KelvSessionCheckin KelvSessionCheckin::Deserialize(std::string_view raw) {
    const std::vector<std::string> parts = SharedUtility::SplitOnChar(raw, ' ');
    if (parts.size() < 3) {
        throw std::runtime_error("Check-in needs three parts: " + std::string(raw));
    }
    KelvSessionCheckin checkin;
    checkin.StartDate = ServerTime::Deserialize(parts[0]);
    checkin.EndDate = ServerTime::Deserialize(parts[1]);
    checkin.StartAge = SharedUtility::ParseDouble(parts[2], raw);
    checkin.EndAge =
        parts.size() > 3
            ? SharedUtility::ParseDouble(parts[3], raw)
            : std::floor(checkin.StartAge + (checkin.EndDate.Date() - checkin.StartDate.Date()).TotalSeconds());
    return checkin;
}

}  // namespace quorvel

#pragma once

#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/foundation/time/server_time.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/idle/player/kelv_player_forms.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

class KelvSession;

/// The artifact dig in progress; it turns into an artifact when claimed.
struct KelvPlayerActiveDigSite {
    std::string LocationAndLevel;
    Dictionary<KelvArtifactRarity, double> Probabilities;
    TimeSpan DigDuration;
    ServerTime DigCompleteAt;

    /// A dig started during a catch-up counts from when it would have started: `secondsBehind` earlier.
    static KelvPlayerActiveDigSite Create(const std::string& location, const KelvSession& session,
                                          Dictionary<KelvArtifactRarity, double> probabilities, TimeSpan digDuration,
                                          double secondsBehind);

    bool IsComplete() const;
    TimeSpan Remaining() const;
    double PercentComplete() const;
    std::string ToString() const;

    void Fields(auto& io) {
        io("LocationAndLevel", LocationAndLevel);
        io("Probabilities", Probabilities, XmlWith(&KelvXml::RarityChances));
        io("DigDuration", DigDuration, XmlWith(&KelvXml::Seconds));
        io("DigCompleteAt", DigCompleteAt, XmlWith(&KelvXml::Time));
    }
};

}  // namespace quorvel

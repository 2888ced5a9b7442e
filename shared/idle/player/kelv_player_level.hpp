/*
 * Describes two records: a player's running totals for one level, and a reward that is given once.
 * The level record is plain data that KelvPlayer updates on starts, wins and cannibalizing, and
 * Fields passes its members on by name. A reward is checked once when it is built, and the With
 * methods return altered copies, so a shared definition is not changed by granting it.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/idle/player/kelv_player_forms.hpp"
#include "shared/idle/resources/kelv_xml_forms.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

class KelvArtifact;

/// A player's results in one level.
struct KelvPlayerLevel {
    DateTime CreatedDate;
    DateTime MostRecentWin;
    DateTime MostRecentStart;
    int TimesStarted = 0;
    int TimesWon = 0;  ///< Since the last ascend.
    // Wins from before the last ascend, which BeatenAllLevelsTimes adds to TimesWon when it counts
    // across ascensions.
    int TimesWonPrirorToAscend = 0;
    int TimesCannibalized = 0;
    double TotalAPEarned = 0;
    // AP granted after a win by AddAPToVictory, kept apart from TotalAPEarned; TotalAP sums the
    // two.
    double TotalAPAdded = 0;
    // Grows by the session's age on wins and on cannibalizing alike.
    double TotalSessionAge = 0;
    /// AP already taken from the play under way by cannibalizing it; 0 after a win.
    double APCannibalized = 0;
    std::optional<double> FastestWinByAge;
    std::optional<double> FastestWinByTime;  ///< In seconds.
    Dictionary<KelvPowerType, int> PowersEarned;

    double TotalAP() const { return TotalAPEarned + TotalAPAdded; }
    // Throws std::bad_optional_access while no time is recorded, so test FastestWinByTime first.
    TimeSpan FastestWinByTimeSpan() const { return TimeSpan::FromSeconds(FastestWinByTime.value()); }
    void SetFastestWinByTimeSpan(TimeSpan span) { FastestWinByTime = span.TotalSeconds(); }
    std::string ToString() const;

    /// In the order that player documents have always kept.
    void Fields(auto& io) {
        // The strings are the stored names, so the spelling of TimesWonPrirorToAscend has to stay
        // as documents have it.
        io("CreatedDate", CreatedDate, XmlWith(&KelvXml::RequiredDateTime));
        io("MostRecentWin", MostRecentWin, XmlWith(&KelvXml::PlainDate));
        io("MostRecentStart", MostRecentStart, XmlWith(&KelvXml::PlainDate));
        io("TimesStarted", TimesStarted);
        io("TimesWon", TimesWon);
        io("TimesCannibalized", TimesCannibalized, XmlWith(&KelvXml::RequiredInteger));
        io("TotalAPEarned", TotalAPEarned, XmlWith(&KelvXml::RequiredDouble));
        io("TotalAPAdded", TotalAPAdded, XmlWith(&KelvXml::DoubleOrZero));
        io("TotalSessionAge", TotalSessionAge, XmlWith(&KelvXml::ParsedDouble));
        io("APCannibalized", APCannibalized, XmlWith(&KelvXml::ParsedDouble));
        io("PowersEarned", PowersEarned, XmlWith(&KelvXml::PowerCounts));
        io("TimesWonPrirorToAscend", TimesWonPrirorToAscend, XmlWith(&KelvXml::IntUnlessZero));
        io("FastestWinByAge", FastestWinByAge, Lenient);
        io("FastestWinByTime", FastestWinByTime, Lenient);
    }
};

/// A reward given once: AP, an artifact of a random kind, or a power.
class KelvPlayerReward {
public:
    KelvPlayerReward(std::string id, double ap, std::optional<KelvArtifactRarity> randomArtifact,
                     std::optional<KelvPowerType> power, std::optional<std::string> message = std::nullopt,
                     std::shared_ptr<KelvArtifact> actualArtifactGenerated = nullptr);

    // Key in the player's RewardsEarned set; an ID found there keeps WinBattle from granting the
    // reward again.
    std::string ID;
    double AP = 0;
    std::optional<KelvArtifactRarity> RandomArtifact;
    std::optional<KelvPowerType> Power;
    std::optional<std::string> MessageOpt;
    // Null by default; GrantReward fills it in the copy that it returns.
    std::shared_ptr<KelvArtifact> ActualArtifactGenerated;

    KelvPlayerReward WithMessage(std::string message) const;
    KelvPlayerReward WithArtifact(std::shared_ptr<KelvArtifact> artifact) const;
    /// "100 AP", "Epic artifact", "Free Cache power".
    std::string ToFriendlyString() const;
};

}  // namespace quorvel

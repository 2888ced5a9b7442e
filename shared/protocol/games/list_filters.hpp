/*
 * Defines the choices for listing games, tournaments and templates, and two records that combine a
 * filter, a sort and a page size. The games record starts with usable defaults and has an XML
 * form; the tournaments record starts at zero values. Both pass their members to an io object
 * through Fields.
 */
#pragma once

#include <cstdint>
#include <string>

#include "shared/foundation/records/fields.hpp"

namespace quorvel {

class BinaryIO;
struct XmlAttributeOrder;

// The numbers are written out and skip 6, so later values do not shift when an entry is added or
// removed.
enum class MyGamesFilterType : std::uint8_t {
    ActiveGames = 0,
    ActiveNotEliminated = 1,
    YourTurn = 2,
    All = 3,
    Default = 4,
    YourTurnOrPendingChat = 5,
    ActiveGameOrPendingChat = 7,
    Finished = 8,
};

// Numbered from 0 by position, so a new entry belongs at the end if numbers already stored are to
// keep their meaning.
enum class MyGamesSort : std::uint8_t { CreatedDate, GameName, Actionable, EndedDate };

enum class MyTournamentsFilterType : std::int32_t {
    All,
    NotYetBegun,
    InProgress,
    Finished,
    WaitingAcceptance,
    UnreadChat,
    WaitingAcceptanceOrUnreadChat,
    TournamentsIDidNotDecline,
    ActiveTournamentsIDidNotDecline,
};

enum class MyTournamentsSort : std::int32_t { Age, Name, Default };
enum class OpenGamePreference : std::uint8_t { NotSet, AllGames, MultiDayGames, RealTimeGames };
enum class GetTemplatesType : std::uint8_t { All, SinglePlayerLevels, Templates };

/// Which of a player's games to list. A new one holds the default choice.
struct MyGamesFilters {
    MyGamesFilterType Filter = MyGamesFilterType::Default;
    int NumberPerPage = 10;
    MyGamesSort Sort = MyGamesSort::Actionable;

    std::string ToString() const;
    bool operator==(const MyGamesFilters&) const = default;

    void Fields(auto& io) {
        io("Filter", Filter, Lenient);
        // The XML name must match the entry in XmlOrder.
        io("NumberPerPage", NumberPerPage, Xml("NumPerPage"), Lenient);
        io("Sort", Sort, Lenient);
    }
    /// The XML of a player's account has always begun with the number per page.
    static const XmlAttributeOrder& XmlOrder();
};

struct MyTournamentsFilter {
    // The braces select All, the enumerator with value 0.
    MyTournamentsFilterType Filter{};
    // Starts at 0, so the caller must set a page size.
    int NumberPerPage = 0;
    MyTournamentsSort Sort{};

    void Fields(auto& io) {
        io("Filter", Filter);
        io("NumberPerPage", NumberPerPage);
        io("Sort", Sort);
    }
};

}  // namespace quorvel

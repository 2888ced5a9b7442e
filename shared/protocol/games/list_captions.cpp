/*
 * Gives the English captions for the filters, sorts and tournament types that players choose from.
 * Each function is one switch that returns straight from the matching case. No switch has a
 * default label, which lets a compiler warn when a new enumerator has no caption. A value outside
 * the cases, such as a number cast to the enum, leaves the switch and reaches the throw.
 */
#include "shared/protocol/games/list_captions.hpp"

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"

namespace quorvel::ZkUtility {

std::string ToFriendlyStringFilterType(MyGamesFilterType filter) {
    using enum MyGamesFilterType;
    // The using enum above ends with the function, so All, Default and Finished can mean another
    // enum's values in the functions below.
    switch (filter) {
        case ActiveGames: return "Active games";
        case ActiveNotEliminated: return "Active games where I am not eliminated";
        case YourTurn: return "Games where it is my turn + real time";
        case All: return "All Games";
        case Default: return "Default";
        case YourTurnOrPendingChat: return "Games where it is my turn or have unread chat messages + real time";
        case ActiveGameOrPendingChat: return "Games that are active or have unread chat messages";
        case Finished: return "Finished Games";
    }
    // The cast is needed to print the number of a scoped enum. The value 6 has no enumerator, so
    // it ends here with "Filter 6".
    throw InvalidOperationException(fmt::format("Filter {}", static_cast<int>(filter)));
}

std::string ToFriendlyStringSortType(MyGamesSort sort) {
    using enum MyGamesSort;
    switch (sort) {
        case CreatedDate: return "Created Date";
        case GameName: return "Game Name";
        case Actionable: return "Actionable: Games where it is my turn or have unread chat first";
        case EndedDate: return "Ended Date";
    }
    throw InvalidOperationException(fmt::format("Sort {}", static_cast<int>(sort)));
}

std::string ToFriendlyStringTournamentFilterType(MyTournamentsFilterType filter) {
    using enum MyTournamentsFilterType;
    switch (filter) {
        case All: return "All Tournaments";
        case NotYetBegun: return "That have not yet begun";
        case InProgress: return "That are currently in-progress";
        case Finished: return "That have finished";
        case WaitingAcceptance: return "That are waiting for you to accept or decline";
        case UnreadChat: return "That have unread chat messages";
        case WaitingAcceptanceOrUnreadChat: return "That are waiting for you to accept or decline or have unread chat";
        case TournamentsIDidNotDecline: return "Tournaments I did not decline";
        case ActiveTournamentsIDidNotDecline: return "Active tournaments I did not decline";
    }
    // This message is fixed text and does not tell which value failed.
    throw InvalidOperationException("TournamentFilter");
}

std::string ToFriendlyStringTournamentSortType(MyTournamentsSort sort) {
    using enum MyTournamentsSort;
    switch (sort) {
        case Age: return "Age";
        case Name: return "Name";
        case Default: return "Default";
    }
    throw InvalidOperationException("Sort");
}

std::string ToFriendlyStringTournamentType(TournamentType type) {
    using enum TournamentType;
    // A new tournament type needs a case here, or its caption request throws.
    switch (type) {
        case SingleElimination: return "Single elimination";
        case DoubleElimination: return "Double elimination";
        case RoundRobin: return "Round robin";
    }
    throw InvalidOperationException("TournamentType");
}

}  // namespace quorvel::ZkUtility

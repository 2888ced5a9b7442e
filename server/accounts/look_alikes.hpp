#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Names and addresses that look alike, whatever script their letters come from ("Ann" in Latin and "Аnn" with a
// Cyrillic А, "paypal" and "paypaI"), are the same name or address to the server: it compares them by their
// skeletons, as Unicode's confusables (UTS #39) define them and ICU's spoof checker makes them, never by a table
// of its own.

namespace quorvel::server {

/// The text's skeleton, of its compatibility form (NFKC) with its invisible characters dropped, and of its case
/// folded too, so that two texts that look alike in any case, width or spacing have the same one. Text that is
/// no UTF-8 is its own key. The keys are stored: a change to them is a step of the schema that makes them again.
std::string LookAlikeKey(std::string_view text);

class ServerCore;
class Transaction;

/// What `RefoldLookAlikeKeysAfter` made again: how many rows, and the id of the last, or the one it began after.
struct RefoldedLookAlikes {
    int Rows = 0;
    std::int64_t Last = 0;
};

/// Makes the stored look-alike keys of the rows of `table` ("accounts" or "clans") whose ids come after `after`
/// again, in the order of their ids: the first `most`, or all of them.
RefoldedLookAlikes RefoldLookAlikeKeysAfter(Transaction& db, std::string_view table, std::int64_t after,
                                            std::optional<int> most);

/// Makes the stored keys of up to `most` accounts or clans again, after the last row whose keys were made again, as
/// `look_alike_refolds` says; false once every row of both has new ones. A row written meanwhile has new keys
/// already, and one made again keeps them.
bool RefoldLookAlikeKeys(Transaction& db, int most);

/// Has one process of the database make the keys again (`RefoldLookAlikeKeys`) a small batch at a time, so that
/// neither the store's writer nor any row is held for long, until none is left; then every process stops asking for
/// the job's lease. A process started once none is left to make never asks for it.
void StartRefoldingLookAlikeKeys(ServerCore& core);

}  // namespace quorvel::server

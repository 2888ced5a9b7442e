#include "server/accounts/look_alikes.hpp"

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>

#include "server/net/server_core.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::server {
namespace {

struct CloseChecker {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

/// One checker for every thread: making a skeleton only reads it.
const USpoofChecker* Checker() {
    static const std::unique_ptr<USpoofChecker, CloseChecker> kChecker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, CloseChecker> checker(uspoof_open(&status));
        return U_SUCCESS(status) ? std::move(checker) : nullptr;
    }();
    return kChecker.get();
}

bool IsUtf8(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<std::int32_t>(text.size()), &status);
    return status != U_INVALID_CHAR_FOUND && status != U_ILLEGAL_CHAR_FOUND;
}

icu::UnicodeString Skeleton(const icu::UnicodeString& text, UErrorCode& status) {
    icu::UnicodeString skeleton;
    uspoof_getSkeletonUnicodeString(Checker(), 0, text, skeleton, &status);
    return skeleton;
}

}  // namespace

std::string LookAlikeKey(std::string_view text) {
    if (!Checker() || !IsUtf8(text)) {
        return std::string(text);
    }
    // Compatibility forms, full-width letters among them, are their plain letters first, and what shows nothing
    // (joiners, word joiners, direction controls) is dropped, so that none of them makes a name look new. The case
    // is folded only after the first skeleton, whose prototypes tell "I" from "i".
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compatibility = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    const icu::UnicodeString compatible =
        compatibility->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size())), status);
    icu::UnicodeString unicode;
    for (std::int32_t i = 0; i < compatible.length(); i = compatible.moveIndex32(i, 1)) {
        const UChar32 c = compatible.char32At(i);
        if (!u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) &&
            !u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL)) {
            unicode.append(c);
        }
    }
    // The skeleton maps what looks alike to one prototype, which may be of either case ("I" to "l"); folding the
    // case of the prototypes and taking the skeleton again makes any case of either one key.
    icu::UnicodeString key = Skeleton(unicode, status);
    key.foldCase();
    key = Skeleton(key, status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    std::string utf8;
    key.toUTF8String(utf8);
    return utf8;
}

RefoldedLookAlikes RefoldLookAlikeKeysAfter(Transaction& db, std::string_view table, std::int64_t after,
                                            std::optional<int> most) {
    const bool accounts = table == "accounts";
    Assert::Fatal(accounts || table == "clans", "No look-alike keys in {}", table);
    std::vector<std::tuple<std::int64_t, std::optional<std::string>, std::optional<std::string>>> rows;
    {
        std::vector<SqlValue> values{after};
        if (most) {
            values.emplace_back(std::int64_t{*most});
        }
        Rows found = db.Query(fmt::format("SELECT id, name, {} FROM {} WHERE id > ? ORDER BY id{}",
                                          accounts ? "email" : "NULL", table, most ? " LIMIT ?" : ""),
                              values);
        const auto text = [&](int column) {
            return found.getColumn(column).isNull() ? std::nullopt : std::optional(found.getColumn(column).getString());
        };
        while (found.executeStep()) {
            rows.emplace_back(found.getColumn(0).getInt64(), text(1), text(2));
        }
    }
    const auto key = [](const std::optional<std::string>& text) {
        return text ? SqlValue(LookAlikeKey(*text)) : SqlValue(nullptr);
    };
    for (const auto& [id, name, email] : rows) {
        if (accounts) {
            db.Execute("UPDATE accounts SET name_skeleton = ?, email_skeleton = ? WHERE id = ?",
                       {key(name), key(email), id});
        } else {
            db.Execute("UPDATE clans SET name_skeleton = ? WHERE id = ?", {key(name), id});
        }
    }
    return {.Rows = static_cast<int>(rows.size()), .Last = rows.empty() ? after : std::get<0>(rows.back())};
}

bool RefoldLookAlikeKeys(Transaction& db, int most) {
    Rows next = db.Query("SELECT name, after FROM look_alike_refolds ORDER BY name LIMIT 1");
    if (!next.executeStep()) {
        return false;
    }
    const std::string table = next.getColumn(0).getString();
    const std::int64_t after = next.getColumn(1).getInt64();
    if (table != "accounts" && table != "clans") {
        db.Execute("DELETE FROM look_alike_refolds WHERE name = ?", {table});
        return true;
    }
    const RefoldedLookAlikes made = RefoldLookAlikeKeysAfter(db, table, after, most);
    if (made.Rows < most) {
        db.Execute("DELETE FROM look_alike_refolds WHERE name = ?", {table});
    } else {
        db.Execute("UPDATE look_alike_refolds SET after = ? WHERE name = ?", {made.Last, table});
    }
    return true;
}

void StartRefoldingLookAlikeKeys(ServerCore& core) {
    // Some tens of milliseconds of the writer's on PostgreSQL, less on SQLite, a few times a second: a database of
    // 200,000 accounts has new keys within a few minutes.
    constexpr int kRowsAtOnce = 500;
    constexpr std::chrono::milliseconds kEvery{250};
    if (!core.Db.Read([](Transaction& db) { return db.Integer("SELECT 1 FROM look_alike_refolds LIMIT 1"); })) {
        return;
    }
    core.EveryUntilDone("look-alike keys", kEvery, "The look-alike keys could not be made again", [&core] {
        return core.Db.Write([](Transaction& db) { return RefoldLookAlikeKeys(db, kRowsAtOnce); });
    });
}

}  // namespace quorvel::server

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {

/// A small header and a large body, under the keys `<name>_h` and `<name>_b`, that change together although the bucket
/// can only replace one value at a time.
///
/// Replacing the body is the moment at which the pair changes. Beforehand the new header is noted under a third key,
/// with a digest of its body. If the process dies while the note exists, the digest tells which header is the body's.
class StoredPair {
public:
    StoredPair(LocalStorageVM::Bucket bucket, std::string name) : _bucket(std::move(bucket)), _name(std::move(name)) {}

    /// The bucket's pairs whose names start so.
    static std::vector<StoredPair> All(const LocalStorageVM::Bucket& bucket, std::string_view prefix);

    const std::string& Name() const { return _name; }
    /// Nothing when there is no pair. Reading never writes, so it works on a full disk.
    std::optional<std::string> Header() const;
    /// Throws when there is none.
    std::string Body() const;

    void Write(const std::string& header, const std::string& body) const;
    /// Replaces the other pair with a copy of this one.
    void CopyTo(const StoredPair& other) const { other.Write(Header().value(), Body()); }
    void Delete() const;

private:
    std::string HeaderKey() const;
    std::string BodyKey() const;
    std::string NoteKey() const;
    /// The header of a write that was cut short after it had replaced the body.
    std::optional<std::string> NotedHeader() const;

    LocalStorageVM::Bucket _bucket;
    std::string _name;
};

}  // namespace quorvel

#pragma once

#include <cstdint>

#include "server/store/store.hpp"
#include "shared/foundation/binary/binary_io.hpp"

// A record kept in its binary form goes into a row with the version that wrote it, and comes out by that version
// (record_versions.hpp): `Stored(db, record)` gives both columns' values, `FromStored<T>(bytes, version)` reads them.
// A row that holds two records keeps them at one version, the second written by `StoredBeside`.

namespace quorvel::server {

/// A record as this server writes it now, with the version that wrote it.
struct StoredRecord {
    Bytes Record;
    std::int64_t Version = RecordVersions::kUnmarked;

    bool operator==(const StoredRecord&) const = default;
};

template <class T>
StoredRecord Stored(const Transaction& db, const T& record) {
    const std::uint16_t version = db.Records().Writes();
    return {SerializeBinaryHelper(record, version), version};
}

/// Another record of the same row, which one column of versions serves: at the version of the first.
template <class T>
Bytes StoredBeside(const StoredRecord& first, const T& record) {
    return SerializeBinaryHelper(record, static_cast<std::uint16_t>(first.Version));
}

/// Into a record made for it, whose fields that the version lacks keep their defaults.
template <class T>
void ReadStored(const Transaction& db, ByteSpan bytes, const Column& version, T& record) {
    BinaryIO::Reader(bytes, db.Records().Readable(version.getInt64())).Bare(record);
}

template <class T>
T FromStored(const Transaction& db, ByteSpan bytes, const Column& version) {
    T record{};
    ReadStored(db, bytes, version, record);
    return record;
}

}  // namespace quorvel::server

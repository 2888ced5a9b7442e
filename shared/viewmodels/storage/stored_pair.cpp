#include "shared/viewmodels/storage/stored_pair.hpp"

#include <fmt/format.h>

#include "shared/foundation/bytes/fingerprint.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kBodySuffix = "_b";

/// The first line of a note.
std::string DigestLine(std::string_view body) {
    return fmt::format("{:016x}\n", Fingerprint(AsBytes(body)));
}

}  // namespace

std::vector<StoredPair> StoredPair::All(const LocalStorageVM::Bucket& bucket, std::string_view prefix) {
    std::vector<StoredPair> pairs;
    for (const std::string& key : bucket->EnumerateKeys()) {
        if (key.starts_with(prefix) && key.ends_with(kBodySuffix)) {
            pairs.emplace_back(bucket, key.substr(0, key.size() - kBodySuffix.size()));
        }
    }
    return pairs;
}

std::optional<std::string> StoredPair::Header() const {
    if (!_bucket->ValueExists(BodyKey())) {
        return std::nullopt;
    }
    const std::optional<std::string> noted = NotedHeader();
    return noted ? noted : _bucket->Get<std::string>(HeaderKey());
}

std::string StoredPair::Body() const {
    std::optional<std::string> body = _bucket->Get<std::string>(BodyKey());
    Assert::Fatal(body, "{} cannot be read", BodyKey());
    return std::move(*body);
}

void StoredPair::Write(const std::string& header, const std::string& body) const {
    const auto writeSmall = [this](const std::string& key, const std::string& text) {
        _bucket->SetValue(key, text, /*suppressCompression*/ true);
    };
    // The note is about to be replaced, and may be all that the present body has for a header.
    if (const std::optional<std::string> noted = NotedHeader()) {
        writeSmall(HeaderKey(), *noted);
    }
    writeSmall(NoteKey(), DigestLine(body) + header);
    _bucket->SetValue(BodyKey(), body);
    writeSmall(HeaderKey(), header);
    _bucket->DeleteValue(NoteKey());
}

void StoredPair::Delete() const {
    for (const std::string& key : {BodyKey(), HeaderKey(), NoteKey()}) {
        _bucket->DeleteValue(key);
    }
}

std::string StoredPair::HeaderKey() const {
    return _name + "_h";
}

std::string StoredPair::BodyKey() const {
    return _name + std::string(kBodySuffix);
}

std::string StoredPair::NoteKey() const {
    return _name + "_next";
}

std::optional<std::string> StoredPair::NotedHeader() const {
    const auto textOf = [this](const std::string& key) -> std::optional<std::string> {
        std::optional<StoredValue> value = _bucket->GetValueSync(key);
        std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
        return text ? std::optional(std::move(*text)) : std::nullopt;
    };
    const std::optional<std::string> note = textOf(NoteKey());
    const std::optional<std::string> body = note ? textOf(BodyKey()) : std::nullopt;
    if (!body) {
        return std::nullopt;
    }
    const std::string digest = DigestLine(*body);
    return note->starts_with(digest) ? std::optional(note->substr(digest.size())) : std::nullopt;
}

}  // namespace quorvel

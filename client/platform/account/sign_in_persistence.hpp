#pragma once

#include <string>
#include <string_view>

/// Keeps the signed-in player and their login record, enciphered, from one run to the next.
namespace quorvel::SignInPersistence {

/// Its key in the shared bucket. Never print that value.
inline constexpr const char* Key = "SignInPersistence";

/// Does nothing when nobody is signed in.
void Save();

/// Call it after changing the signed-in player. It stores nothing unless this player asked to stay signed in.
void UpdateIfSaved();

/// Signs the stored player in, if there is one, and tells whether it did. A stale record is refreshed soon after.
bool TryLoad();

void Delete();

// The document in the clear.
std::string Raw();
bool Load(std::string_view text);

}  // namespace quorvel::SignInPersistence

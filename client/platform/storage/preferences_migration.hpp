#pragma once

namespace quorvel {

/// Moves the buckets that older clients kept in the preferences into files, once. If that fails or takes too long,
/// the game goes on using the preferences, in this run and in later ones.
void MigrateFromPlayerPrefs();

}  // namespace quorvel

#pragma once

#include <string>

namespace quorvel::engine::Device {

/// Stable on this machine, and of no use for recognising it in other programs. Empty when the system has none.
std::string UniqueIdentifier();
/// Such as "Debian GNU/Linux 12 (bookworm)".
std::string OperatingSystem();
/// Such as "linux".
std::string OperatingSystemFamily();
/// What its owner calls the machine.
std::string Name();
/// The processor's architecture, such as "x86_64".
std::string Model();
/// Such as "en-GB".
std::string Language();
int MemoryMegabytes();
/// The libraries beneath the engine and their versions, such as "Qt 6.4.2".
std::string EngineVersion();
/// What this program has allocated and not freed.
std::size_t HeapBytesInUse();

/// Asks the desktop not to blank the screen, or lets it again.
void KeepScreenAwake(bool awake);

}  // namespace quorvel::engine::Device

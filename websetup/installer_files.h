// The installer's files on disk: the private folder they live in, writing the embedded
// installer, and starting the chosen one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavrimesh::websetup {

inline constexpr const char* InstallerFileName = "TavrimeshSetup.exe";
inline constexpr const char* VersionFileName = "TavrimeshLastVer.txt";

// A fresh folder only the user can enter (mode 0700), made exclusively inside `root`;
// its path with a trailing "/". Nothing when it cannot be made.
std::optional<std::string> MakePrivateFolder(const std::string& root);

// Creates or replaces `path` with `bytes`, executable by the user only. The bytes go to a
// new file beside it that is renamed into place, so a link at `path` is replaced, never
// followed.
bool WriteEmbeddedInstaller(const std::string& path, std::span<const std::uint8_t> bytes);

// Reads at most `limit` bytes; nothing when the file is missing, not a regular file or
// longer than `limit`.
std::optional<std::vector<std::uint8_t>> ReadBounded(const std::string& path, std::uint64_t limit);

// Makes the installer executable and starts it detached, with an argument vector: the
// installer itself, or `launcher` with the installer's path as its one argument.
bool StartInstaller(const std::string& path, const std::string& launcher);

}  // namespace tavrimesh::websetup

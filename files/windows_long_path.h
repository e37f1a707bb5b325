#pragma once
// Windows only. Paths handed to the wide-character file calls go in the
// extended-length form "\\?\C:\..." (or "\\?\UNC\server\share\..."), which
// lifts the 260-character MAX_PATH limit without the process needing the
// system's long-path setting. That form turns off Windows' own clean-up of
// the path, so the path is first made absolute and normalised (separators,
// "." and "..") with GetFullPathNameW.

#ifdef _WIN32

#include <filesystem>
#include <string>

namespace quorvane::windows {

std::wstring extended_length_path(const std::filesystem::path& path);

// The system's message for a Windows error code, as UTF-8.
std::string error_text(unsigned long error);

}  // namespace quorvane::windows

#endif

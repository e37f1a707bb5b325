#pragma once
// Keys under which file names that a case-insensitive file system takes for
// one file compare equal, so that one run never writes two tracks to one file.

#include <string>
#include <string_view>

namespace quorvane {

// Every character replaced by its simple case folding of its upper case
// (Unicode's tables, one character to one): joins every pair that either
// folding or upper-casing joins, Č/č, Ł/ł, Ａ/ａ, Ա/ա, ı/I among them.
// Input must be valid UTF-8.
std::string folded_name_key(std::string_view valid_text);

// The key the download folder's file system compares names by. On Windows
// the system's invariant upper case, folded as well: NTFS keeps the upper-case
// table of the Windows that formatted the volume, which may join more than the
// running system does (final ς and Σ). Elsewhere folded_name_key, for folders
// on such file systems.
std::string file_system_name_key(std::string_view valid_text);

#ifdef _WIN32
// The text in the system's invariant upper case (LCMapStringEx); the text
// unchanged when the system cannot map it.
std::string windows_upper_case(std::string_view valid_text);
#endif

}  // namespace quorvane

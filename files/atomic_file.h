#pragma once
// Writing downloaded tracks so that a file in the download folder is either
// the complete new track or whatever was there before, never half a track.

#include <filesystem>
#include <functional>
#include <string_view>

namespace quorvane {

// Creates the folder and its parents when missing; throws FileError
// (files/file_error.h) naming the folder when it cannot, or when the path is
// not a folder.
void ensure_folder(const std::filesystem::path& folder);

// Writes bytes as folder/name: first into a temporary file in the same folder,
// then renamed over the final name only once complete and closed. On any
// failure the temporary file is removed, an existing file of that name is left
// exactly as it was, and FileError naming the path is thrown (std::bad_alloc
// as it came). An
// existing file is replaced. A name Windows reserves for a device is refused
// on every system, so the same download never behaves differently there.
//
// `before_put_in_place` runs once the complete file waits beside its name,
// just before the rename: if it throws, that goes out as it came, and the
// file is not put in place.
void write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                           const std::function<void()>& before_put_in_place = {});

}  // namespace quorvane

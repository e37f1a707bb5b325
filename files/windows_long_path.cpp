/*
 * Turns paths into the extended-length form for the Windows file calls, and error codes into UTF-8
 * text for messages.
 */
#include "files/windows_long_path.h"

#ifdef _WIN32

#include "files/file_error.h"
#include "files/file_names.h"

#include <windows.h>

namespace quorvane::windows {

std::wstring extended_length_path(const std::filesystem::path& path) {
  const std::wstring& given = path.native();
  // Already extended: a second prefix would spoil it, so it is returned without normalising.
  if (given.starts_with(L"\\\\?\\")) return given;

  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) {
      throw FileError("cannot make an absolute path of " + path_to_utf8(path) + ": " + error_text(GetLastError()),
                      FileProblem::other);
    }
    // On success the length leaves out the terminator and so is below the buffer size; otherwise
    // the loop asks again with a larger buffer.
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);  // too small: length is the size needed, terminator included
  }
  if (full.starts_with(L"\\\\.\\"))
    throw FileError(path_to_utf8(path) + " names a device, not a file", FileProblem::other);
  // The two leading backslashes give way to the prefix: \\server\share\a becomes
  // \\?\UNC\server\share\a.
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string error_text(unsigned long error) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message;
  // Stays null when the system has no text for the code; the result is then "Windows error" with
  // the number.
  if (buffer != nullptr) {
    message.assign(buffer, length);
    LocalFree(buffer);
  }
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  std::string text = path_to_utf8(std::filesystem::path(message));
  return (text.empty() ? std::string("Windows error") : text) + " (error " + std::to_string(error) + ")";
}

}  // namespace quorvane::windows

#endif

#pragma once
// The folder a download goes to, from the text of the third field.

#include <filesystem>
#include <string_view>

namespace quorvane {

// Blanks around the text are no part of it (see trim_blanks). Empty text
// means the working folder. "~" alone or at the start of the text
// followed by "/" (or "\" on Windows) means the home folder, as desktop users
// expect; "~name" stays a name. Other relative text is taken from the working
// folder. Throws InputError for "~" when the home folder is not known.
std::filesystem::path download_folder_from_text(std::string_view text_utf8, const std::filesystem::path& working_folder,
                                                const std::filesystem::path& home_folder);

// The text without the blanks around it: ASCII white space, U+00A0 and
// U+3000 (what Chinese input types for a space).
std::string_view trim_blanks(std::string_view text_utf8);

// The user's home folder (HOME; on Windows USERPROFILE); empty when not set.
std::filesystem::path user_home_folder();

}  // namespace quorvane

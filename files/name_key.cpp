/*
 * Folds a name one code point at a time through a sorted table built into the program and encodes
 * the results as UTF-8 again, so that names differing only by case become the same bytes.
 */
#include "files/name_key.h"

#include "files/utf8_text.h"

#include <algorithm>
#include <iterator>

namespace quorvane {
namespace {

struct CaseKey {
  char32_t code_point;
  char32_t key;
};

constexpr CaseKey case_keys[] = {
#include "files/case_table.inc"
};

// The binary search in case_key needs this order; a table out of order stops the build.
static_assert(std::is_sorted(std::begin(case_keys), std::end(case_keys),
                             [](const CaseKey& a, const CaseKey& b) { return a.code_point < b.code_point; }));

char32_t case_key(char32_t code_point) {
  const auto* found = std::lower_bound(std::begin(case_keys), std::end(case_keys), code_point,
                                       [](const CaseKey& entry, char32_t c) { return entry.code_point < c; });
  // lower_bound may stop at a later entry or at the end, so a code point without its own entry is
  // its own key.
  return found != std::end(case_keys) && found->code_point == code_point ? found->key : code_point;
}

}  // namespace

std::string folded_name_key(std::string_view valid_text) {
  std::string key;
  key.reserve(valid_text.size());
  for (const char32_t code_point : utf8_code_points(valid_text)) append_utf8(key, case_key(code_point));
  return key;
}

#ifndef _WIN32
std::string file_system_name_key(std::string_view valid_text) { return folded_name_key(valid_text); }
#endif

}  // namespace quorvane

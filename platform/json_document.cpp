#include "platform/json_document.h"

#include <cstdint>
#include <vector>

namespace quorvane {
namespace {

using json = nlohmann::json;

constexpr std::uint64_t kBigIntegerSubtype = 0x49;  // 'I'

// The parser hands over integers that do not fit 64 bits as floats, with the
// text they came from: no fraction and no exponent means an integer.
bool written_as_integer(const std::string& text) { return text.find_first_of(".eE") == std::string::npos; }

json big_integer(const std::string& digits) {
  return json::binary(json::binary_t::container_type(digits.begin(), digits.end()), kBigIntegerSubtype);
}

// Builds the document from the parser's events, refusing to open a container
// deeper than the limit (the parser itself keeps no recursion).
class DocumentBuilder final : public nlohmann::json_sax<json> {
 public:
  explicit DocumentBuilder(std::size_t max_depth) : max_depth_(max_depth) {}

  json take() { return std::move(root_); }
  const std::string& failure() const { return failure_; }

  bool null() override { return place(nullptr); }
  bool boolean(bool value) override { return place(value); }
  bool number_integer(number_integer_t value) override { return place(value); }
  bool number_unsigned(number_unsigned_t value) override { return place(value); }
  bool number_float(number_float_t value, const string_t& text) override {
    return place(written_as_integer(text) ? big_integer(text) : json(value));
  }
  bool string(string_t& value) override { return place(std::move(value)); }
  bool binary(binary_t& value) override { return place(json::binary(std::move(value))); }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool key(string_t& name) override {
    member_ = &(*open_.back())[name];
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) override {
    failure_ = error.what();
    return false;
  }

 private:
  // Each open container lives inside its parent, which gains no element
  // while the child is open, so the pointers stay valid.
  json* put(json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *member_ = std::move(value);
    return member_;
  }
  bool place(json value) {
    put(std::move(value));
    return true;
  }
  bool open(json container) {
    if (open_.size() >= max_depth_) {
      failure_ = "nested deeper than " + std::to_string(max_depth_) + " levels";
      return false;
    }
    open_.push_back(put(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  std::size_t max_depth_;
  json root_;
  std::vector<json*> open_;
  json* member_ = nullptr;
  std::string failure_;
};

}  // namespace

nlohmann::json parse_json_document(std::string_view text, std::size_t max_depth) {
  DocumentBuilder builder(max_depth);
  if (!json::sax_parse(text, &builder)) {
    throw JsonTextError(builder.failure());
  }
  return builder.take();
}

bool is_big_integer(const nlohmann::json& value) {
  return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == kBigIntegerSubtype;
}

std::string big_integer_digits(const nlohmann::json& value) {
  const auto& bytes = value.get_binary();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace quorvane

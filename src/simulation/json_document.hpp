#pragma once
// A small reader of JSON texts into a tree of values (numbers as doubles), for the model
// files the library reads.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesculan {

class JsonNode {
 public:
  enum class Kind { null, boolean, number, string, array, object };

  // Throws Error 6609 naming the byte offset of the fault and name.
  static JsonNode parse(std::string_view text, std::string_view name);

  Kind kind() const noexcept { return kind_; }
  // The member of an object; nullptr when absent or when this is no object.
  const JsonNode* member(const std::string& key) const;
  const std::vector<JsonNode>& elements() const noexcept { return elements_; }
  std::optional<double> number() const;
  std::optional<std::string> string() const;

 private:
  friend class JsonNodeParser;
  Kind kind_ = Kind::null;
  bool boolean_ = false;
  double number_ = 0;
  std::string string_;
  std::vector<JsonNode> elements_;
  std::map<std::string, JsonNode> members_;
};

}  // namespace vesculan

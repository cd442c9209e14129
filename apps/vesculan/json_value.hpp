#pragma once
// Reading back the JSON vesculan writes (summary.json): a small parser of the whole
// grammar into a tree of values. Numbers are kept as doubles.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesculan::cli {

class JsonValue {
 public:
  enum class Kind { null, boolean, number, string, array, object };

  // Throws CliFailure naming the place (byte offset) of the fault, with name before it.
  static JsonValue parse(std::string_view text, const std::string& name);

  Kind kind() const { return kind_; }
  // The member of an object; nullptr when absent or when this is no object.
  const JsonValue* member(const std::string& key) const;
  const std::vector<JsonValue>& elements() const { return elements_; }
  std::optional<double> number() const;
  std::optional<std::string> string() const;

 private:
  friend class JsonParser;
  Kind kind_ = Kind::null;
  bool boolean_ = false;
  double number_ = 0;
  std::string string_;
  std::vector<JsonValue> elements_;
  std::map<std::string, JsonValue> members_;
};

}  // namespace vesculan::cli

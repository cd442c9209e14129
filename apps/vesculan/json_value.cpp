/*
 * Parses JSON text by recursive descent into a tree of values and answers typed lookups on that
 * tree. The parsing methods share one offset into the text: each starts there and leaves it just
 * past what it consumed, so they call one another without passing positions. The first fault
 * throws, so the caller gets a whole tree or none. The lookups do not throw when the kind differs;
 * they return nullptr or nullopt and leave the decision to the caller.
 */
#include "json_value.hpp"

#include <charconv>
#include <cstdint>

#include "cli_failure.hpp"

namespace vesculan::cli {

class JsonParser {
 public:
  // Keeps a view of text and a reference to name, so both must outlive the parser; parse meets
  // this by using it as a temporary within one expression.
  JsonParser(std::string_view text, const std::string& name) : text_(text), name_(name) {}

  JsonValue document() {
    JsonValue value = parseValue(0);
    // Blanks such as a last line feed may follow the value; other text is refused, so "1 2" fails
    // instead of reading as 1.
    skipBlanks();
    if (at_ != text_.size()) fail("text after the value");
    return value;
  }

 private:
  // The outermost value has depth 0 and each array or object adds one: a value at depth 64 is
  // read, one at 65 is refused. The bound limits the recursion of parseValue, and with it the
  // stack.
  static constexpr int kDeepest = 64;

  // The offset counts from 0 and the message from 1, so a fault at the first character is at byte
  // 1.
  [[noreturn]] void fail(const std::string& what) const {
    throw CliFailure(name_ + ": not the JSON vesculan writes (" + what + " at byte " +
                     std::to_string(at_ + 1) + "); run vesculan transiograms again");
  }
  void skipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  // Moves on only when the whole word matches. substr cuts the word short near the end of the text
  // and would throw only for an offset beyond it, which at_ never reaches.
  bool take(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  void expect(char character) {
    skipBlanks();
    if (at_ >= text_.size() || text_[at_] != character) {
      fail(std::string("'") + character + "' expected");
    }
    ++at_;
  }

  JsonValue parseValue(int depth) {
    if (depth > kDeepest) fail("too deep");
    skipBlanks();
    if (at_ >= text_.size()) fail("a value expected");
    JsonValue value;
    const char first = text_[at_];
    if (first == '{') {
      ++at_;
      value.kind_ = JsonValue::Kind::object;
      skipBlanks();
      // The empty object is settled here because the loop insists on a key; that also refuses a
      // comma before the closing brace.
      if (at_ < text_.size() && text_[at_] == '}') {
        ++at_;
        return value;
      }
      for (;;) {
        skipBlanks();
        if (at_ >= text_.size() || text_[at_] != '"') fail("a key expected");
        std::string key = parseString();
        expect(':');
        // When a key is repeated, the later value replaces the earlier one.
        value.members_[key] = parseValue(depth + 1);
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == ',') {
          ++at_;
          continue;
        }
        expect('}');
        return value;
      }
    }
    if (first == '[') {
      ++at_;
      value.kind_ = JsonValue::Kind::array;
      skipBlanks();
      if (at_ < text_.size() && text_[at_] == ']') {
        ++at_;
        return value;
      }
      for (;;) {
        // A value must follow every comma, so "[1,]" fails inside this call with "a value
        // expected".
        value.elements_.push_back(parseValue(depth + 1));
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == ',') {
          ++at_;
          continue;
        }
        expect(']');
        return value;
      }
    }
    if (first == '"') {
      value.kind_ = JsonValue::Kind::string;
      value.string_ = parseString();
      return value;
    }
    // A fresh JsonValue is already of kind null, so nothing needs setting.
    if (take("null")) return value;
    if (take("true")) {
      value.kind_ = JsonValue::Kind::boolean;
      value.boolean_ = true;
      return value;
    }
    if (take("false")) {
      value.kind_ = JsonValue::Kind::boolean;
      return value;
    }
    // What no earlier branch took must be a number. from_chars needs no terminating zero, ignores
    // the locale and stops at the first character that does not fit: "12x" gives 12, and the
    // caller then fails at the x.
    const auto [end, error] =
        std::from_chars(text_.data() + at_, text_.data() + text_.size(), value.number_);
    if (error != std::errc()) fail("a value expected");
    at_ = static_cast<size_t>(end - text_.data());
    value.kind_ = JsonValue::Kind::number;
    return value;
  }

  // Example: U+20AC takes the three-byte branch and gives e2 82 ac, from its top 4, middle 6 and
  // low 6 bits.
  void appendUtf8(std::string& out, uint32_t point) {
    if (point < 0x80) {
      out += static_cast<char>(point);
    } else if (point < 0x800) {
      out += static_cast<char>(0xc0 | (point >> 6));
      out += static_cast<char>(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
      out += static_cast<char>(0xe0 | (point >> 12));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (point & 0x3f));
    } else {
      out += static_cast<char>(0xf0 | (point >> 18));
      out += static_cast<char>(0x80 | ((point >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (point & 0x3f));
    }
  }

  uint32_t parseHexQuad() {
    if (at_ + 4 > text_.size()) fail("a short \\u escape");
    uint32_t point = 0;
    const auto [end, error] =
        std::from_chars(text_.data() + at_, text_.data() + at_ + 4, point, 16);
    // from_chars stops quietly at the first character that is no hex digit, so the end is compared
    // too; "12g4" would otherwise pass as 0x12.
    if (error != std::errc() || end != text_.data() + at_ + 4) fail("a bad \\u escape");
    at_ += 4;
    return point;
  }

  std::string parseString() {
    ++at_;  // the opening quote
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      const char character = text_[at_++];
      // Compared as unsigned: where char is signed, the bytes of UTF-8 text from 0x80 up would be
      // negative and be taken for control characters.
      if (static_cast<unsigned char>(character) < 0x20) fail("a control character in a string");
      if (character != '\\') {
        out += character;
        continue;
      }
      // A backslash as the last byte leaves the loop and is reported below as an unterminated
      // string.
      if (at_ >= text_.size()) break;
      const char escape = text_[at_++];
      switch (escape) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t point = parseHexQuad();
          if (point >= 0xd800 && point < 0xdc00 && take("\\u")) {
            const uint32_t low = parseHexQuad();
            point = 0x10000 + ((point - 0xd800) << 10) + (low - 0xdc00);
          }
          appendUtf8(out, point);
          break;
        }
        default:
          fail("a bad escape");
      }
    }
    if (at_ >= text_.size()) fail("an unterminated string");
    ++at_;
    return out;
  }

  std::string_view text_;
  const std::string& name_;
  size_t at_ = 0;
};

JsonValue JsonValue::parse(std::string_view text, const std::string& name) {
  return JsonParser(text, name).document();
}

// Only objects fill members_, so other kinds find nothing. The pointer leads into this value and
// is good only while the value lives unchanged.
const JsonValue* JsonValue::member(const std::string& key) const {
  const auto found = members_.find(key);
  return found == members_.end() ? nullptr : &found->second;
}

std::optional<double> JsonValue::number() const {
  // number_ is 0 in values of other kinds, so without this check a string would read as 0.
  if (kind_ != Kind::number) return std::nullopt;
  return number_;
}

std::optional<std::string> JsonValue::string() const {
  if (kind_ != Kind::string) return std::nullopt;
  return string_;
}

}  // namespace vesculan::cli

// A recursive-descent reader of the JSON grammar (RFC 8259).

#include "simulation/json_document.hpp"

#include <cstdlib>
#include <string>

#include "model/failure_report.hpp"

namespace vesculan {

// Walks the text from front to back with one cursor, position_, and never goes back. The parse
// methods leave the cursor just behind what they read, so the caller can go on with the next
// token. A fault throws out of the whole descent, and no partial tree is returned.
class JsonNodeParser {
 public:
  JsonNodeParser(std::string_view text, std::string_view name) : text_(text), name_(name) {}

  JsonNode document() {
    JsonNode value = parseValue(0);
    skipSpace();
    // Only blanks may follow the value: "{} x" fails at byte 3.
    if (position_ != text_.size()) fail("text after the JSON value");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw makeError(Failure::modelInvalid, std::string(name_) + ": not valid JSON at byte " +
                                                     std::to_string(position_) + ": " + what);
  }

  void skipSpace() {
    while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t' ||
                                        text_[position_] == '\n' || text_[position_] == '\r'))
      ++position_;
  }

  // Skips blanks even when c does not follow, so it serves between tokens only and must not be
  // used inside a string or number.
  bool take(char c) {
    skipSpace();
    if (position_ < text_.size() && text_[position_] == c) {
      ++position_;
      return true;
    }
    return false;
  }

  void expect(char c) {
    if (!take(c)) fail(std::string("'") + c + "' expected");
  }

  // Leaves the cursor in place on a mismatch, so the next word can be tried. Near the end of the
  // text substr gives a shorter piece, which simply compares unequal. What follows the word is not
  // looked at: in "truex" the x is refused by whoever reads the next token.
  bool takeWord(std::string_view word) {
    if (text_.substr(position_, word.size()) != word) return false;
    position_ += word.size();
    return true;
  }

  JsonNode parseValue(int depth) {
    // The outermost value has depth 0 and each array or object adds 1, so a value at depth 65 is
    // refused. This bounds the recursion, and with it the call stack, for input such as a long run
    // of "[".
    if (depth > 64) fail("nested too deeply");
    skipSpace();
    if (position_ >= text_.size()) fail("a value expected");
    JsonNode node;
    const char c = text_[position_];
    if (c == '{') {
      ++position_;
      node.kind_ = JsonNode::Kind::object;
      // The empty object is settled first, so the loop can insist on a member name after the brace
      // and after each comma; a trailing comma as in {"a":1,} is thereby refused.
      if (take('}')) return node;
      do {
        skipSpace();
        if (position_ >= text_.size() || text_[position_] != '"') fail("a member name expected");
        std::string key = parseString();
        expect(':');
        // A repeated name keeps its last value: {"a":1,"a":2} holds 2.
        node.members_[key] = parseValue(depth + 1);
      } while (take(','));
      expect('}');
    } else if (c == '[') {
      ++position_;
      node.kind_ = JsonNode::Kind::array;
      if (take(']')) return node;
      do {
        node.elements_.push_back(parseValue(depth + 1));
      } while (take(','));
      expect(']');
    } else if (c == '"') {
      node.kind_ = JsonNode::Kind::string;
      node.string_ = parseString();
    } else if (takeWord("true")) {
      node.kind_ = JsonNode::Kind::boolean;
      node.boolean_ = true;
    } else if (takeWord("false")) {
      node.kind_ = JsonNode::Kind::boolean;
    } else if (takeWord("null")) {
      node.kind_ = JsonNode::Kind::null;
    } else {
      // Whatever starts no other kind of value ends up here, so a stray character, such as the
      // bracket in "[1,]", is refused by parseNumber.
      node.kind_ = JsonNode::Kind::number;
      node.number_ = parseNumber();
    }
    return node;
  }

  // Checks the form by hand before converting, because strtod alone would also take "inf", "0x10"
  // or "+1". For "-2.5e3" the cursor passes the sign, 2, .5 and e3, and the result is -2500; "1."
  // and ".5" are refused.
  double parseNumber() {
    const size_t start = position_;
    // Passes over a run of digits and tells whether there was at least one.
    auto digits = [&] {
      const size_t from = position_;
      while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9')
        ++position_;
      return position_ > from;
    };
    if (position_ < text_.size() && text_[position_] == '-') ++position_;
    if (!digits()) fail("a value expected");
    if (position_ < text_.size() && text_[position_] == '.') {
      ++position_;
      if (!digits()) fail("digits expected after '.'");
    }
    if (position_ < text_.size() && (text_[position_] == 'e' || text_[position_] == 'E')) {
      ++position_;
      if (position_ < text_.size() && (text_[position_] == '+' || text_[position_] == '-'))
        ++position_;
      if (!digits()) fail("digits expected in the exponent");
    }
    // Copied because strtod needs a terminating NUL, which a piece of the text does not have.
    const std::string number(text_.substr(start, position_ - start));
    return std::strtod(number.c_str(), nullptr);
  }

  unsigned parseHex4() {
    // Checked once for all four digits, so the loop can index without a further test.
    if (position_ + 4 > text_.size()) fail("four hexadecimal digits expected");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[position_++];
      // Each digit moves the earlier ones up four bits: "00e9" gives 0, 0, 14 and 14 * 16 + 9 =
      // 233.
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        value |= static_cast<unsigned>(c - 'A' + 10);
      else
        fail("a hexadecimal digit expected");
    }
    return value;
  }

  // Writes a code point as one to four bytes, the first carrying the length mark and the others
  // six bits each: 0x20AC becomes E2 82 AC.
  static void appendUtf8(std::string& out, unsigned point) {
    if (point < 0x80) {
      out += static_cast<char>(point);
    } else if (point < 0x800) {
      out += static_cast<char>(0xC0 | (point >> 6));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      out += static_cast<char>(0xE0 | (point >> 12));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (point >> 18));
      out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    }
  }

  // The caller has already seen the opening quote. Bytes that are neither a quote, a backslash nor
  // a control character are copied unchanged, so UTF-8 text passes through as it is.
  std::string parseString() {
    ++position_;  // the opening quote
    std::string out;
    while (true) {
      if (position_ >= text_.size()) fail("an unterminated string");
      const char c = text_[position_++];
      if (c == '"') return out;
      // Without the cast, the bytes of UTF-8 sequences would count as negative where char is
      // signed and be refused here.
      if (static_cast<unsigned char>(c) < 0x20) fail("a control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (position_ >= text_.size()) fail("an unterminated string");
      const char escaped = text_[position_++];
      switch (escaped) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned point = parseHex4();
          if (point >= 0xD800 && point < 0xDC00 && takeWord("\\u")) {
            const unsigned low = parseHex4();
            point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(out, point);
          break;
        }
        default: fail("an unknown escape in a string");
      }
    }
  }

  // Both views refer to the caller's memory, which has to last until parsing ends.
  std::string_view text_;
  std::string_view name_;
  size_t position_ = 0;
};

JsonNode JsonNode::parse(std::string_view text, std::string_view name) {
  return JsonNodeParser(text, name).document();
}

// The pointer leads into this node's own map and is valid only as long as the node lives.
const JsonNode* JsonNode::member(const std::string& key) const {
  if (kind_ != Kind::object) return nullptr;
  const auto found = members_.find(key);
  return found == members_.end() ? nullptr : &found->second;
}

// No conversion takes place: the text "5" yields nothing, which callers can tell from a number 0.
std::optional<double> JsonNode::number() const {
  if (kind_ != Kind::number) return std::nullopt;
  return number_;
}

std::optional<std::string> JsonNode::string() const {
  if (kind_ != Kind::string) return std::nullopt;
  return string_;
}

}  // namespace vesculan

/*
 * Turns a string of XML into a tree of owned elements in one left-to-right pass, then offers
 * depth-first searches over that tree. The reader keeps a view of the input and one byte position;
 * each parsing step tests what stands at that position and either moves past it or throws with the
 * position in the message. Nested elements are read by recursion, and a child joins its parent
 * once its own end tag has been read. A failure throws std::runtime_error and yields no partial
 * tree. Names, values and text are copied out, so the tree does not depend on the input string
 * afterwards.
 */
#pragma once
// A small strict XML reader for the figure tests: it refuses anything that is not
// well-formed XML 1.0 (unmatched or crossed tags, repeated or unquoted attributes, a bare
// '&' or '<', characters XML does not allow, a second root) and gives back the element tree.
// No DTDs, no namespaces resolution: the figure needs neither.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesculan::plot::testing {

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::unique_ptr<XmlElement>> children;
  // A child's text is also added to its parent's, in document order: for <a>x<b>y</b>z</a> the
  // text of a is "xyz" and that of b is "y".
  std::string text;  // character data anywhere inside, entities resolved

  // Null means the attribute is absent, which differs from a present but empty value. The pointer
  // refers to this element's own storage, so it ends with the element or with a change to its
  // attributes.
  const std::string* attribute(std::string_view attributeName) const {
    for (const auto& [key, value] : attributes) {
      if (key == attributeName) return &value;
    }
    return nullptr;
  }
  // The fallback stands in for an absent attribute only; one written as "" gives back the empty
  // string.
  std::string attributeOr(std::string_view attributeName, std::string fallback = {}) const {
    const std::string* value = attribute(attributeName);
    return value ? *value : fallback;
  }
  // Compares whole words, not substrings. For "axis major" the loop tests "axis" from 0 to 4, then
  // "major" from 5 to 10, and stops when start reaches 11, beyond the size of 10; "maj" does not
  // match.
  bool hasClass(std::string_view cssClass) const {
    const std::string* classes = attribute("class");
    if (!classes) return false;
    size_t start = 0;
    while (start <= classes->size()) {
      size_t end = classes->find(' ', start);
      if (end == std::string::npos) end = classes->size();
      if (std::string_view(*classes).substr(start, end - start) == cssClass) return true;
      start = end + 1;
    }
    return false;
  }
};

class XmlReader {
 public:
  explicit XmlReader(std::string_view text) : text_(text) {}

  std::unique_ptr<XmlElement> readDocument() {
    if (text_.substr(0, 5) == "<?xml") skipProcessingInstruction();
    skipMisc();
    if (!at("<")) fail("no root element");
    std::unique_ptr<XmlElement> root = readElement();
    skipMisc();
    // A second root ends up here: skipMisc stops at its '<' without consuming it, so the position
    // falls short of the end.
    if (position_ != text_.size()) fail("content after the root element");
    return root;
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw std::runtime_error("not well-formed XML at byte " + std::to_string(position_) + ": " +
                             why);
  }
  // Near the end substr gives a shorter view, so the comparison is just false. It throws if
  // position_ exceeds the size, so every step must keep position_ at or below it.
  bool at(std::string_view what) const { return text_.substr(position_, what.size()) == what; }
  void expect(std::string_view what) {
    if (!at(what)) fail("expected \"" + std::string(what) + "\"");
    position_ += what.size();
  }
  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  void skipSpace() {
    while (position_ < text_.size() && isSpace(text_[position_])) ++position_;
  }
  // Bytes from 0x80 up count as name characters, which lets the multi-byte sequences of UTF-8
  // through without decoding them.
  static bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
  }
  static bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }
  void checkCharacter(char c) const {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') fail("a control character");
  }
  std::string readName() {
    if (position_ >= text_.size() || !isNameStart(text_[position_])) fail("expected a name");
    const size_t start = position_;
    while (position_ < text_.size() && isNameChar(text_[position_])) ++position_;
    return std::string(text_.substr(start, position_ - start));
  }
  void skipProcessingInstruction() {
    const size_t end = text_.find("?>", position_);
    if (end == std::string_view::npos) fail("an unclosed processing instruction");
    position_ = end + 2;
  }
  void skipComment() {
    position_ += 4;
    // The first "--" after the opening must be the start of "-->", since XML allows no double
    // hyphen inside a comment. "<!---->" passes as an empty comment, while "<!-- a -- b -->" is
    // refused at its inner hyphens.
    const size_t end = text_.find("--", position_);
    if (end == std::string_view::npos || text_.substr(end, 3) != "-->") {
      fail("a comment holding \"--\" or left open");
    }
    position_ = end + 3;
  }
  // The order of the tests matters: "<!--" also begins with "<!", so comments must be recognised
  // before declarations are refused. Each round moves forward, throws or returns, so the loop
  // ends.
  void skipMisc() {
    for (;;) {
      skipSpace();
      if (at("<!--")) {
        skipComment();
      } else if (at("<?")) {
        skipProcessingInstruction();
      } else if (at("<!")) {
        fail("a declaration this reader does not take");
      } else {
        return;
      }
    }
  }
  // After '&': an entity or character reference, appended to out.
  void readReference(std::string& out) {
    ++position_;
    const size_t end = text_.find(';', position_);
    // The limit of ten bytes keeps a lone '&' from pairing with a ';' much further on in the text.
    if (end == std::string_view::npos || end - position_ > 10) fail("a bare '&'");
    const std::string_view name = text_.substr(position_, end - position_);
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      // "&#x41;" arrives as "#x41": the digits "41" in base 16 make 65, 'A'. The decimal "&#65;"
      // gives the same. Codes from 0x80 up are represented by a single '?'.
      const bool hex = name[1] == 'x';
      const std::string digits(name.substr(hex ? 2 : 1));
      if (digits.empty()) fail("an empty character reference");
      const unsigned long code = std::stoul(digits, nullptr, hex ? 16 : 10);
      if (code < 0x20 && code != 9 && code != 10 && code != 13) fail("a forbidden character");
      out += code < 0x80 ? static_cast<char>(code) : '?';
    } else {
      fail("an unknown entity &" + std::string(name) + ";");
    }
    position_ = end + 1;
  }
  std::unique_ptr<XmlElement> readElement() {
    expect("<");
    auto element = std::make_unique<XmlElement>();
    element->name = readName();
    for (;;) {
      // White space must be noted before skipSpace consumes it. In <a b="1"c="2"> it is false at
      // c, which is refused, while <a/> needs none because the tag endings are tested first.
      const bool spaced = position_ < text_.size() && isSpace(text_[position_]);
      skipSpace();
      if (at("/>")) {
        position_ += 2;
        return element;
      }
      if (at(">")) {
        ++position_;
        break;
      }
      if (!spaced) fail("attributes must be separated by white space");
      std::string name = readName();
      // Tests the pointer rather than the value, so repeating an attribute whose first value was
      // empty is caught too.
      if (element->attribute(name)) fail("the attribute " + name + " is repeated");
      skipSpace();
      expect("=");
      skipSpace();
      if (position_ >= text_.size() || (text_[position_] != '"' && text_[position_] != '\'')) {
        fail("an unquoted attribute value");
      }
      const char quote = text_[position_++];
      std::string value;
      while (position_ < text_.size() && text_[position_] != quote) {
        const char c = text_[position_];
        if (c == '<') fail("'<' in an attribute value");
        if (c == '&') {
          readReference(value);
          continue;
        }
        checkCharacter(c);
        value += c;
        ++position_;
      }
      // The value loop also stops when the input runs out; this call then reports the missing
      // quote.
      expect(std::string_view(&quote, 1));
      element->attributes.emplace_back(std::move(name), std::move(value));
    }
    // The longer openings come before the plain "<", which would match them all and send them to
    // readElement. Any other "<!" does land there and fails in readName, since '!' cannot start a
    // name.
    for (;;) {
      if (position_ >= text_.size()) fail("the element <" + element->name + "> is not closed");
      if (at("</")) {
        position_ += 2;
        if (readName() != element->name) fail("the end tag does not match <" + element->name + ">");
        skipSpace();
        expect(">");
        return element;
      }
      if (at("<!--")) {
        skipComment();
      } else if (at("<?")) {
        skipProcessingInstruction();
      } else if (at("<![CDATA[")) {
        const size_t end = text_.find("]]>", position_);
        if (end == std::string_view::npos) fail("an unclosed CDATA section");
        // The 9 is the length of "<![CDATA[". The content is appended as it stands, so "&amp;" in
        // it remains five characters.
        element->text += text_.substr(position_ + 9, end - position_ - 9);
        position_ = end + 3;
      } else if (at("<")) {
        std::unique_ptr<XmlElement> child = readElement();
        element->text += child->text;
        element->children.push_back(std::move(child));
      } else if (at("&")) {
        readReference(element->text);
      } else {
        if (at("]]>")) fail("\"]]>\" in character data");
        checkCharacter(text_[position_]);
        element->text += text_[position_++];
      }
    }
  }

  // A view, not a copy: the caller's characters must outlive the reader.
  std::string_view text_;
  size_t position_ = 0;
};

inline std::unique_ptr<XmlElement> parseXmlDocument(std::string_view text) {
  return XmlReader(text).readDocument();
}

// Every element below (and including) root, depth first in document order.
inline void forEachElement(const XmlElement& root,
                           const std::function<void(const XmlElement&)>& visit) {
  // Visiting the parent before its children gives the order of the start tags.
  visit(root);
  for (const auto& child : root.children) forEachElement(*child, visit);
}

// The pointers refer into the tree, so the root must stay alive as long as the result is used.
// Matches come in document order, and root itself can be one.
inline std::vector<const XmlElement*> elementsWhere(
    const XmlElement& root, const std::function<bool(const XmlElement&)>& wanted) {
  std::vector<const XmlElement*> found;
  forEachElement(root, [&](const XmlElement& element) {
    if (wanted(element)) found.push_back(&element);
  });
  return found;
}

}  // namespace vesculan::plot::testing

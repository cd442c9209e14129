#pragma once
// The layout of a formatted line: a few leading items and at most one repeat group at the
// end, whose count is given per line. Built once (usually at compile time) into a small
// fixed-size struct that the renderer walks; there is no format language to parse.
//
//   inline constexpr LineLayout kExample{{BlankItem{}, IntegerField{3}, LiteralItem{";"}},
//                                        RepeatGroup{FixedField{7, 4}, LiteralItem{";"}}};

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace vesculan {

inline constexpr int32_t kMaxFieldWidth = 32;
inline constexpr int32_t kMaxFixedDecimals = 31;
inline constexpr int32_t kMaxLiteralLength = 15;
inline constexpr int32_t kMaxLeadingItems = 8;
inline constexpr int32_t kMaxGroupItems = 8;

// One blank owed before the next characters of the line; dropped at the end of the line.
struct BlankItem {};
// A text added as it stands (at most kMaxLiteralLength characters; copied into the layout).
struct LiteralItem {
  std::string_view text;
};
// The next value, an integer, right-aligned in width characters.
struct IntegerField {
  int32_t width;
};
// The next value, a real, with decimals digits after the point, right-aligned in width.
struct FixedField {
  int32_t width;
  int32_t decimals;
};

enum class LayoutItemKind : uint8_t { blank, literal, integerField, fixedField };

class LayoutItem {
 public:
  constexpr LayoutItem(BlankItem) noexcept : kind_(LayoutItemKind::blank) {}
  constexpr LayoutItem(LiteralItem literal) : kind_(LayoutItemKind::literal) {
    if (literal.text.size() > static_cast<size_t>(kMaxLiteralLength)) {
      throw std::invalid_argument("LiteralItem: text too long");
    }
    length_ = static_cast<uint8_t>(literal.text.size());
    for (size_t index = 0; index < literal.text.size(); ++index) text_[index] = literal.text[index];
  }
  constexpr LayoutItem(IntegerField field) : kind_(LayoutItemKind::integerField) {
    if (field.width < 1 || field.width > kMaxFieldWidth) {
      throw std::invalid_argument("IntegerField: width out of range");
    }
    width_ = static_cast<uint8_t>(field.width);
  }
  constexpr LayoutItem(FixedField field) : kind_(LayoutItemKind::fixedField) {
    if (field.width < 1 || field.width > kMaxFieldWidth) {
      throw std::invalid_argument("FixedField: width out of range");
    }
    if (field.decimals < 1 || field.decimals > kMaxFixedDecimals) {
      throw std::invalid_argument("FixedField: decimals out of range");
    }
    width_ = static_cast<uint8_t>(field.width);
    decimals_ = static_cast<uint8_t>(field.decimals);
  }

  constexpr LayoutItemKind kind() const noexcept { return kind_; }
  constexpr bool isField() const noexcept {
    return kind_ == LayoutItemKind::integerField || kind_ == LayoutItemKind::fixedField;
  }
  constexpr std::string_view text() const noexcept { return {text_, length_}; }
  constexpr int32_t width() const noexcept { return width_; }
  constexpr int32_t decimals() const noexcept { return decimals_; }

  friend constexpr bool operator==(const LayoutItem& left, const LayoutItem& right) noexcept {
    return left.kind_ == right.kind_ && left.width_ == right.width_ &&
           left.decimals_ == right.decimals_ && left.text() == right.text();
  }

 private:
  LayoutItemKind kind_;
  uint8_t width_ = 0;
  uint8_t decimals_ = 0;
  uint8_t length_ = 0;
  char text_[kMaxLiteralLength] = {};
};

// A fixed run of items of the kinds above; must hold at least one field, so that every
// repetition takes a value or ends the line.
class RepeatGroup {
 public:
  constexpr RepeatGroup(std::initializer_list<LayoutItem> items) {
    if (items.size() > static_cast<size_t>(kMaxGroupItems)) {
      throw std::invalid_argument("RepeatGroup: too many items");
    }
    bool holdsField = false;
    for (const LayoutItem& item : items) {
      items_[size_++] = item;
      holdsField = holdsField || item.isField();
    }
    if (!holdsField) throw std::invalid_argument("RepeatGroup: no field");
    findFieldThenText();
  }

  constexpr const LayoutItem* begin() const noexcept { return items_; }
  constexpr const LayoutItem* end() const noexcept { return items_ + size_; }
  constexpr int32_t size() const noexcept { return size_; }

  // Whether the group is one field followed by literals only (no blank), as the value
  // lines of the result files are; the renderer then lays out each repetition as the field
  // and trailingText(), at most kMaxTrailingText characters.
  static constexpr int32_t kMaxTrailingText = 16;
  constexpr bool isFieldThenText() const noexcept { return fieldThenText_; }
  constexpr const char* trailingTextData() const noexcept { return trailingText_; }
  constexpr int32_t trailingTextLength() const noexcept { return trailingLength_; }

 private:
  constexpr void findFieldThenText() noexcept {
    if (!items_[0].isField()) return;
    int32_t length = 0;
    for (int32_t index = 1; index < size_; ++index) {
      if (items_[index].kind() != LayoutItemKind::literal) return;
      const std::string_view text = items_[index].text();
      if (length + static_cast<int32_t>(text.size()) > kMaxTrailingText) return;
      for (const char character : text) trailingText_[length++] = character;
    }
    trailingLength_ = length;
    fieldThenText_ = true;
  }

  bool fieldThenText_ = false;
  char trailingText_[kMaxTrailingText] = {};
  int32_t trailingLength_ = 0;
  LayoutItem items_[kMaxGroupItems] = {LayoutItem(BlankItem{}), LayoutItem(BlankItem{}),
                                       LayoutItem(BlankItem{}), LayoutItem(BlankItem{}),
                                       LayoutItem(BlankItem{}), LayoutItem(BlankItem{}),
                                       LayoutItem(BlankItem{}), LayoutItem(BlankItem{})};
  int32_t size_ = 0;
};

class LineLayout {
 public:
  // A layout without a repeat group.
  constexpr LineLayout(std::initializer_list<LayoutItem> leadingItems)
      : group_({IntegerField{1}}), hasGroup_(false) {
    copyLeading(leadingItems);
  }
  // Leading items, then the repeat group as the last top-level item.
  constexpr LineLayout(std::initializer_list<LayoutItem> leadingItems, RepeatGroup group)
      : group_(group), hasGroup_(true) {
    copyLeading(leadingItems);
  }

  constexpr const LayoutItem* leadingBegin() const noexcept { return leading_; }
  constexpr const LayoutItem* leadingEnd() const noexcept { return leading_ + leadingSize_; }
  constexpr int32_t leadingSize() const noexcept { return leadingSize_; }
  constexpr bool hasGroup() const noexcept { return hasGroup_; }
  // Meaningful only when hasGroup().
  constexpr const RepeatGroup& group() const noexcept { return group_; }

 private:
  constexpr void copyLeading(std::initializer_list<LayoutItem> items) {
    if (items.size() > static_cast<size_t>(kMaxLeadingItems)) {
      throw std::invalid_argument("LineLayout: too many leading items");
    }
    for (const LayoutItem& item : items) leading_[leadingSize_++] = item;
  }

  LayoutItem leading_[kMaxLeadingItems] = {LayoutItem(BlankItem{}), LayoutItem(BlankItem{}),
                                           LayoutItem(BlankItem{}), LayoutItem(BlankItem{}),
                                           LayoutItem(BlankItem{}), LayoutItem(BlankItem{}),
                                           LayoutItem(BlankItem{}), LayoutItem(BlankItem{})};
  int32_t leadingSize_ = 0;
  RepeatGroup group_;
  bool hasGroup_;
};

}  // namespace vesculan

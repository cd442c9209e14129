#include "output/line_composer.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "model/limits.hpp"
#include "output/field_text.hpp"

namespace vesculan {
namespace {

// The most bytes that going once through [begin, end) can add: every blank owed is
// written, every literal and every field in full.
size_t boundOfItems(const LayoutItem* begin, const LayoutItem* end) noexcept {
  size_t bound = 0;
  for (const LayoutItem* item = begin; item != end; ++item) {
    switch (item->kind()) {
      case LayoutItemKind::blank:
        bound += 1;
        break;
      case LayoutItemKind::literal:
        bound += item->text().size();
        break;
      case LayoutItemKind::integerField:
      case LayoutItemKind::fixedField:
        bound += static_cast<size_t>(item->width());
        break;
    }
  }
  return bound;
}

}  // namespace

void LineComposer::reserve(size_t lineBytes, size_t valueCount) {
  growTo(lineBytes);
  if (valueCount > valueCapacity_) {
    std::unique_ptr<FieldValue[]> grown(new FieldValue[valueCount]);
    std::copy(values_.get(), values_.get() + valueCount_, grown.get());
    values_ = std::move(grown);
    valueCapacity_ = valueCount;
  }
  lineStarts_.reserve(4);
}

void LineComposer::growValues() { reserve(0, std::max<size_t>(64, 2 * valueCapacity_)); }

void LineComposer::growTo(size_t needed) {
  if (needed <= capacity_) return;
  const size_t capacity = std::max(needed, capacity_ * 2);
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
  bytes_ = std::move(grown);
  capacity_ = capacity;
}

void LineComposer::ensureRoom(size_t extra) {
  if (capacity_ - size_ < extra) growTo(size_ + extra);
}

void LineComposer::requireLine(LineKind kind, const char* operation) const {
  if (kind_ != kind) {
    throw std::logic_error(std::string(operation) + (kind_ == LineKind::none
                                                         ? ": no line begun"
                                                         : ": not allowed on this kind of line"));
  }
}

void LineComposer::beginFreeForm() {
  kind_ = LineKind::freeForm;
  layout_ = nullptr;
  lastItem_ = ItemKind::none;
  size_ = 0;
  lineStarts_.clear();
  lineStarts_.push_back(0);
  ensureRoom(1);
  bytes_[size_++] = ' ';
}

void LineComposer::beginFormatted(const LineLayout& layout) {
  kind_ = LineKind::formatted;
  layout_ = &layout;
  repeatCount_ = 0;
  valueCount_ = 0;
  size_ = 0;
  lineStarts_.clear();
}

void LineComposer::addText(std::string_view text) {
  requireLine(LineKind::freeForm, "putText");
  ensureRoom(text.size());
  if (!text.empty()) std::memcpy(bytes_.get() + size_, text.data(), text.size());
  size_ += text.size();
  lastItem_ = ItemKind::text;
}

void LineComposer::addIntegerSlowly(int32_t value) {
  if (kind_ == LineKind::formatted) {
    growValues();
    addInteger(value);
    return;
  }
  requireLine(LineKind::freeForm, "putInteger");
  const bool spaced = lastItem_ == ItemKind::integer;
  ensureRoom(static_cast<size_t>(kFreeFormIntegerWidth) + 1);
  if (spaced) bytes_[size_++] = ' ';
  renderIntegerField(value, kFreeFormIntegerWidth, bytes_.get() + size_);
  size_ += static_cast<size_t>(kFreeFormIntegerWidth);
  lastItem_ = ItemKind::integer;
}

void LineComposer::addRealSlowly(float value) {
  requireLine(LineKind::formatted, "putReal");
  growValues();
  addReal(value);
}

void LineComposer::endTextLine() {
  ensureRoom(2);
  bytes_[size_++] = '\r';
  bytes_[size_++] = '\n';
}

namespace {

// Where laying out a line stands; kept in locals while the items are gone through, since
// the character stores may alias anything in memory but no register.
struct WalkState {
  char* out;
  const LineComposer::FieldValue* value;
  int32_t pendingBlanks;
};

// Writes the field's width of characters at out for value.
[[gnu::always_inline]] inline void renderField(const LayoutItem& field,
                                               const LineComposer::FieldValue& value,
                                               char* out) noexcept {
  const int32_t width = field.width();
  // A value of the other kind than its field is marked like one that does not fit.
  if (field.kind() == LayoutItemKind::fixedField && value.isReal) {
    renderFixedField(value.real, width, field.decimals(), out);
  } else if (field.kind() == LayoutItemKind::integerField && !value.isReal) {
    renderIntegerField(value.integer, width, out);
  } else {
    std::memset(out, '*', static_cast<size_t>(width));
  }
}

// Goes once through the items [begin, end); false when a field finds no value left.
[[gnu::always_inline]] inline bool walkItems(const LayoutItem* begin, const LayoutItem* end,
                                             const LineComposer::FieldValue* valuesEnd,
                                             WalkState& state) noexcept {
  for (const LayoutItem* item = begin; item != end; ++item) {
    const LayoutItemKind kind = item->kind();
    if (kind == LayoutItemKind::blank) {
      ++state.pendingBlanks;
      continue;
    }
    const bool isField = kind != LayoutItemKind::literal;
    if (isField && state.value == valuesEnd) return false;
    for (; state.pendingBlanks > 0; --state.pendingBlanks) *state.out++ = ' ';
    if (!isField) {
      const std::string_view text = item->text();
      for (const char character : text) *state.out++ = character;
      continue;
    }
    renderField(*item, *state.value++, state.out);
    state.out += item->width();
  }
  return true;
}

}  // namespace

bool LineComposer::layOutPass(const LineLayout& layout, bool walkLeading, size_t repetitions,
                              const FieldValue* valuesEnd, PassCursor& cursor) noexcept {
  WalkState state{cursor.out, cursor.value, 0};
  bool complete = true;
  if (walkLeading)
    complete = walkItems(layout.leadingBegin(), layout.leadingEnd(), valuesEnd, state);
  if (complete && layout.hasGroup()) {
    const RepeatGroup& group = layout.group();
    if (group.isFieldThenText()) {
      // Each repetition is the field and a fixed text: no blank is owed inside the group,
      // so only the blanks of the leading items can be, before the first field.
      const LayoutItem& field = *group.begin();
      const int32_t width = field.width();
      const char* const text = group.trailingTextData();
      const int32_t textLength = group.trailingTextLength();
      const size_t valuesLeft = static_cast<size_t>(valuesEnd - state.value);
      // A repetition whose field finds no value ends the line (its blanks dropped).
      const size_t taken = std::min(repetitions, valuesLeft);
      complete = taken == repetitions;
      char* out = state.out;
      if (taken > 0) {
        for (; state.pendingBlanks > 0; --state.pendingBlanks) *out++ = ' ';
      }
      const FieldValue* const values = state.value;
      // Room was made for the longest trailing text after every field.
      if (field.kind() == LayoutItemKind::fixedField && width == 7 && field.decimals() == 4) {
        for (size_t index = 0; index < taken; ++index) {
          // The field of every value in the result files: with constants the compiler turns
          // the digit and blank loops into straight code, about three times as fast.
          if (values[index].isReal) {
            renderFixedField(values[index].real, 7, 4, out);
          } else {
            std::memset(out, '*', 7);
          }
          std::memcpy(out + 7, text, RepeatGroup::kMaxTrailingText);
          out += 7 + textLength;
        }
      } else {
        for (size_t index = 0; index < taken; ++index) {
          renderField(field, values[index], out);
          std::memcpy(out + width, text, RepeatGroup::kMaxTrailingText);
          out += width + textLength;
        }
      }
      state.out = out;
      state.value = values + taken;
    } else {
      for (size_t repetition = 0; repetition < repetitions && complete; ++repetition) {
        complete = walkItems(group.begin(), group.end(), valuesEnd, state);
      }
    }
  }
  cursor.out = state.out;
  cursor.value = state.value;
  return complete;
}

void LineComposer::layOutFormatted() {
  const LineLayout& layout = *layout_;
  const FieldValue* value = values_.get();
  const FieldValue* const valuesEnd = value + valueCount_;
  const size_t repetitions = static_cast<size_t>(std::max(repeatCount_, 1));
  const size_t leadingBound = boundOfItems(layout.leadingBegin(), layout.leadingEnd());
  const size_t groupBound =
      layout.hasGroup() ? boundOfItems(layout.group().begin(), layout.group().end()) : 0;

  bool firstPass = true;
  for (;;) {
    const FieldValue* const passStart = value;
    const bool walkLeading = firstPass || !layout.hasGroup();
    // Every repetition but the last one gone through takes a value (a group holds a field).
    const size_t passRepetitions =
        layout.hasGroup() ? std::min(repetitions, static_cast<size_t>(valuesEnd - value) + 1) : 0;
    ensureRoom((walkLeading ? leadingBound : 0) + groupBound * passRepetitions + 2 +
               RepeatGroup::kMaxTrailingText);
    lineStarts_.push_back(size_);

    PassCursor cursor{bytes_.get() + size_, value};
    const bool valuesRanOut = !layOutPass(layout, walkLeading, passRepetitions, valuesEnd, cursor);
    value = cursor.value;
    char* out = cursor.out;
    // Blanks still owed are dropped.
    *out++ = '\r';
    *out++ = '\n';
    size_ = static_cast<size_t>(out - bytes_.get());

    // Values left over begin a new line at the group; a pass that took none would never end.
    if (valuesRanOut || value == valuesEnd || value == passStart) return;
    firstPass = false;
  }
}

ComposedLines LineComposer::finish() {
  if (kind_ == LineKind::none) throw std::logic_error("endLine: no line begun");
  const LineKind kind = kind_;
  kind_ = LineKind::none;
  if (kind == LineKind::formatted) {
    layOutFormatted();
  } else {
    endTextLine();
  }
  ComposedLines lines;
  lines.data_ = bytes_.get();
  lines.size_ = size_;
  lines.lineStarts_ = lineStarts_.data();
  lines.lineCount_ = lineStarts_.size();
  return lines;
}

}  // namespace vesculan

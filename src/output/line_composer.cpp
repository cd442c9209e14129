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
  values_.reserve(valueCount);
  lineStarts_.reserve(4);
}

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
    throw std::logic_error(std::string(operation) +
                           (kind_ == LineKind::none ? ": no line begun"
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
  values_.clear();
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

void LineComposer::addInteger(int32_t value) {
  if (kind_ == LineKind::formatted) {
    values_.push_back(FieldValue{value, 0.0f, false});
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

void LineComposer::addReal(float value) {
  requireLine(LineKind::formatted, "putReal");
  values_.push_back(FieldValue{0, value, true});
}

void LineComposer::endTextLine() {
  ensureRoom(2);
  bytes_[size_++] = '\r';
  bytes_[size_++] = '\n';
}

void LineComposer::layOutFormatted() {
  const LineLayout& layout = *layout_;
  const FieldValue* value = values_.data();
  const FieldValue* const valuesEnd = value + values_.size();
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
    ensureRoom((walkLeading ? leadingBound : 0) + groupBound * passRepetitions + 2);
    lineStarts_.push_back(size_);

    char* out = bytes_.get() + size_;
    int32_t pendingBlanks = 0;
    // Adds one item; false when a field finds no value left, which ends the line.
    auto layOutItem = [&](const LayoutItem& item) -> bool {
      switch (item.kind()) {
        case LayoutItemKind::blank:
          ++pendingBlanks;
          return true;
        case LayoutItemKind::literal: {
          std::memset(out, ' ', static_cast<size_t>(pendingBlanks));
          out += pendingBlanks;
          pendingBlanks = 0;
          const std::string_view text = item.text();
          std::memcpy(out, text.data(), text.size());
          out += text.size();
          return true;
        }
        case LayoutItemKind::integerField:
        case LayoutItemKind::fixedField: {
          if (value == valuesEnd) return false;
          std::memset(out, ' ', static_cast<size_t>(pendingBlanks));
          out += pendingBlanks;
          pendingBlanks = 0;
          const int32_t width = item.width();
          // A value of the other kind than its field is marked like one that does not fit.
          if (item.kind() == LayoutItemKind::fixedField) {
            if (value->isReal) {
              renderFixedField(value->real, width, item.decimals(), out);
            } else {
              std::memset(out, '*', static_cast<size_t>(width));
            }
          } else if (!value->isReal) {
            renderIntegerField(value->integer, width, out);
          } else {
            std::memset(out, '*', static_cast<size_t>(width));
          }
          out += width;
          ++value;
          return true;
        }
      }
      return true;
    };

    bool valuesRanOut = false;
    if (walkLeading) {
      for (const LayoutItem* item = layout.leadingBegin(); item != layout.leadingEnd(); ++item) {
        if (!layOutItem(*item)) {
          valuesRanOut = true;
          break;
        }
      }
    }
    if (!valuesRanOut && layout.hasGroup()) {
      const RepeatGroup& group = layout.group();
      for (size_t repetition = 0; repetition < passRepetitions && !valuesRanOut; ++repetition) {
        for (const LayoutItem& item : group) {
          if (!layOutItem(item)) {
            valuesRanOut = true;
            break;
          }
        }
      }
    }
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

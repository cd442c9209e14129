#pragma once
// The line under construction and its layout into bytes, independent of where the bytes go.
//
// A free-form line is laid out as its items come (nothing depends on later calls); a
// formatted line keeps its values until finish(), because its repeat count may be given
// last. finish() leaves the text lines of the call in lines(): each line's characters
// followed by CR LF. A formatted line whose values outlast the layout makes several.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "output/line_layout.hpp"

namespace vesculan {

// The bytes of the finished line(s) of one endLine, each line ending with CR LF.
class ComposedLines {
 public:
  const char* data() const noexcept { return data_; }
  size_t size() const noexcept { return size_; }
  size_t lineCount() const noexcept { return lineCount_; }
  // The characters of line `index`, without the line end.
  std::string_view line(size_t index) const noexcept {
    const size_t begin = lineStarts_[index];
    const size_t end = (index + 1 < lineCount_ ? lineStarts_[index + 1] : size_) - 2;
    return {data_ + begin, end - begin};
  }

 private:
  friend class LineComposer;
  const char* data_ = nullptr;
  size_t size_ = 0;
  const size_t* lineStarts_ = nullptr;
  size_t lineCount_ = 0;
};

class LineComposer {
 public:
  // Room for a line of lineBytes and valueCount values without allocating. Throws
  // std::bad_alloc; so do the calls below when a line outgrows the room.
  void reserve(size_t lineBytes, size_t valueCount);

  void beginFreeForm();
  // The layout must stay alive until finish().
  void beginFormatted(const LineLayout& layout);
  void addText(std::string_view text);
  void addInteger(int32_t value) {
    if (!tryAddValue(FieldValue{{.integer = value}, false})) addIntegerSlowly(value);
  }
  void addReal(float value) {
    if (!tryAddValue(FieldValue{{.real = value}, true})) addRealSlowly(value);
  }
  // The common case, inline: a value of a formatted line while there is room for it.
  // False (nothing done) otherwise.
  bool tryAddInteger(int32_t value) noexcept {
    return tryAddValue(FieldValue{{.integer = value}, false});
  }
  bool tryAddReal(float value) noexcept { return tryAddValue(FieldValue{{.real = value}, true}); }
  void setRepeatCount(int32_t count) noexcept { repeatCount_ = count; }
  // Lays the line out and ends it; the result stays valid until the next begin.
  ComposedLines finish();

  bool lineOpen() const noexcept { return kind_ != LineKind::none; }

  // A value of a formatted line, as given.
  struct FieldValue {
    union {
      int32_t integer;
      float real;
    };
    bool isReal;
  };

 private:
  enum class LineKind : uint8_t { none, freeForm, formatted };
  enum class ItemKind : uint8_t { none, text, integer };

  bool tryAddValue(FieldValue value) noexcept {
    if (kind_ != LineKind::formatted || valueCount_ == valueCapacity_) return false;
    values_[valueCount_++] = value;
    return true;
  }

  // Where laying out a line stands between passes.
  struct PassCursor {
    char* out;
    const FieldValue* value;
  };
  // Goes through the layout once (the leading items when walkLeading, then the group
  // `repetitions` times); false when a field finds no value left. Blanks owed at the end
  // are dropped.
  static bool layOutPass(const LineLayout& layout, bool walkLeading, size_t repetitions,
                         const FieldValue* valuesEnd, PassCursor& cursor) noexcept;

  void addIntegerSlowly(int32_t value);
  void addRealSlowly(float value);
  void growValues();
  void requireLine(LineKind kind, const char* operation) const;
  void ensureRoom(size_t extra);
  void growTo(size_t needed);
  void layOutFormatted();
  void endTextLine();

  LineKind kind_ = LineKind::none;
  const LineLayout* layout_ = nullptr;
  int32_t repeatCount_ = 0;
  ItemKind lastItem_ = ItemKind::none;  // free-form lines: the kind of the item before

  std::unique_ptr<FieldValue[]> values_;
  size_t valueCount_ = 0;
  size_t valueCapacity_ = 0;
  std::vector<size_t> lineStarts_;
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace vesculan

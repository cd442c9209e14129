#pragma once
// Reads signed 32-bit integers from free-form text in read requests: beginRead, one
// readInteger per target, endRead. Values are separated by blanks, tabs, commas or line
// ends; null values leave their target unchanged; r*v repeats; a slash ends the request.
// A request begins at the start of a line and ends by discarding the rest of the line that
// holds its last value.
//
// The bytes are scanned in place in the source's block; a value's text is copied only when
// it runs over the end of a block. Failures are thrown as Error (operation READ,
// the source's name). Values longer than kMaxTokenLength bytes and negative repeat counts
// are refused.

#include <cstdint>

#include "input/text_source.hpp"

namespace vesculan {

class FreeFormReader {
 public:
  explicit FreeFormReader(TextSource& source) noexcept;

  void beginRead();
  void readInteger(int32_t& target);
  void endRead();

 private:
  enum class Separator : char { comma, blank, slash };
  enum class Mode : char { plain, quoted, parenthesized };

  void resetRequestState() noexcept;
  void scanValue(int32_t& target);
  void scanToValueEnd();
  void storeScannedValue(int32_t& target);
  bool takePlainDecimal(int32_t& target) noexcept;
  void takeRepeatCount();
  void scanCharacterConstant();
  void endValueAfterConstant();

  // The byte cursor over the source's block.
  void loadBlock() noexcept {
    next_ = source_.blockData() + source_.position();
    blockEnd_ = source_.blockData() + source_.filled();
  }
  void storePosition() noexcept {
    source_.setPosition(static_cast<int32_t>(next_ - source_.blockData()));
  }
  void refillBlock();
  // At a CR or LF: passes the line end, that is everything up to and including the next LF.
  void passLineEnd();
  void skipThroughLineFeed();

  // The token is a run of bytes in the current block as long as it can be; it is copied
  // into tokenStorage_ when it goes on in the next block or around skipped bytes.
  bool tokenEmpty() const noexcept { return tokenSpanLength_ == 0 && tokenStoredLength_ == 0; }
  void clearToken() noexcept {
    tokenSpan_ = nullptr;
    tokenSpanLength_ = 0;
    tokenStoredLength_ = 0;
  }
  void appendToToken(const char* begin, const char* end);
  void appendCurrentByte();
  void moveTokenSpanToStorage() noexcept;
  [[noreturn]] void fail(Failure failure) const;

  TextSource& source_;
  Separator lastSeparator = Separator::comma;
  int32_t repeatRemaining = 0;
  bool valueEndedLine = false;
  Mode mode = Mode::plain;

  // The current value, given again to the further targets of a repeat.
  bool tokenIsNull_ = true;
  int32_t tokenValue_ = 0;

  const char* next_ = nullptr;
  const char* blockEnd_ = nullptr;

  const char* tokenSpan_ = nullptr;
  int32_t tokenSpanLength_ = 0;
  int32_t tokenStoredLength_ = 0;
  char tokenStorage_[kMaxTokenLength] = {};
};

}  // namespace vesculan

#include "input/free_form_reader.hpp"

#include <array>
#include <cstring>

#include "input/integer_conversion.hpp"

namespace vesculan {
namespace {

enum class ByteClass : unsigned char {
  other,  // part of a value's text
  blank,
  lineEnd,
  comma,
  slash,
  asterisk,
  quote,
  leftParenthesis,
  rightParenthesis,
};

constexpr std::array<ByteClass, 256> makeByteClasses() {
  std::array<ByteClass, 256> classes{};
  classes[' '] = ByteClass::blank;
  classes['\t'] = ByteClass::blank;
  classes['\n'] = ByteClass::lineEnd;
  classes['\r'] = ByteClass::lineEnd;
  classes[','] = ByteClass::comma;
  classes['/'] = ByteClass::slash;
  classes['*'] = ByteClass::asterisk;
  classes['\''] = ByteClass::quote;
  classes['"'] = ByteClass::quote;
  classes['('] = ByteClass::leftParenthesis;
  classes[')'] = ByteClass::rightParenthesis;
  return classes;
}

constexpr std::array<ByteClass, 256> kByteClasses = makeByteClasses();

inline ByteClass classOf(char byte) noexcept {
  return kByteClasses[static_cast<unsigned char>(byte)];
}

}  // namespace

FreeFormReader::FreeFormReader(TextSource& source) noexcept : source_(source) {}

void FreeFormReader::resetRequestState() noexcept {
  lastSeparator = Separator::comma;
  repeatRemaining = 0;
  valueEndedLine = false;
  mode = Mode::plain;
  tokenIsNull_ = true;
  tokenValue_ = 0;
  clearToken();
}

void FreeFormReader::beginRead() {
  resetRequestState();
  if (source_.interactive() && source_.console() != nullptr) {
    source_.console()->beforeTypedRequest();
  }
}

void FreeFormReader::readInteger(int32_t& target) {
  if (repeatRemaining != 0) {
    --repeatRemaining;
    if (!tokenIsNull_) target = tokenValue_;
    return;
  }
  if (lastSeparator == Separator::slash) return;
  scanValue(target);
}

void FreeFormReader::endRead() {
  if (!valueEndedLine) {
    loadBlock();
    skipThroughLineFeed();
    storePosition();
  }
  resetRequestState();
  if (source_.interactive() && source_.console() != nullptr) {
    source_.console()->afterTypedRequest();
  }
}

// The common value, such as "12 " or "-9999\n": blanks, an optional sign and at most nine
// decimal digits, ended by a blank, a comma or an LF, all within the block. It is converted
// while it is scanned; anything else is left to the full scan.
bool FreeFormReader::takePlainDecimal(int32_t& target) noexcept {
  const char* next = next_;
  while (*next == ' ') ++next;  // stops at the LF behind the block at the latest
  const bool negative = *next == '-';
  next += negative || *next == '+';
  const char* const digits = next;
  uint32_t magnitude = 0;
  while (static_cast<unsigned char>(*next - '0') < 10 && next - digits < 9) {
    magnitude = magnitude * 10 + static_cast<uint32_t>(*next - '0');
    ++next;
  }
  if (next == digits || next >= blockEnd_) return false;
  switch (*next) {
    case ' ':
      lastSeparator = Separator::blank;
      break;
    case '\n':
      lastSeparator = Separator::blank;
      valueEndedLine = true;
      break;
    case ',':
      lastSeparator = Separator::comma;
      break;
    default:
      return false;
  }
  next_ = next + 1;
  const int32_t value =
      negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
  tokenIsNull_ = false;
  tokenValue_ = value;
  target = value;
  return true;
}

void FreeFormReader::scanValue(int32_t& target) {
  mode = Mode::plain;
  valueEndedLine = false;
  clearToken();
  loadBlock();
  if (takePlainDecimal(target)) {
    storePosition();
    return;
  }
  scanToValueEnd();
  storePosition();
  storeScannedValue(target);
}

// Gathers the value's token byte by byte up to the separator (or closing mark) that ends it,
// taking repeat counts, character constants and parenthesized values on the way.
void FreeFormReader::scanToValueEnd() {
  bool repeatPending = false;
  for (;;) {
    if (next_ == blockEnd_) refillBlock();
    const ByteClass byteClass = classOf(*next_);
    if (byteClass == ByteClass::other) {
      const char* const run = next_;
      do {
        ++next_;
      } while (classOf(*next_) == ByteClass::other);  // stops at the LF behind the block
      appendToToken(run, next_);
      continue;
    }
    // Blanks and line ends before a value (or inside parentheses) only separate.
    const bool separatorSkipped =
        mode == Mode::parenthesized || (tokenEmpty() && !repeatPending);
    switch (byteClass) {
      case ByteClass::other:
        break;
      case ByteClass::blank:
        ++next_;
        if (separatorSkipped) continue;
        lastSeparator = Separator::blank;
        return;
      case ByteClass::lineEnd:
        passLineEnd();
        if (separatorSkipped) continue;
        lastSeparator = Separator::blank;
        valueEndedLine = true;
        return;
      case ByteClass::comma:
        if (mode == Mode::parenthesized) {
          appendCurrentByte();
          continue;
        }
        ++next_;
        if (tokenEmpty() && !repeatPending && lastSeparator == Separator::blank) {
          lastSeparator = Separator::comma;  // joins the blank before it
          continue;
        }
        lastSeparator = Separator::comma;
        return;
      case ByteClass::slash:
        ++next_;
        lastSeparator = Separator::slash;
        return;
      case ByteClass::asterisk:
        if (repeatPending) fail(Failure::repeatAfterRepeat);
        takeRepeatCount();
        repeatPending = true;
        ++next_;
        continue;
      case ByteClass::quote:
        if (mode == Mode::plain && tokenEmpty()) {
          scanCharacterConstant();
          return;
        }
        appendCurrentByte();
        continue;
      case ByteClass::leftParenthesis:
        if (mode == Mode::plain && tokenEmpty()) {
          mode = Mode::parenthesized;
          ++next_;
          continue;
        }
        appendCurrentByte();
        continue;
      case ByteClass::rightParenthesis:
        if (mode == Mode::parenthesized) {
          ++next_;
          lastSeparator = Separator::blank;
          return;
        }
        appendCurrentByte();
        continue;
    }
  }
}

// The token gathered becomes the value: none (a null value, the target keeps its value), a
// refusal, or the integer stored into the target.
void FreeFormReader::storeScannedValue(int32_t& target) {
  if (tokenEmpty()) {
    tokenIsNull_ = true;
    return;
  }
  if (mode != Mode::plain) fail(Failure::wrongKind);  // a complex constant
  const char* const text = tokenStoredLength_ > 0 ? tokenStorage_ : tokenSpan_;
  const IntegerConversion conversion =
      convertInteger(text, static_cast<size_t>(tokenStoredLength_ + tokenSpanLength_));
  if (!conversion.converted) fail(conversion.failure);
  clearToken();
  tokenIsNull_ = false;
  tokenValue_ = conversion.value;
  target = conversion.value;
}

void FreeFormReader::takeRepeatCount() {
  const char* const text = tokenStoredLength_ > 0 ? tokenStorage_ : tokenSpan_;
  const IntegerConversion count =
      convertInteger(text, static_cast<size_t>(tokenStoredLength_ + tokenSpanLength_));
  if (!count.converted) fail(count.failure);
  if (count.value == 0) fail(Failure::zeroRepeatCount);
  if (count.value < 0) fail(Failure::negativeRepeatCount);
  repeatRemaining = count.value - 1;
  clearToken();
}

void FreeFormReader::scanCharacterConstant() {
  mode = Mode::quoted;
  const char mark = *next_++;
  bool holdsCharacters = false;
  for (;;) {
    if (next_ == blockEnd_) refillBlock();
    const char byte = *next_;
    if (classOf(byte) == ByteClass::lineEnd) {
      passLineEnd();
      continue;
    }
    ++next_;
    if (byte != mark) {
      holdsCharacters = true;
      continue;
    }
    if (next_ == blockEnd_) refillBlock();
    if (*next_ != mark) break;  // the closing mark
    holdsCharacters = true;     // a doubled mark stands for one mark
    ++next_;
  }
  if (holdsCharacters) fail(Failure::wrongKind);
  endValueAfterConstant();
}

// The byte right after a closing mark ends the constant.
void FreeFormReader::endValueAfterConstant() {
  switch (classOf(*next_)) {
    case ByteClass::comma:
      ++next_;
      lastSeparator = Separator::comma;
      return;
    case ByteClass::slash:
      ++next_;
      lastSeparator = Separator::slash;
      return;
    case ByteClass::lineEnd:
      passLineEnd();
      lastSeparator = Separator::blank;
      valueEndedLine = true;
      return;
    default:
      ++next_;
      lastSeparator = Separator::blank;
      return;
  }
}

void FreeFormReader::refillBlock() {
  moveTokenSpanToStorage();
  source_.setPosition(source_.filled());
  source_.refill();
  loadBlock();
}

void FreeFormReader::passLineEnd() {
  if (*next_++ == '\n') return;
  skipThroughLineFeed();  // a CR: the rest of its line is lost
}

void FreeFormReader::skipThroughLineFeed() {
  for (;;) {
    const void* lineFeed = std::memchr(next_, '\n', static_cast<size_t>(blockEnd_ - next_));
    if (lineFeed != nullptr) {
      next_ = static_cast<const char*>(lineFeed) + 1;
      return;
    }
    refillBlock();
  }
}

void FreeFormReader::appendToToken(const char* begin, const char* end) {
  const int32_t count = static_cast<int32_t>(end - begin);
  if (tokenStoredLength_ == 0 &&
      (tokenSpanLength_ == 0 || tokenSpan_ + tokenSpanLength_ == begin)) {
    if (tokenSpanLength_ == 0) tokenSpan_ = begin;
    tokenSpanLength_ += count;
    if (tokenSpanLength_ > kMaxTokenLength) fail(Failure::tokenTooLong);
    return;
  }
  moveTokenSpanToStorage();
  if (count > kMaxTokenLength - tokenStoredLength_) fail(Failure::tokenTooLong);
  std::memcpy(tokenStorage_ + tokenStoredLength_, begin, static_cast<size_t>(count));
  tokenStoredLength_ += count;
}

void FreeFormReader::appendCurrentByte() {
  appendToToken(next_, next_ + 1);
  ++next_;
}

void FreeFormReader::moveTokenSpanToStorage() noexcept {
  if (tokenSpanLength_ == 0) return;
  // A span exists only while nothing is stored, and is never longer than the storage.
  std::memcpy(tokenStorage_, tokenSpan_, static_cast<size_t>(tokenSpanLength_));
  tokenStoredLength_ = tokenSpanLength_;
  tokenSpan_ = nullptr;
  tokenSpanLength_ = 0;
}

void FreeFormReader::fail(Failure failure) const {
  throw makeFailureReport(failure, ErrorOperation::read, source_.name());
}

}  // namespace vesculan

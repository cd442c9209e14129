#pragma once
// Text in UTF-8. The documents the library and its programs write (figures, JSON summaries)
// are UTF-8, and the file names they show are bytes that need not be: each writer passes the
// well-formed sequences through and puts U+FFFD, in its own escaping, for every other byte.

#include <cstddef>
#include <string_view>

namespace vesculan {

// The replacement character U+FFFD in UTF-8.
inline constexpr std::string_view kUtf8ReplacementCharacter = "\xEF\xBF\xBD";

// The length (1 to 4) of the well-formed UTF-8 sequence text starts with, by RFC 3629: no
// overlong form, no surrogate, nothing above U+10FFFF; 0 when text is empty or its first
// byte starts no such sequence (that one byte is then to be replaced).
size_t utf8SequenceLength(std::string_view text) noexcept;

}  // namespace vesculan

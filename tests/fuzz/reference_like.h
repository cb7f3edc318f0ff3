#pragma once
// A second LIKE matcher, kept deliberately naive so that it can be trusted: the pattern is read
// into a list of elements, and the match is the textbook recursion over (element, character)
// positions with every answer remembered. It shares no code with the program's matcher, only the
// Unicode case tables and the UTF-8 encoder that writes the texts the matcher is given.

#include <string>
#include <string_view>

namespace fuzzref {

// Code points of UTF-8 bytes. A byte that does not start a well-formed character (bad lead byte,
// missing continuation, overlong form, surrogate, beyond U+10FFFF) stands for U+FFFD on its own.
std::u32string decodeUtf8(std::string_view bytes);
// Code points of UTF-16 units; a surrogate that is not part of a pair stands for U+FFFD.
std::u32string decodeUtf16(std::u16string_view units);
// UTF-8 of code points that are all Unicode scalar values.
std::string encodeUtf8(std::u32string_view text);

// True when the whole text matches the pattern in the book's LIKE dialect.
bool referenceLike(std::u32string_view pattern, std::u32string_view text);

// Letter case as the reference sees it: simple Unicode case folding and the simple lower and
// upper case mappings.
char32_t foldCase(char32_t c);
char32_t lowerCase(char32_t c);
char32_t upperCase(char32_t c);

}  // namespace fuzzref

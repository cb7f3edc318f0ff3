#pragma once
// The page a reader types into the page dialog, and the criterion that finds the first section
// beginning on a page.

#include <QString>
#include <optional>

namespace core::commands {

// The numeric value at the start of a text, read as a leading-number conversion does: leading
// blanks skipped, then the longest prefix that reads as a number (sign, digits, a fraction, an
// exponent); 0 when the text has no such prefix.
double leadingNumber(const QString& text);

// The page a typed text asks for: nothing when its leading number lies outside 1 to 320, else
// the whole part of that number (12.5 asks for page 12).
std::optional<int> pageFromText(const QString& text);

// The criterion that finds the first section beginning on a page.
QString pageCriterion(int page);

}  // namespace core::commands

// Comma text: a line of fields as the data files write them, and the way fields are written
// back. A blank is any character with code 1 to 32; a NUL ends the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quindle {

// Splits a line into fields. Blanks are skipped; a field is either quoted (up to the next
// single double quote, two double quotes standing for one, the enclosing quotes dropped;
// an unclosed quote takes the rest of the line) or the run up to the next character with
// code 0 to 32 or the next comma. Fields are separated by a comma, by blanks, or by both;
// two commas with nothing between them give an empty field, and a comma that is the very
// last character of the line adds one empty field. A line of blanks only has no field.
std::vector<std::string> SplitCommaText(std::string_view line);
// The same into `fields`, cleared first: a caller that splits many lines keeps one vector.
void SplitCommaText(std::string_view line, std::vector<std::string>& fields);

// Joins fields with "," between them; a field holding a character with code 0 to 32, a
// double quote or a comma is enclosed in double quotes with each double quote doubled.
std::string JoinCommaText(const std::vector<std::string>& fields);

}  // namespace quindle

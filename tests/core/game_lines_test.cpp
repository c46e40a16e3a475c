// The game's lines and fields: pieces of 255 bytes, the bytes read as blanks, a NUL ending the
// text, `#` lines, and fields read as sscanf reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "gamedata/game_lines.h"

namespace quindle {
namespace {

using Lines = std::vector<std::pair<std::string, int>>;

// Each text is copied into a string inside the callback, so the result does not rely on the view
// after ForEachGameLine has returned.
Lines LinesOf(const std::string& bytes, LineEnds ends, HashLines hashLines = HashLines::Skipped) {
    Lines lines;
    ForEachGameLine(
        bytes, ends, [&](std::string_view text, int number) { lines.emplace_back(TextOf(text), number); }, hashLines);
    return lines;
}

TEST(GameLines, PiecesBlanksAndSkippedLines) {
    const std::string longLine = std::string(255, 'a') + std::string(45, 'b');
    // The cut into pieces comes first, then leading blanks go, then # is looked for, so 255 a's
    // followed by "   #x" give one line only. 0x7F is not a blank and stays in the text. The NUL
    // case passes its length, 11, because a string built from the bare literal would end at the
    // first NUL.
    const struct {
        const char* what;
        std::string bytes;
        LineEnds ends;
        Lines expected;
    } cases[] = {
        {"LF, CR LF and no LF at the end", "one\ntwo\r\nthree", LineEnds::Text, {{"one", 1}, {"two", 2}, {"three", 3}}},
        {"a CR is a byte of a binary line (read as a blank)", "a\r\nb\r\n", LineEnds::Binary, {{"a ", 1}, {"b ", 2}}},
        {"a long line is read in pieces of 255 bytes, each a line",
         longLine + "\nnext\n",
         LineEnds::Binary,
         {{std::string(255, 'a'), 1}, {std::string(45, 'b'), 1}, {"next", 2}}},
        {"a piece that starts with blanks loses them",
         std::string(255, 'a') + "   #x\n",
         LineEnds::Binary,
         {{std::string(255, 'a'), 1}}},
        {"empty, blank and # lines are skipped", "\n  \t\n# note\n  # note\nx\n", LineEnds::Text, {{"x", 5}}},
        {"control bytes, bytes from 0x80 and commas are blanks",
         "\t\x01\x80\xFF,a,b\x7F\tc\n",
         LineEnds::Binary,
         {{"a b\x7F c", 1}}},
        {"a NUL ends the text", std::string("ab\0cd\n\0ef\nx", 11), LineEnds::Binary, {{"ab", 1}, {"x", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LinesOf(c.bytes, c.ends), c.expected);
    }
}

TEST(GameLines, HashLinesCanBeKept) {
    EXPECT_EQ(LinesOf("# a\nb\n", LineEnds::Text, HashLines::Kept), (Lines{{"# a", 1}, {"b", 2}}));
}

// A line read with a format of 'd' (integer), 'f' (number) and 's' (word): what was read, in
// order, until the first field that does not match.
std::vector<std::string> Read(const std::string& line, const std::string& format) {
    // One reader serves the whole format, and each field starts where the last one stopped: 0x10
    // read as "ds" gives 0, then x10.
    GameFields fields(line);
    std::vector<std::string> read;
    for (const char f : format) {
        if (f == 'd') {
            std::int32_t value = 0;
            if (!fields.Integer(value)) break;
            read.push_back(std::to_string(value));
        } else if (f == 'f') {
            float value = 0;
            if (!fields.Number(&value)) break;
            char text[64];
            // Nine significant digits tell any two floats apart, so the rounding to 32 bits shows:
            // 16777217 is 2^24 + 1, which a float cannot hold.
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
            read.emplace_back(text);
        } else {
            std::string_view word;
            if (!fields.Word(word)) break;
            read.emplace_back(word);
        }
    }
    return read;
}

TEST(GameFields, ReadAsSscanfReadsThem) {
    using R = std::vector<std::string>;
    // A result shorter than its format means that a field failed: in "- 3" a blank parts the sign
    // from the digit, so reading ends there. A number beyond a float's range is no failure and
    // becomes infinity or 0. The last literal is split after \x01 because b is a hex digit and
    // would join the escape.
    const struct {
        std::string line, format;
        R expected;
    } cases[] = {
        {"100, box, boxtxd, 1", "dssd", {"100", "box", "boxtxd", "1"}},
        {"12x, c", "dss", {"12", "x", "c"}},  // the integer stops at the x, which is the next word
        {"+5 -7 - 3", "ddd", {"5", "-7"}},
        {"0x10", "ds", {"0", "x10"}},
        {"2147483647 -2147483648", "dd", {"2147483647", "-2147483648"}},
        {"1.5 .5 5. 1e3 1.5E+2 -2.5e-1", "ffffff", {"1.5", "0.5", "5", "1000", "150", "-0.25"}},
        {"1e x", "fs", {"1", "e"}},  // an exponent without digits is not read
        {"1.5.25", "ff", {"1.5", "0.25"}},
        {"0.1", "f", {"0.100000001"}},  // kept as a 32-bit float
        {"16777217", "f", {"16777216"}},
        {"inf nan", "f", {}},
        {"0x1p3", "fs", {"0", "x1p3"}},
        {". 1", "f", {}},
        {"1e39 -1e39 1e-50", "fff", {"inf", "-inf", "0"}},
        {"1e99999999999999999999", "f", {"inf"}},
        {"0.0000000000000000000000000000000000000000000000000000000001e10", "f", {"0"}},
        {std::string("1 2\0 3", 6), "ddd", {"1", "2"}},  // a NUL ends the line's text
        {"a,\x80\x01"
         "b",
         "ss",
         {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Read(c.line, c.format), c.expected);
    }
}

TEST(GameFields, AnIntegerBeyond32BitsIsToldAndNotRead) {
    // The first two lie one step outside the range. 4294967296 is 2^32, which would wrap to 0 in
    // 32 bits. The text handed back keeps its sign.
    for (const char* line : {"2147483648", "-2147483649", "99999999999999999999999", "+4294967296"}) {
        SCOPED_TRACE(line);
        GameFields fields(line);
        std::int32_t value = 0;
        EXPECT_FALSE(fields.Integer(value));
        EXPECT_EQ(fields.tooLarge(), line);
    }
    // The value decides, not the count of digits, so leading zeros do not make a number too large.
    GameFields fine("000000000000000000012");
    std::int32_t value = 0;
    EXPECT_TRUE(fine.Integer(value));
    EXPECT_EQ(value, 12);
    EXPECT_TRUE(fine.tooLarge().empty());
}

}  // namespace
}  // namespace quindle

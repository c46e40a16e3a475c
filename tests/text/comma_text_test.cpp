#include "text/comma_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quindle {
namespace {

using Fields = std::vector<std::string>;

TEST(SplitCommaText, SeparatorsQuotesAndEmptyFields) {
    struct Case {
        std::string line;
        Fields expected;
    };
    const Case cases[] = {
        // A node line of the game's file, and the same with blanks alone between the fields.
        {"1, -1, 0, 36, -1312, 60, 0, 1, 1, 0, 0, 1",
         {"1", "-1", "0", "36", "-1312", "60", "0", "1", "1", "0", "0", "1"}},
        {"\t1 -1\t0  36 -1312 60 0 1 1 0 0 1  ", {"1", "-1", "0", "36", "-1312", "60", "0", "1", "1", "0", "0", "1"}},
        {"a , b", {"a", "b"}},
        // Every code from 1 to 32 is a blank; codes above 127 are text.
        {"\x01"
         "a\x1f"
         "b\x7f"
         " \x80"
         "c",
         {"a", "b\x7f",
          "\x80"
          "c"}},
        // Two commas with nothing between them give an empty field, also at the start.
        {"a,,b", {"a", "", "b"}},
        {"a, ,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        // A comma that is the very last character adds one empty field; one followed by blanks does not.
        {"a,", {"a", ""}},
        {"a, ", {"a"}},
        {"a,,", {"a", "", ""}},
        {",", {"", ""}},
        // No field at all.
        {"", {}},
        {" \t\r\x01 ", {}},
        // Quoted fields: enclosing quotes dropped, doubled quotes stand for one, text after the
        // closing quote starts a new field, an unclosed quote takes the rest of the line.
        {"\"a b\",c", {"a b", "c"}},
        {"\"a\"\"b\" x", {"a\"b", "x"}},
        {"\"a,b\"", {"a,b"}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"\"\",x", {"", "x"}},
        {"\"abc", {"abc"}},
        {"x\"y", {"x\"y"}},
        // A NUL ends the text.
        {std::string("a,b\0c,d", 7), {"a", "b"}},
        // A comment line is one field.
        {"#16.00000", {"#16.00000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line: " + c.line);
        EXPECT_EQ(SplitCommaText(c.line), c.expected);
    }
}

TEST(JoinCommaText, QuotesWhatWouldNotSplitBack) {
    struct Case {
        Fields fields;
        std::string expected;
    };
    const Case cases[] = {
        {{"1", "-1", "0", "36.00000"}, "1,-1,0,36.00000"},
        {{"a b"}, "\"a b\""},
        {{"a\tb"}, "\"a\tb\""},
        {{"a,b"}, "\"a,b\""},
        {{"a\"b"}, "\"a\"\"b\""},
        {{"\"", "x"}, "\"\"\"\",x"},
        {{"", "x", ""}, ",x,"},
        {{"\x7f", "\xe9t\xe9"}, "\x7f,\xe9t\xe9"},
        {{"36,00000"}, "\"36,00000\""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(JoinCommaText(c.fields), c.expected);
    }
}

// Whatever the fields hold (short of a NUL), joining and splitting again gives them back; the one
// exception is a single empty field, which joins to an empty line.
TEST(CommaText, JoinThenSplitGivesTheFieldsBack) {
    const std::string alphabet = std::string("ab1.-, \t\"\x01\x1f\x7f\x80\xff");
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        Fields fields(1 + random() % 6);
        for (std::string& field : fields) {
            const std::size_t length = random() % 5;
            for (std::size_t i = 0; i < length; ++i) field.push_back(alphabet[random() % alphabet.size()]);
        }
        if (fields == Fields{""}) continue;
        const std::string line = JoinCommaText(fields);
        SCOPED_TRACE("line: " + line);
        EXPECT_EQ(SplitCommaText(line), fields);
    }
}

}  // namespace
}  // namespace quindle

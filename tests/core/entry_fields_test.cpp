// The entries of the game's text data split into fields (16 bytes at a time) and their numbers
// read without the general routine, each held to a plain byte-by-byte reading of the same text.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/entry_fields.h"

namespace quindle {
namespace {

// The fields as the contract words them, read one byte at a time.
std::vector<std::string> FieldsOneByOne(const std::string& line) {
    std::vector<std::string> fields;
    std::string current;
    for (const char c : line) {
        if (c == '#') break;
        if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
            if (!current.empty()) fields.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) fields.push_back(current);
    return fields;
}

void ExpectSplitAsOneByOne(const std::string& line) {
    const std::vector<std::string> expected = FieldsOneByOne(line);
    for (std::size_t keep = 0; keep <= EntryFields::kMostKept; ++keep) {
        const EntryFields fields = SplitEntry(line, keep);
        ASSERT_EQ(fields.size(), expected.size()) << "line \"" << line << "\" keeping " << keep;
        for (std::size_t i = 0; i < std::min(keep, expected.size()); ++i) {
            EXPECT_EQ(fields[i], expected[i]) << "field " << i << " of \"" << line << "\" keeping " << keep;
        }
    }
}

TEST(SplitEntry, GivesTheFieldsOfTheGamesLines) {
    const std::string lines[] = {
        "",
        "   \t ,, \r",
        "1000, model_1000, -1800.25, 900.5, 12.75, 1, 1, 1, 0, 0, 0.3826834, 0.9238795",
        "1000 model_1000 0 -1800.25 900.5 12.75 1 1 1 0 0 0.3826834 0.9238795\r",
        "\t1000,\tbeach_01 ,txd_beach,1,299,0",
        "1000, model # a comment, with, fields",
        "# all comment",
        "abc#def ghi",
        // Field and comment edges on the 16-byte blocks: fields ending, starting and running
        // across them, a line of exactly 16, 32 and 64 bytes, a `#` as the 16th and 17th byte.
        "0123456789abcde",
        "0123456789abcdef",
        "0123456789abcdefg",
        "0123456789abcde f",
        "0123456789abcdef g",
        "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz",
        "0123456789abcdefghijklmnopqrstuv",
        "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789ab",
        "012345678901234#5",
        "0123456789012345#",
        "a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z",
        "\xC3\xA9t\xC3\xA9, \xFF\xFE, \x01\x02",
        std::string("nul\0byte, next", 14),
    };
    for (const std::string& line : lines) ExpectSplitAsOneByOne(line);
}

TEST(SplitEntry, AgreesWithTheByteByByteReadingOnRandomLines) {
    // Few letters, many separators: every run length and every position of a `#` on the
    // blocks' edges comes up.
    const std::string alphabet = "a1.- ,\t\r#\xFF";
    std::mt19937 random(20261213);
    for (int n = 0; n < 20000; ++n) {
        std::string line(random() % 100, ' ');
        for (char& c : line) c = alphabet[random() % alphabet.size()];
        ExpectSplitAsOneByOne(line);
        if (HasFailure()) return;
    }
}

TEST(Classify, VectorAndByteByByteAgreeOnEveryByte) {
    for (int first = 0; first < 256; first += 16) {
        char block[16];
        for (int i = 0; i < 16; ++i) block[i] = static_cast<char>(first + i);
        for (int shift = 0; shift < 16; ++shift) {
            char rotated[16];
            for (int i = 0; i < 16; ++i) rotated[i] = block[(i + shift) % 16];
            const ByteClasses vector = Classify(rotated);
            const ByteClasses oneByOne = ClassifyOneByOne(rotated);
            EXPECT_EQ(vector.field, oneByOne.field) << "bytes from " << first << " turned " << shift;
            EXPECT_EQ(vector.comment, oneByOne.comment) << "bytes from " << first << " turned " << shift;
        }
    }
}

template <typename Number>
std::optional<Number> FromChars(const std::string& text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

void ExpectNumbersAsFromChars(const std::string& text) {
    const std::optional<double> number = WholeNumber(text);
    const std::optional<double> expectedNumber = FromChars<double>(text);
    ASSERT_EQ(number.has_value(), expectedNumber.has_value()) << "\"" << text << "\"";
    if (number) {
        EXPECT_EQ(*number, *expectedNumber) << "\"" << text << "\"";
        EXPECT_EQ(std::signbit(*number), std::signbit(*expectedNumber)) << "\"" << text << "\"";
    }
    EXPECT_EQ(WholeInteger(text), FromChars<std::int32_t>(text)) << "\"" << text << "\"";
}

TEST(WholeNumbers, ReadAsFromCharsReadsThem) {
    const char* texts[] = {
        "0", "-0", "1000", "-1800.25", "900.5", "5.", ".5", "-.5", "-5.", ".", "-", "", "+1", "1e5", "1E-3",
        "0x10", "inf", "-inf", "nan", "1.2.3", "--1", "1-", " 1", "1 ", "12a", "007", "0.1", "0.3826834",
        "123456789012345", "1234567890123456", "12345678901234.5", "99999999", "100000000", "999999999",
        "2147483647", "2147483648", "-2147483648", "-2147483649", "1e400", "0.000000000000001",
    };
    for (const char* text : texts) ExpectNumbersAsFromChars(text);
}

TEST(WholeNumbers, PlainDecimalsRoundAsFromChars) {
    // The direct reading divides once: every plain decimal of up to 15 digits must land on the
    // same double as the general routine, the halfway cases included.
    std::mt19937_64 random(13122026);
    for (int n = 0; n < 100000; ++n) {
        const int digits = 1 + static_cast<int>(random() % 15);
        std::string text = random() % 2 ? "-" : "";
        const int point = static_cast<int>(random() % (digits + 1));
        for (int i = 0; i < digits; ++i) {
            if (i == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        ExpectNumbersAsFromChars(text);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace quindle

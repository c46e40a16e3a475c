// The entries of the game's text data split into lines and fields (from bit maps built 16 bytes
// at a time) and their numbers read without the general routine, each held to a plain
// byte-by-byte reading of the same text.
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

// The fields of each line as the contract words them, read one byte at a time.
std::vector<std::vector<std::string>> LinesOneByOne(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> fields;
    std::string current;
    bool comment = false;
    const auto endField = [&] {
        if (!current.empty()) fields.push_back(current);
        current.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || i + 1 == text.size()) {
            if (c != '\n' && c != '#' && !comment && c != ' ' && c != ',' && c != '\t' && c != '\r') current += c;
            endField();
            lines.push_back(fields);
            fields.clear();
            comment = false;
        } else if (comment || c == '#') {
            comment = true;
        } else if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
            endField();
        } else {
            current += c;
        }
    }
    return lines;
}

// Every byte value in turn, each between two others and twice (once in each half of the wide
// path's 32-byte blocks): the classification must know each one.
std::string EveryByte() {
    std::string text;
    for (int round = 0; round < 2; ++round) {
        for (int byte = 0; byte < 256; ++byte) {
            text += static_cast<char>(byte);
            text += round == 0 ? "a" : "a\xA0";
        }
    }
    return text;
}

// The paths this processor can take: the baseline always, the wide one where it has it.
std::vector<Instructions> PathsHere() {
    std::vector<Instructions> paths{Instructions::Baseline};
    if (ProcessorInstructions() == Instructions::Wide) paths.push_back(Instructions::Wide);
    return paths;
}

// The fields kept by a number known only at run time.
template <Instructions kSet>
EntryFields SplitKeeping(const EntryText& entries, std::size_t begin, std::size_t stop, std::size_t keep) {
    switch (keep) {
        case 0: return entries.Split<kSet, 0>(begin, stop);
        case 1: return entries.Split<kSet, 1>(begin, stop);
        case 2: return entries.Split<kSet, 2>(begin, stop);
        case 3: return entries.Split<kSet, 3>(begin, stop);
        case 4: return entries.Split<kSet, 4>(begin, stop);
        default: return entries.Split<kSet, 5>(begin, stop);
    }
}

template <Instructions kSet>
void ExpectSplitAsOneByOne(const std::string& text) {
    const std::vector<std::vector<std::string>> expected = LinesOneByOne(text);
    EntryText entries;
    entries.Read(text, kSet);
    for (std::size_t keep = 0; keep <= EntryFields::kMostKept; ++keep) {
        std::size_t line = 0;
        for (std::size_t begin = 0, end = 0; begin < text.size(); begin = end + 1, ++line) {
            const EntryText::Line at = entries.LineAt(begin);
            end = at.end;
            ASSERT_LT(line, expected.size()) << "text \"" << text << "\"";
            const EntryFields fields = SplitKeeping<kSet>(entries, begin, at.stop, keep);
            ASSERT_EQ(fields.size(), expected[line].size()) << "line " << line << " of \"" << text << "\" keeping " << keep;
            for (std::size_t i = 0; i < std::min(keep, fields.size()); ++i) {
                EXPECT_EQ(fields[i], expected[line][i]) << "field " << i << " of line " << line << " of \"" << text << "\"";
            }
        }
        EXPECT_EQ(line, expected.size()) << "text \"" << text << "\"";
    }
}

// On every path this processor has.
void ExpectSplitAsOneByOne(const std::string& text) {
    for (const Instructions path : PathsHere()) {
        SCOPED_TRACE(path == Instructions::Wide ? "wide path" : "baseline path");
        if (path == Instructions::Wide) {
            ExpectSplitAsOneByOne<Instructions::Wide>(text);
        } else {
            ExpectSplitAsOneByOne<Instructions::Baseline>(text);
        }
    }
}

TEST(EntryText, GivesTheFieldsOfTheGamesLines) {
    const std::string texts[] = {
        "",
        "\n",
        "\n\n",
        "   \t ,, \r",
        "1000, model_1000, -1800.25, 900.5, 12.75, 1, 1, 1, 0, 0, 0.3826834, 0.9238795",
        "1000 model_1000 0 -1800.25 900.5 12.75 1 1 1 0 0 0.3826834 0.9238795\r\n",
        "inst\r\n1, a, 2\r\n3 b 4\r\nend\r\n",
        "\t1000,\tbeach_01 ,txd_beach,1,299,0",
        "1000, model # a comment, with, fields\nnext, line",
        "# all comment\n#\n#a\nb",
        "abc#def ghi",
        // Field, line and comment edges on the 64-byte words: fields ending, starting and
        // running across them, a text of exactly 63, 64 and 65 bytes, a `#` or a line end as the
        // 64th and 65th byte.
        std::string(63, 'a'),
        std::string(64, 'a'),
        std::string(65, 'a'),
        std::string(63, 'a') + " b",
        std::string(64, 'a') + " b",
        std::string(63, ' ') + "ab",
        std::string(63, 'a') + "#b c",
        std::string(64, 'a') + "#b c",
        std::string(63, 'a') + "\nb c",
        std::string(64, 'a') + "\nb c",
        std::string(200, 'a') + ", " + std::string(100, 'b') + "\n" + std::string(130, 'c'),
        "a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z",
        "\xC3\xA9t\xC3\xA9, \xFF\xFE, \x01\x02",
        std::string("nul\0byte, next", 14),
        EveryByte(),
    };
    for (const std::string& text : texts) ExpectSplitAsOneByOne(text);
    // An empty file's bytes may be no bytes at all.
    EntryText empty;
    empty.Read(std::string_view());
    EXPECT_TRUE(empty.text().empty());
}

TEST(EntryText, AgreesWithTheByteByByteReadingOnRandomTexts) {
    // Few letters, many separators and line ends: every run length and every position of a
    // `#` or a line end on the words' edges comes up.
    const std::string alphabet = "a1.- ,\t\r#\n\xFF";
    std::mt19937 random(20261213);
    for (int n = 0; n < 20000; ++n) {
        std::string text(random() % 300, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        ExpectSplitAsOneByOne(text);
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
            EXPECT_EQ(vector.mark, oneByOne.mark) << "bytes from " << first << " turned " << shift;
        }
    }
}

TEST(BitsSet, BothPathsCountEveryBit) {
    std::mt19937_64 random(14122026);
    for (int n = 0; n < 10000; ++n) {
        // Sparse, dense and random words.
        const std::uint64_t word = n % 3 == 0 ? random() & random() & random() : n % 3 == 1 ? random() | random() : random();
        std::size_t expected = 0;
        for (int bit = 0; bit < 64; ++bit) expected += (word >> bit) & 1;
        ASSERT_EQ(entry_detail::BitsSet<Instructions::Baseline>(word), expected) << std::hex << word;
        ASSERT_EQ(entry_detail::BitsSet<Instructions::Wide>(word), expected) << std::hex << word;
    }
    EXPECT_EQ(entry_detail::BitsSet<Instructions::Baseline>(~std::uint64_t{0}), 64u);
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
    // The same text as a field inside a file, where the byte after it ends the digits: each
    // separator and mark in turn.
    if (text.empty() || text.find_first_of(" ,\t\r\n#") != std::string::npos) return;
    static const std::string kEnds = ", \t\r#\n";
    const std::string line = text + kEnds[text.size() % kEnds.size()] + " 1\n";
    EntryText entries;
    entries.Read(line);
    const EntryFields fields = entries.Split<Instructions::Baseline, 1>(0, entries.LineAt(0).stop);
    ASSERT_TRUE(fields.followed);
    double value = 0;
    ASSERT_EQ(fields.ReadNumber(0, value), expectedNumber.has_value()) << "\"" << text << "\" in a file";
    if (expectedNumber) {
        EXPECT_EQ(value, *expectedNumber) << "\"" << text << "\" in a file";
    }
    std::int32_t integer = 0;
    const std::optional<std::int32_t> expectedInteger = FromChars<std::int32_t>(text);
    ASSERT_EQ(fields.ReadInteger(0, integer), expectedInteger.has_value()) << "\"" << text << "\" in a file";
    if (expectedInteger) {
        EXPECT_EQ(integer, *expectedInteger) << "\"" << text << "\" in a file";
    }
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

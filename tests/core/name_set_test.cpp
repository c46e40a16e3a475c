// Names compared as the game compares them: ASCII letters in any case, every other byte as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/name_set.h"

namespace quindle {
namespace {

TEST(SameName, FoldsAsciiLettersOnly) {
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {"TXD_Beach", "txd_beach", true},
        {"", "", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", true},
        {"model_1000x", "MODEL_1000X", true},  // across a word of 8 bytes
        {"a", "b", false},
        {"ab", "abc", false},
        // Bytes next to the letters, which a fold by one bit would take for them.
        {"@", "`", false},
        {"[", "{", false},
        {"\\", "|", false},
        {"]", "}", false},
        {"^", "~", false},
        {"_", "\x7F", false},
        // Bytes past ASCII stay as they are.
        {"\xC9", "\xE9", false},
        {"\xC1", "\xE1", false},
        {std::string("a\0b", 3), std::string("A\0B", 3), true},
        {std::string("a\0b", 3), std::string("a\0c", 3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameName(c.a, c.b), c.same) << "\"" << c.a << "\" and \"" << c.b << "\"";
        EXPECT_EQ(SameName(c.b, c.a), c.same) << "\"" << c.b << "\" and \"" << c.a << "\"";
    }
}

TEST(SameName, SeesADifferenceAtEveryPlaceOfEveryLength) {
    // A name is compared a word at a time, its last bytes loaded in overlapping words: a byte
    // that differs must count wherever it is, and letters fold wherever they are.
    for (std::size_t length = 1; length <= 17; ++length) {
        const std::string name = std::string("abcdefghijklmnopq").substr(0, length);
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
        EXPECT_TRUE(SameName(name, upper)) << name;
        for (std::size_t at = 0; at < length; ++at) {
            std::string other = name;
            other[at] = '_';
            EXPECT_FALSE(SameName(name, other)) << name << " and " << other;
            NameSet names;
            names.Insert(name);
            EXPECT_FALSE(names.Contains(other)) << name << " and " << other;
            EXPECT_TRUE(names.Contains(upper)) << name;
        }
    }
}

TEST(NameSet, HoldsEachNameOnceInAnyCase) {
    NameSet names;
    EXPECT_TRUE(names.Insert("TXD_Beach"));
    EXPECT_FALSE(names.Insert("txd_beach"));
    EXPECT_FALSE(names.Insert("TXD_BEACH"));
    EXPECT_TRUE(names.Contains("Txd_Beach"));
    EXPECT_FALSE(names.Contains("txd_beach2"));
    EXPECT_FALSE(names.Contains("txd_beac"));
    EXPECT_TRUE(names.Insert("`"));
    EXPECT_FALSE(names.Contains("@"));
    EXPECT_TRUE(names.Insert(""));
    EXPECT_TRUE(names.Contains(""));
    // Bytes other than letters 0x20 apart (which hash alike) are different names.
    EXPECT_TRUE(names.Insert("map@1_[x]"));
    EXPECT_TRUE(names.Insert("map`1\x7F{x}"));
    EXPECT_FALSE(names.Contains("MAP`1_[X]"));
    EXPECT_EQ(names.size(), 5u);
}

TEST(NameSet, KeepsEveryNameAsItGrows) {
    // Far past the first table's half: names that differ in one place, in any case.
    NameSet names;
    constexpr int kNames = 40000;
    for (int n = 0; n < kNames; ++n) ASSERT_TRUE(names.Insert("Txd_" + std::to_string(n)));
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kNames));
    for (int n = 0; n < kNames; ++n) {
        ASSERT_TRUE(names.Contains("TXD_" + std::to_string(n))) << n;
        ASSERT_FALSE(names.Insert("txd_" + std::to_string(n))) << n;
    }
    EXPECT_FALSE(names.Contains("txd_" + std::to_string(kNames)));
}

TEST(NameSet, NamesPreparedBeforeTheTableGrowsAreInsertedWhereTheyBelong) {
    // A reader prepares each name a step before inserting it; here all are prepared first, so
    // the table grows many times between a name's preparing and its insertion.
    NameSet names;
    std::vector<std::string> texts;
    for (int n = 0; n < 3000; ++n) texts.push_back("Txd_" + std::to_string(n % 2000));  // the last 1000 again
    std::vector<NameSet::Prepared> prepared;
    for (const std::string& text : texts) prepared.push_back(names.Prepare(text));
    for (std::size_t i = 0; i < prepared.size(); ++i) EXPECT_EQ(names.Insert(prepared[i]), i < 2000) << texts[i];
    EXPECT_EQ(names.size(), 2000u);
    for (int n = 0; n < 2100; ++n) EXPECT_EQ(names.Contains("TXD_" + std::to_string(n)), n < 2000) << n;
}

TEST(NameSet, ClearedHoldsNoNameAndTakesThemAgain) {
    // A set kept for the next folder: grown past its first table, emptied, filled again.
    NameSet names;
    for (int n = 0; n < 500; ++n) names.Insert("Txd_" + std::to_string(n));
    names.Clear();
    EXPECT_EQ(names.size(), 0u);
    for (int n = 0; n < 500; ++n) ASSERT_FALSE(names.Contains("txd_" + std::to_string(n))) << n;
    for (int n = 250; n < 750; ++n) ASSERT_TRUE(names.Insert("TXD_" + std::to_string(n))) << n;
    for (int n = 0; n < 1000; ++n) EXPECT_EQ(names.Contains("txd_" + std::to_string(n)), n >= 250 && n < 750) << n;
    EXPECT_EQ(names.size(), 500u);
}

TEST(NameSet, TellsNamesInFromNamesOutAtObjectDatSize) {
    // A set of a few hundred names answers most look-ups of names not in it from its filter;
    // those the filter lets through (names alike in their last word) are told by the table.
    NameSet names;
    for (int n = 0; n < 1200; n += 2) names.Insert("Dyn_Model_" + std::to_string(n));
    for (int n = 0; n < 1200; ++n) {
        const std::string name = "DYN_MODEL_" + std::to_string(n);
        EXPECT_EQ(names.Contains(name), n % 2 == 0) << name;
        EXPECT_FALSE(names.Contains(name + "x")) << name;
        EXPECT_FALSE(names.Contains("X" + name.substr(1))) << name;  // the same last word and length
    }
}

}  // namespace
}  // namespace quindle

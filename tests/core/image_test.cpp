/*
 * Checks how an executable held in memory is addressed, read, written, searched and loaded. An
 * address is first moved by the shift of the detected variant, then turned into a buffer offset by
 * the window it falls in, and the typed reads and writes go through that same translation.
 * Expected results come from a second source: the builder's own table, numbers worked by hand, or
 * a plain byte-by-byte search. An offset outside the buffer throws InvalidOffsetAbort, while a
 * file that cannot be loaded gives false and, if asked for, a reason.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <random>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "pe/image.h"
#include "pe/section_table.h"
#include "support/image_builder.h"
#include "support/layouts.h"
#include "support/reference_search.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

using test::ImageBuilder;

// Takes ints so that character literals and hex values can share one list; each keeps only its low
// 8 bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// The section table is read before the image is handed out, because the address tests rely on the
// windows being set.
ExecutableImage OpenedImage(Variant variant, std::int32_t fileSize = 0) {
    ExecutableImage image(test::BuildStockImage(variant, fileSize));
    ReadSectionTable(image);
    return image;
}

// Every reference address around each step of the net-shift table lands where the
// builder, which plants by that table, put it.
using ToImageOffsetInLayouts = test::InLayouts;

TEST_P(ToImageOffsetInLayouts, AgreesWithTheNetShiftTableInEveryVariant) {
    const Variant variant = GetParam().variant;
    // Every variant is tried at all nine steps, including those where its own shift does not
    // change, so a step applied to the wrong variant shows up too.
    const std::array<std::int32_t, 9> steps{0x489D49, 0x4A7FF1, 0x4A8000, 0x537FF1, 0x538000,
                                            0x602FE1, 0x602FF1, 0x629021, 0x6290C1};
    const ImageBuilder builder({.variant = variant, .plantStock = false});
    const ExecutableImage image = OpenedImage(variant);
    for (std::int32_t step : steps) {
        for (std::int32_t address : {step - 2, step - 1, step, step + 1}) {
            EXPECT_EQ(image.ToImageOffset(address), builder.OffsetOf(address)) << std::hex << address;
        }
    }
    // The stride is 1009, an odd number, so the roughly 2,600 samples fall on changing alignments.
    // ASSERT stops at the first mismatch, since one wrong shift would fail for every later address
    // up to the next step.
    for (std::int32_t address = 0x401000; address < 0x67D000; address += 0x3F1) {
        ASSERT_EQ(image.ToImageOffset(address), builder.OffsetOf(address)) << std::hex << address;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ToImageOffsetInLayouts, ::testing::ValuesIn(test::kVariantLayouts),
                         test::LayoutName());

TEST(ToImageOffset, ShiftEdgesNamedForTheVariants) {
    struct Case {
        Variant variant;
        std::int32_t address;
        std::int32_t shift;
    };
    const Case cases[] = {
        {Variant::Reference, 0x629100, 0},   {Variant::Variant1, 0x489D48, 0},    {Variant::Variant1, 0x489D49, 16},
        {Variant::Variant2, 0x489D49, 16},   {Variant::Variant3, 0x489D49, 16},   {Variant::Variant4, 0x489D49, 16},
        {Variant::Variant1, 0x602FE1, -192}, {Variant::Variant1, 0x6290C0, -192}, {Variant::Variant1, 0x6290C1, -80},
        {Variant::Variant2, 0x629021, 80},   {Variant::Variant3, 0x537FF1, 0},    {Variant::Variant4, 0x629031, 64},
    };
    for (const Case& c : cases) {
        const ExecutableImage image = OpenedImage(c.variant);
        EXPECT_EQ(image.DetectVariant(), c.variant);
        // The window is picked by the address after its shift: 0x489D49 in Variant1 becomes
        // 0x489D59, which is below 0x680000, so the first window's Delta is subtracted.
        const std::int32_t delta =
            c.address + c.shift < 0x680000 ? image.FirstWindow().Delta : image.SecondWindow().Delta;
        EXPECT_EQ(image.ToImageOffset(c.address), c.address + c.shift - delta)
            << VariantName(c.variant) << " " << std::hex << c.address;
    }
}

TEST(ToImageOffset, WindowsAndBufferOffsets) {
    // The size matters: 0x500000 is large enough for 0x400000 to be a valid buffer offset, yet
    // smaller than 0x6A1000, so the window's End has nowhere to land and throws.
    std::vector<std::uint8_t> bytes(0x500000, 0);
    ExecutableImage image(bytes);
    image.SetWindows({0x401000, 0x6A1000, 0x400000}, {});
    // 0x410789 lies in the window, so its Delta is taken off: 0x410789 - 0x400000 = 0x10789. The
    // zeroed buffer adds no variant shift.
    EXPECT_EQ(image.ToImageOffset(0x410789), 0x10789);
    EXPECT_EQ(image.ToImageOffset(0x400000), 0x400000);  // below every window: a buffer offset
    EXPECT_EQ(image.ToImageOffset(0x123), 0x123);
    EXPECT_THROW(image.ToImageOffset(0x6A1000), InvalidOffsetAbort);  // End is exclusive, and past the size
    EXPECT_THROW(image.ToImageOffset(-1), InvalidOffsetAbort);
}

TEST(ToImageOffset, FatalMessageShowsTheShiftedAddress) {
    const ExecutableImage image = OpenedImage(Variant::Variant1);
    try {
        image.ReadInt(0x7FFFFF00);  // above every window and past the image
        // Without this, a read that did not throw would skip the checks in the handler and let the
        // test pass.
        FAIL();
    } catch (const InvalidOffsetAbort& abort) {
        // Variant 1 moves an address this high by 16 + 16 - 64 - 160 + 112 = -80.
        EXPECT_EQ(abort.Address(), 0x7FFFFEB0);
        EXPECT_STREQ(abort.what(), "ERROR: 0x7FFFFEB0 is NOT a valid offset! Quitting...");
    }
}

TEST(ReportInvalidOffset, FormatsSixOrMoreUpperCaseDigits) {
    EXPECT_EQ(ReportInvalidOffset(0x4C0284), "ERROR: 0x4C0284 is NOT a valid offset! Quitting...");
    EXPECT_EQ(ReportInvalidOffset(0x1234), "ERROR: 0x001234 is NOT a valid offset! Quitting...");
    EXPECT_EQ(ReportInvalidOffset(0x1ABCDEF), "ERROR: 0x1ABCDEF is NOT a valid offset! Quitting...");
    // A negative offset is shown as its unsigned 32-bit pattern.
    EXPECT_EQ(ReportInvalidOffset(-2), "ERROR: 0xFFFFFFFE is NOT a valid offset! Quitting...");
}

TEST(TypedAccess, LittleEndianValuesRoundTrip) {
    ExecutableImage image(std::vector<std::uint8_t>(16, 0));
    // With no windows set, 4 is a plain buffer offset. 1.0f has the bit pattern 0x3F800000, stored
    // lowest byte first.
    image.WriteFloat(4, 1.0f);
    EXPECT_EQ(std::vector<std::uint8_t>(image.ImageData().begin() + 4, image.ImageData().begin() + 8),
              Bytes({0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(image.ReadFloat(4), 1.0f);
    image.WriteInt(8, -2);
    EXPECT_EQ(std::vector<std::uint8_t>(image.ImageData().begin() + 8, image.ImageData().begin() + 12),
              Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(image.ReadInt(8), -2);
    EXPECT_EQ(image.ReadByte(8), 0xFE);
    image.WriteByte(15, 0x7A);
    EXPECT_EQ(image.ReadByte(15), 0x7A);
}

// Spans that start inside the buffer but run past its end take the fatal path and
// leave the buffer alone.
TEST(TypedAccess, EverySpanIsCheckedWhole) {
    ExecutableImage image(std::vector<std::uint8_t>(16, 0xAA));
    const auto before = image.ImageData();
    EXPECT_THROW(image.ReadInt(13), InvalidOffsetAbort);
    EXPECT_THROW(image.ReadFloat(15), InvalidOffsetAbort);
    EXPECT_THROW(image.WriteInt(14, 0), InvalidOffsetAbort);
    // Seven bytes from 10 would fill 10 to 16, one past the last index, 15. The whole span must be
    // checked before the first byte is stored, or the comparison below would find six changed
    // bytes.
    EXPECT_THROW(image.WriteBytes(10, Bytes({1, 2, 3, 4, 5, 6, 7})), InvalidOffsetAbort);
    EXPECT_THROW(image.ReadByte(16), InvalidOffsetAbort);
    EXPECT_EQ(image.ImageData(), before);
    EXPECT_EQ(image.ReadInt(12), static_cast<std::int32_t>(0xAAAAAAAA));
}

// A window whose raw data runs past the end of a truncated file must not lead outside it.
TEST(TypedAccess, WindowPastTheEndOfATruncatedFile) {
    auto bytes = test::BuildStockImage();
    ExecutableImage full(bytes);
    ReadSectionTable(full);
    bytes.resize(0x200000);
    ExecutableImage truncated(bytes);
    // The windows are taken from the full image so that they still describe raw data the shortened
    // buffer no longer holds.
    truncated.SetWindows(full.FirstWindow(), full.SecondWindow());
    EXPECT_NO_THROW(truncated.ReadInt(0x401000));
    EXPECT_THROW(truncated.ReadInt(0x650000), InvalidOffsetAbort);
    EXPECT_THROW(truncated.ReadInt(0x690000), InvalidOffsetAbort);
}

TEST(Search, MatchingRuleExamples) {
    struct Case {
        std::vector<std::uint8_t> image;
        std::vector<std::uint8_t> pattern;
        std::vector<std::int32_t> all;
    };
    // When a partial match fails, the search goes on after the byte that failed and does not try
    // that byte as a new start. In 41 41 42 41 42 with pattern 41 42, the second 41 breaks the
    // match begun at 0 and is used up, so the occurrence at 1 is passed over and only 3 is found.
    // A standard substring search would report 1 as well. Hits do not overlap, and an empty
    // pattern finds nothing.
    const Case cases[] = {
        {Bytes({0x41, 0x41, 0x42, 0x41, 0x42}), Bytes({0x41, 0x42}), {3}},
        {Bytes({0x41, 0x41, 0x41, 0x41}), Bytes({0x41, 0x41}), {0, 2}},
        {Bytes({0x41, 0x41, 0x41, 0x42}), Bytes({0x41, 0x41, 0x42}), {}},
        {Bytes({0x00, 0x00, 0x00, 0x80, 0x3F}), Bytes({0x00, 0x00, 0x80, 0x3F}), {}},
        {Bytes({0x41, 0x42}), {}, {}},
        {Bytes({0x41}), Bytes({0x41, 0x42}), {}},
        {Bytes({0x41, 0x42}), Bytes({0x41, 0x42, 0x43}), {}},
        {Bytes({0x07, 0x41, 0x42, 0x41}), Bytes({0x41, 0x42}), {1}},
        {Bytes({0x09, 0x09, 0x09}), Bytes({0x09}), {0, 1, 2}},
    };
    for (const Case& c : cases) {
        const ExecutableImage image(c.image);
        EXPECT_EQ(image.FindAllBytes(c.pattern), c.all);
        EXPECT_EQ(image.FindBytes(c.pattern), c.all.empty() ? -1 : c.all.front());
    }
}

TEST(Search, FindIntPairLaysOutTwoLittleEndianIntegers) {
    std::vector<std::uint8_t> bytes(64, 0xEE);
    const auto name = Bytes({'.', 't', 'e', 'x', 't', 0, 0, 0});
    std::copy(name.begin(), name.end(), bytes.begin() + 21);
    const ExecutableImage image(bytes);
    // 0x7865742E is stored as 2E 74 65 78, the text ".tex", and 0x74 as "t" and three zeros, so
    // the pair spells the padded name. Offset 21 shows that no alignment is needed.
    EXPECT_EQ(image.FindIntPair(0x7865742E, 0x74), 21);
    EXPECT_EQ(image.FindIntPair(0x7865742E, 0x75), -1);
}

// The memchr-driven search agrees with the rule walked byte by byte, on inputs made
// of few distinct bytes so partial matches and skipped occurrences are common.
TEST(Search, AgreesWithTheByteByByteRuleOnRandomInputs) {
    // The fixed seed repeats the same inputs on each run, so a round number in a failure is enough
    // to find the case again.
    std::mt19937 random(12345);
    for (int round = 0; round < 4000; ++round) {
        const int alphabet = 2 + static_cast<int>(random() % 3);
        // Images of 0 to 199 bytes against patterns of 1 to 6 include the empty image and images
        // shorter than the pattern.
        std::vector<std::uint8_t> image(random() % 200);
        for (auto& b : image) b = static_cast<std::uint8_t>(0x40 + random() % alphabet);
        std::vector<std::uint8_t> pattern(1 + random() % 6);
        for (auto& b : pattern) b = static_cast<std::uint8_t>(0x40 + random() % alphabet);
        const auto expected = test::FindAllBytesByteByByte(image, pattern);
        const ExecutableImage subject(image);
        ASSERT_EQ(subject.FindAllBytes(pattern), expected) << "round " << round;
        ASSERT_EQ(subject.FindBytes(pattern), expected.empty() ? -1 : expected.front());
    }
}

// Long runs of a pattern's first byte (the zeros of padding) are crossed in one step; the hits
// must stay those of the rule, whatever the run's length and the pattern's own leading run.
TEST(Search, AgreesWithTheByteByByteRuleAcrossLongRuns) {
    std::mt19937 random(54321);
    for (int round = 0; round < 3000; ++round) {
        // Every tenth image has runs of thousands of bytes, which are compared a kilobyte at a time.
        const bool longRuns = round % 10 == 0;
        std::vector<std::uint8_t> image;
        while (image.size() < (longRuns ? 8000u : 300u)) {
            const auto byte = static_cast<std::uint8_t>(random() % 3);
            image.insert(image.end(), random() % 4 == 0 ? 1 + random() % (longRuns ? 3000 : 80) : 1, byte);
        }
        // The length of a run decides the hit. For pattern 00 00 01, a fresh run of two zeros
        // before the 01 matches; with three, the third zero breaks the match and is used up, so
        // nothing is found; with five, the match starts at the fourth. A jump across a run must
        // therefore keep its place in this cycle of three.
        std::vector<std::uint8_t> pattern(1 + random() % 3, 0);  // a leading run of zeros
        for (std::size_t more = random() % 4; more > 0; --more)
            pattern.push_back(static_cast<std::uint8_t>(random() % 3));
        const auto expected = test::FindAllBytesByteByByte(image, pattern);
        const ExecutableImage subject(image);
        ASSERT_EQ(subject.FindAllBytes(pattern), expected) << "round " << round;
        ASSERT_EQ(subject.FindBytes(pattern), expected.empty() ? -1 : expected.front());
    }
}

TEST(LoadImage, ReadsTheWholeFileAndRefusesWhatItCannotOpen) {
    test::TempDir dir;
    const auto bytes = Bytes({1, 2, 3, 4, 5});
    test::WriteFileBytes(dir / "game.exe", bytes);
    ExecutableImage image;
    ASSERT_TRUE(image.LoadImage(dir / "game.exe"));
    EXPECT_EQ(image.ImageData(), bytes);
    EXPECT_EQ(image.GetImageSize(), 5);

    test::WriteFileBytes(dir / "empty.exe", {});
    // An empty file is a success, and loading into an image already in use replaces its old
    // contents.
    EXPECT_TRUE(image.LoadImage(dir / "empty.exe"));
    EXPECT_EQ(image.GetImageSize(), 0);

    std::string why;
    ExecutableImage other;
    EXPECT_FALSE(other.LoadImage(dir / "missing.exe", FileAccess::ReadWrite, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(other.LoadImage(dir.path()));
}

TEST(LoadImage, ReadOnlyFileFailsForWritingButLoadsForReading) {
#ifndef _WIN32  // on Windows the read-only attribute binds everyone
    if (geteuid() == 0) GTEST_SKIP() << "root may write read-only files";
#endif
    test::TempDir dir;
    test::WriteFileBytes(dir / "game.exe", Bytes({9, 9}));
    std::filesystem::permissions(dir / "game.exe", std::filesystem::perms::owner_read);
    ExecutableImage image;
    // The access asked for is tested at load time, and a refused load leaves the object fit for
    // another try.
    EXPECT_FALSE(image.LoadImage(dir / "game.exe", FileAccess::ReadWrite));
    EXPECT_TRUE(image.LoadImage(dir / "game.exe", FileAccess::ReadOnly));
}

TEST(LoadImage, RefusesFilesOfTwoGibibytesOrMore) {
    test::TempDir dir;
    const auto path = dir / "huge.exe";
    test::WriteFileBytes(path, {});
    // 2^31 bytes is the first size that a signed 32-bit size or offset cannot express.
    std::filesystem::resize_file(path, std::uintmax_t{1} << 31);  // sparse: no disk space used
    ExecutableImage image;
    std::string why;
    EXPECT_FALSE(image.LoadImage(path, FileAccess::ReadOnly, &why));
    EXPECT_NE(why.find("2 GiB"), std::string::npos);
}

}  // namespace
}  // namespace quindle

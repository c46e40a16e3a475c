/*
 * Checks an action that points operands scattered through the code at two float constants, which
 * it also stores in the image. Every listed site must hold its old target before anything is
 * written, so a failed run leaves the image untouched and throws the address of the site that did
 * not match. One further site is optional and is skipped when it holds something else.
 */
#include <gtest/gtest.h>

#include <set>

#include "patches/sites/test_action_sites.h"
#include "patches/test_action.h"
#include "support/expected_limits.h"
#include "support/layouts.h"

namespace quindle {
namespace {

using test::DifferingOffsets;
using test::OpenStockImage;

// The offsets of the 4 bytes at each game address.
std::set<std::int32_t> BytesOf(const ExecutableImage& image, std::initializer_list<std::int32_t> addresses) {
    // Image offsets rather than game addresses, so that the set can be compared with what
    // DifferingOffsets returns.
    std::set<std::int32_t> offsets;
    for (const std::int32_t a : addresses) {
        for (std::int32_t i = 0; i < 4; ++i) offsets.insert(image.ToImageOffset(a) + i);
    }
    return offsets;
}

// The operands expected to end up pointing at 0x69CC28; those in the next list point at 0x69CC24.
const std::initializer_list<std::int32_t> kToConstantB = {0x5C02F7, 0x5C0410, 0x5C1C12, 0x5C1D05};
const std::initializer_list<std::int32_t> kToConstantA = {0x5C0339, 0x5C0455, 0x5C1D3D, 0x5C1C47, 0x5BBF7E, 0x5BBB3E,
                                                          0x5BC683, 0x5BCBF4, 0x5BCEDF, 0x5BCF36, 0x5BDE00, 0x5BDF1C,
                                                          0x5BE056, 0x5BE182, 0x5C2CC3, 0x5C2BE2, 0x5C2A28, 0x5C2A92};

using RunTestActionInLayouts = test::InLayouts;

TEST_P(RunTestActionInLayouts, RedirectsEverySiteOfAStockImage) {
    const Variant variant = GetParam().variant;
    auto [builder, image] = OpenStockImage(variant);
    const auto before = image.ImageData();
    RunTestAction(image);

    for (const std::int32_t site : kToConstantB) EXPECT_EQ(image.ReadInt(site), 0x69CC28) << std::hex << site;
    for (const std::int32_t site : kToConstantA) EXPECT_EQ(image.ReadInt(site), 0x69CC24) << std::hex << site;
    // The optional site is in neither list; a stock image holds the old target there, so it is
    // redirected too.
    EXPECT_EQ(image.ReadInt(0x5BF7C2), 0x69CC24);
    // Compared as raw bits: 0x45400000 has exponent 138 - 127 = 11 and mantissa 1.5, giving 1.5 ×
    // 2048 = 3072.
    EXPECT_EQ(image.ReadInt(0x69CC24), 0x45400000);  // 3072.0
    EXPECT_EQ(image.ReadInt(0x69CC28), 0x44800000);  // 1024.0

    std::set<std::int32_t> allowed = BytesOf(image, kToConstantA);
    allowed.merge(BytesOf(image, kToConstantB));
    allowed.merge(BytesOf(image, {0x5BF7C2, 0x69CC24, 0x69CC28}));
    // Only containment is tested, since a byte that is the same in the old and new value does not
    // show up as a difference.
    for (const std::int32_t offset : DifferingOffsets(before, image.ImageData())) {
        EXPECT_TRUE(allowed.contains(offset)) << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, RunTestActionInLayouts, ::testing::ValuesIn(test::kVariantLayouts),
                         test::LayoutName());

// The optional site is rewritten only when it holds the old target.
TEST(RunTestAction, TheOptionalSiteIsLeftWhenItHoldsSomethingElse) {
    auto [builder, image] = OpenStockImage();
    image.WriteInt(kTestActionOptionalSite, 0x12345678);
    RunTestAction(image);
    EXPECT_EQ(image.ReadInt(kTestActionOptionalSite), 0x12345678);
    // The constant is still stored, so the skipped site did not end the action.
    EXPECT_EQ(image.ReadInt(kTestActionConstantA), 0x45400000);
}

// A second run finds the first site already rewritten: the fatal path naming that site, and
// the image stays as the first run left it.
TEST(RunTestAction, SecondRunIsFatalAndChangesNothing) {
    auto [builder, image] = OpenStockImage(Variant::Variant1);
    RunTestAction(image);
    const auto once = image.ImageData();
    // Caught by hand because the address and the text are both checked. FAIL leaves the test at
    // once if nothing is thrown.
    try {
        RunTestAction(image);
        FAIL() << "a second run must not succeed";
    } catch (const InvalidOffsetAbort& abort) {
        EXPECT_EQ(abort.Address(), 0x5C02F7);
        EXPECT_STREQ(abort.what(), "ERROR: 0x5C02F7 is NOT a valid offset! Quitting...");
    }
    EXPECT_EQ(image.ImageData(), once);
}

// A damaged site late in the lists stops the action there, before anything is stored.
TEST(RunTestAction, ADamagedSiteIsNamedAndNothingIsWritten) {
    auto [builder, image] = OpenStockImage();
    // This site stands near the end of its list. An action that wrote while it checked would
    // already have changed earlier sites, and the final comparison would show it.
    image.WriteInt(0x5C2BE2, 0x69CC50);
    const auto before = image.ImageData();
    try {
        RunTestAction(image);
        FAIL() << "a damaged site must stop the action";
    } catch (const InvalidOffsetAbort& abort) {
        EXPECT_EQ(abort.Address(), 0x5C2BE2);
    }
    EXPECT_EQ(image.ImageData(), before);
}

}  // namespace
}  // namespace quindle

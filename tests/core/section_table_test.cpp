/*
 * Checks how the section table of an executable is read, adjusted and grown, using the full built
 * image or a small file made by ImageWithSections. ReadSectionTable records up to two address
 * windows, sets the last section's size to reach the end of the image, and then adds one page to
 * that section and to SizeOfImage. It therefore changes the bytes it reads, and GrowImage
 * continues from the state it leaves. The tests read the results back from the header fields and
 * compare whole buffers where nothing may change.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pe/section_table.h"
#include "support/image_builder.h"

namespace quindle {
namespace {

// A minimal file holding only what the section walk reads: SizeOfImage at 0x8D0 and a
// section table starting with ".text".
struct Header {
    const char* name;
    std::int32_t virtualSize;
    std::int32_t virtualAddress;
    std::int32_t rawSize;
    std::int32_t rawPointer;
    std::int32_t characteristics;
};

// File offset of the first header. Each header takes 40 bytes, so header n starts at kTable + 40 *
// n.
constexpr std::int32_t kTable = 0x978;

ExecutableImage ImageWithSections(std::int32_t sizeOfImage, const std::vector<Header>& headers,
                                  std::int32_t fileSize = 0x1000) {
    ExecutableImage image(std::vector<std::uint8_t>(static_cast<std::size_t>(fileSize), 0));
    // The section walk takes the end of the last section from this value, so it has to be
    // consistent with the addresses in the headers.
    image.WriteIntAtOffset(kSizeOfImageOffset, sizeOfImage);
    std::int32_t at = kTable;
    for (const Header& h : headers) {
        std::vector<std::uint8_t> name(8, 0);
        // Names are padded with zeros to the eight bytes of the field. A name may fill all eight,
        // without a terminator, but must not be longer.
        for (std::size_t i = 0; h.name[i]; ++i) name[i] = static_cast<std::uint8_t>(h.name[i]);
        image.WriteBytes(at, name);
        image.WriteIntAtOffset(at + 8, h.virtualSize);
        image.WriteIntAtOffset(at + 12, h.virtualAddress);
        image.WriteIntAtOffset(at + 16, h.rawSize);
        image.WriteIntAtOffset(at + 20, h.rawPointer);
        image.WriteIntAtOffset(at + 36, h.characteristics);
        // No section count is written anywhere; the bytes behind the last header simply stay zero.
        at += 40;
    }
    return image;
}

// The field argument is a byte offset within the header: 8 is the virtual size and 36 the
// characteristics.
std::int32_t Field(const ExecutableImage& image, int header, int field) {
    return image.ReadIntAtOffset(kTable + 40 * header + field);
}

TEST(ReadSectionTable, BuiltImageWindowsNormalisationAndOnePage) {
    ExecutableImage image(test::BuildStockImage());
    EXPECT_TRUE(ReadSectionTable(image));
    // .text and .data qualify; the small .rdata between them does not.
    EXPECT_EQ(image.FirstWindow(), (SectionWindow{0x401000, 0x67E000, 0x400400}));
    EXPECT_EQ(image.SecondWindow(), (SectionWindow{0x680000, 0x6E0000, 0x402200}));
    EXPECT_EQ(Field(image, 3, 8), 0x2000);  // 0x2E4 normalised to 0x1000, plus a page
    EXPECT_EQ(image.ReadIntAtOffset(kSizeOfImageOffset), test::kBuiltSizeOfImage + 0x1000);
    EXPECT_EQ(image.ImageEnd(), kImageBase + test::kBuiltSizeOfImage + 0x1000);
    EXPECT_EQ(Field(image, 3, 36), kLastSectionCharacteristics);
    EXPECT_EQ(Field(image, 2, 36), static_cast<std::int32_t>(0xC0000040u));  // only the last one changes
}

TEST(ReadSectionTable, WindowThresholdAndOnlyTheFirstTwo) {
    ExecutableImage image = ImageWithSections(
        0x400000, {
                      {".text", 0x50000, 0x1000, 0x50000, 0x400, 0x60000020},           // exactly 0x50000: no window
                      {".a", 0x60000, 0x60000, 0x50001, 0x50400, 0x40000040},           // first window
                      {".b", 0x60000, 0x100000, 0x60000, 0xA0400, 0x40000040},          // second window
                      {".c", 0x60000, 0x200000, 0x60000, 0x100400, 0x40000040},         // qualifies, ignored
                      {".last", 0x1000000, 0x300000, 0x1000000, 0x160400, 0x40000040},  // last: never a window
                  });
    ReadSectionTable(image);
    // The start is the image base plus the virtual address, 0x400000 + 0x60000. The end uses the
    // raw size, 0x50001, and not the virtual size of 0x60000, since only bytes present in the file
    // can be reached through a window.
    EXPECT_EQ(image.FirstWindow(), (SectionWindow{0x460000, 0x460000 + 0x50001, 0x460000 - 0x50400}));
    EXPECT_EQ(image.SecondWindow(), (SectionWindow{0x500000, 0x560000, 0x500000 - 0xA0400}));
    // The stated size of 0x1000000 is discarded. The section is made to end at SizeOfImage,
    // 0x400000 - 0x300000 = 0x100000, and the page is added to that.
    EXPECT_EQ(Field(image, 4, 8), 0x400000 - 0x300000 + 0x1000);
}

TEST(ReadSectionTable, NormalisesTheLastSectionBeforeAddingThePage) {
    ExecutableImage image =
        ImageWithSections(0x1F000, {
                                       {".text", 0x1000, 0x1000, 0x200, 0x400, 0x60000020},
                                       {".rsrc", 0x2E4, 0x1E000, 0x200, 0x600, static_cast<std::int32_t>(0xE0000040u)},
                                   });
    ReadSectionTable(image);
    // 0x1F000 - 0x1E000 = 0x1000 replaces 0x2E4, and one page more gives 0x2000. Adding the page
    // to 0x2E4 instead would leave the section ending short of the new SizeOfImage, 0x20000.
    EXPECT_EQ(Field(image, 1, 8), 0x2000);
    EXPECT_EQ(image.ReadIntAtOffset(kSizeOfImageOffset), 0x20000);
    EXPECT_EQ(image.ImageEnd(), 0x420000);
    // Neither section is large enough for a window, so the window keeps its default value.
    EXPECT_EQ(image.FirstWindow(), SectionWindow{});
}

// Opening and saving at once grows the game's memory by a page each time.
TEST(ReadSectionTable, EveryOpenAddsOnePage) {
    ExecutableImage first(test::BuildStockImage());
    ReadSectionTable(first);
    ExecutableImage second(first.ImageData());
    ReadSectionTable(second);
    EXPECT_EQ(second.ReadIntAtOffset(kSizeOfImageOffset), test::kBuiltSizeOfImage + 0x2000);
    // The second open finds 0x2000, which already reaches the end of the image, so normalising
    // changes nothing and only the page is added.
    EXPECT_EQ(Field(second, 3, 8), 0x3000);
}

TEST(GrowImage, PageMultiplesOnly) {
    ExecutableImage image(test::BuildStockImage());
    ReadSectionTable(image);
    const std::int32_t size = image.ReadIntAtOffset(kSizeOfImageOffset);
    const std::int32_t end = image.ImageEnd();
    const std::int32_t virtualSize = Field(image, 3, 8);

    // A negative multiple shrinks the image. This one takes back the page added by opening, and
    // the header fields and ImageEnd() have to move together.
    EXPECT_TRUE(GrowImage(image, -4096));
    EXPECT_EQ(image.ReadIntAtOffset(kSizeOfImageOffset), size - 4096);
    EXPECT_EQ(Field(image, 3, 8), virtualSize - 4096);
    EXPECT_EQ(image.ImageEnd(), end - 4096);

    // One snapshot serves both calls: zero is accepted as a multiple with nothing to do, and 100
    // is rejected before anything is written.
    const auto before = image.ImageData();
    EXPECT_TRUE(GrowImage(image, 0));
    EXPECT_FALSE(GrowImage(image, 100));
    EXPECT_EQ(image.ImageData(), before);
    EXPECT_EQ(image.ImageEnd(), end - 4096);
}

TEST(SectionWalk, RefusesFilesWithoutAUsableTable) {
    // No ".text" at all.
    ExecutableImage noText(std::vector<std::uint8_t>(0x1000, 0));
    EXPECT_THROW(ReadSectionTable(noText), Refusal);
    // Too short for SizeOfImage.
    ExecutableImage tiny(std::vector<std::uint8_t>(0x100, 0));
    EXPECT_THROW(CheckSectionTable(tiny), Refusal);
    // ".text" so close to the end that the next header is not in the file.
    auto bytes = test::BuildStockImage();
    // Keeps the 40 bytes of the first header and ten bytes of the next one, so the walk finds
    // ".text" but cannot read a complete second header.
    bytes.resize(kTable + 50);  // inside the .text header
    ExecutableImage cut(bytes);
    EXPECT_THROW(CheckSectionTable(cut), Refusal);
    // ReadSectionTable writes to the image when it succeeds, so the refusal has to come before its
    // first write. The comparison below would show a half-finished update.
    const auto before = cut.ImageData();
    EXPECT_THROW(ReadSectionTable(cut), Refusal);
    EXPECT_EQ(cut.ImageData(), before);
}

}  // namespace
}  // namespace quindle

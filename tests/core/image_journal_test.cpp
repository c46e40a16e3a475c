// Transactions on the image: what a failed patch puts back, what a nested one hands on, and the
// change count the command line reports from the journal.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "pe/image_journal.h"

namespace quindle {
namespace {

ExecutableImage Counting(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    ExecutableImage image(std::move(bytes));
    image.SetWindows({0x1000, 0x2000, 0x800}, {0x3000, 0x4000, 0x2000});
    image.SetImageEnd(0x5000);
    return image;
}

void ExpectSame(const ExecutableImage& image, const ExecutableImage& expected) {
    EXPECT_EQ(image.ImageData(), expected.ImageData());
    EXPECT_EQ(image.FirstWindow(), expected.FirstWindow());
    EXPECT_EQ(image.SecondWindow(), expected.SecondWindow());
    EXPECT_EQ(image.ImageEnd(), expected.ImageEnd());
}

// `patch`, run as a transaction, throws `Failure`, and the image is as it was before.
template <typename Failure, typename Patch>
void ExpectUndone(ExecutableImage& image, Patch patch) {
    const ExecutableImage before = image;
    EXPECT_THROW(ApplyAsTransaction(image, patch), Failure);
    ExpectSame(image, before);
}

// Overlapping writes, a header field, the layout: a patch that throws after all of them leaves
// the image as it was, however often a byte was written.
TEST(ApplyAsTransaction, AFailedPatchPutsEveryByteAndTheLayoutBack) {
    ExecutableImage image = Counting(64);
    ExpectUndone<InvalidOffsetAbort>(image, [](ExecutableImage& patched) {
        patched.WriteInt(8, 0x11111111);
        patched.WriteInt(10, 0x22222222);
        patched.WriteByte(9, 0x33);
        patched.WriteIntAtOffset(60, -1);
        patched.SetWindows({}, {});
        patched.SetImageEnd(0x9000);
        patched.WriteInt(62, 0);  // past the end: InvalidOffsetAbort
    });
}

TEST(ApplyAsTransaction, NestedTransactionsKeepOrUndoTheirOwnWrites) {
    ExecutableImage image = Counting(32);
    const ExecutableImage before = image;
    // The inner one completes, the outer one fails: both are undone.
    ExpectUndone<std::runtime_error>(image, [](ExecutableImage& outer) {
        outer.WriteByte(1, 0xAA);
        ApplyAsTransaction(outer, [](ExecutableImage& inner) {
            inner.WriteByte(2, 0xBB);
            inner.SetImageEnd(1);
        });
        throw std::runtime_error("later step");
    });

    // The inner one fails and is caught: only its writes are undone.
    ApplyAsTransaction(image, [](ExecutableImage& outer) {
        outer.WriteByte(1, 0xAA);
        try {
            ApplyAsTransaction(outer, [](ExecutableImage& inner) {
                inner.WriteByte(2, 0xBB);
                throw std::runtime_error("inner step");
            });
        } catch (const std::runtime_error&) {
        }
        outer.WriteByte(3, 0xCC);
    });
    std::vector<std::uint8_t> expected = before.ImageData();
    expected[1] = 0xAA;
    expected[3] = 0xCC;
    EXPECT_EQ(image.ImageData(), expected);
}

// A copy of the image taken inside a transaction is not journaled: writing it changes nothing
// the transaction would undo or count.
TEST(ImageJournal, ACopyIsAnImageOfItsOwn) {
    ExecutableImage image = Counting(16);
    ImageJournal journal(image);
    ExecutableImage copy = image;
    copy.WriteByte(5, 0xEE);
    EXPECT_EQ(journal.ChangedBytes(), 0u);
    image.WriteByte(6, 0xEE);
    EXPECT_EQ(journal.ChangedBytes(), 1u);
}

TEST(ImageJournal, CountsTheBytesThatDifferFromBeforeTheFirstWrite) {
    struct Case {
        const char* name;
        void (*writes)(ExecutableImage&);
        std::size_t changed;
    };
    const Case cases[] = {
        {"nothing written", [](ExecutableImage&) {}, 0},
        {"the same value", [](ExecutableImage& i) { i.WriteByte(4, 4); }, 0},
        {"an int over two equal bytes", [](ExecutableImage& i) { i.WriteInt(4, 0x00000504); }, 2},
        {"written and written back",
         [](ExecutableImage& i) {
             i.WriteByte(4, 0x40);
             i.WriteByte(4, 4);
         },
         0},
        {"overlapping writes counted once",
         [](ExecutableImage& i) {
             i.WriteInt(0, -1);
             i.WriteInt(2, -1);
             i.WriteInt(1, -1);
         },
         6},
        {"a header field", [](ExecutableImage& i) { i.WriteIntAtOffset(12, 0x0F0E0D0C); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExecutableImage image = Counting(16);
        ImageJournal journal(image);
        c.writes(image);
        journal.Commit();
        EXPECT_EQ(journal.ChangedBytes(), c.changed);
    }
}

}  // namespace
}  // namespace quindle

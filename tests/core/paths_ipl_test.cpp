/*
 * Checks how the text of a paths file is rescaled when the world extent changes, on text alone and
 * against a built executable image. The Fit helper hands text, extent, image multiplier and
 * decimal separator to FitPathLines and returns the PathsFit that the tests inspect. The new
 * multiplier follows from the extent (4000 gives 0.0625, 8000 gives 0.125), the old one comes from
 * the first-line comment or else from the image, and node coordinates are multiplied by old / new.
 * The FitPathsToImage tests open the image with ReadCurrentValues first and then check which of
 * its bytes changed.
 */
#include "gamedata/paths_ipl.h"
#include "patches/path_multiplier.h"
#include "patches/sites/path_multiplier_sites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "patches/bounds.h"
#include "patches/open_sequence.h"
#include "support/image_builder.h"
#include "support/layouts.h"
#include "text/comma_text.h"
#include "text/text.h"

namespace quindle {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// One sixteenth. The comment on the first line holds the inverse, 1 / 0.0625 = 16, which is why
// "#16" in these tests means the stock multiplier.
constexpr float kStockMultiplier = 0.0625f;
// Twelve fields make a node line. Those at index 3, 4 and 5 (36, -1312 and 60) are the
// coordinates; the others are carried over as text.
const std::string kGameNode = "1, -1, 0, 36, -1312, 60, 0, 1, 1, 0, 0, 1";

// The defaults describe the stock world. With "#16" or no comment the ratio is then 0.0625 /
// 0.0625 = 1, so a test that passes text alone sees numbers change their form but not their value.
PathsFit Fit(const std::string& file, float extent = 4000, float imageMultiplier = kStockMultiplier,
             char separator = '.') {
    return FitPathLines(Bytes(file), imageMultiplier, extent, separator);
}

// ---------------------------------------------------------------- the worked examples

TEST(FitPathLines, WorkedExamples) {
    struct Case {
        float extent;
        double multiplier;
        const char* expected;
    };
    // At 8000 the ratio is 0.0625 / 0.125 = 0.5, so 36 becomes 18, -1312 becomes -656 and 60
    // becomes 30, while the comment becomes 1 / 0.125 = 8. Coordinates are written with seven
    // significant digits, so the number of decimals varies (36.00000 but -1312.000); the comment
    // has five decimals.
    const Case cases[] = {
        {4000, 0.0625, "#16.00000\r\n\t1, -1, 0, 36.00000, -1312.000, 60.00000, 0, 1, 1, 0, 0, 1\r\n"},
        {8000, 0.125, "#8.00000\r\n\t1, -1, 0, 18.00000, -656.0000, 30.00000, 0, 1, 1, 0, 0, 1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extent);
        const PathsFit fit = Fit("#16.00000\r\n" + kGameNode + "\r\n", c.extent);
        ASSERT_EQ(fit.outcome, PathsOutcome::Fitted);
        EXPECT_EQ(fit.comment, MultiplierComment::Read);
        EXPECT_TRUE(fit.messages.empty());
        EXPECT_EQ(fit.oldMultiplier, 0.0625);
        EXPECT_EQ(fit.newMultiplier, c.multiplier);
        // The multipliers are compared as doubles above, but the image stores a four-byte float,
        // so the value to write is compared after narrowing.
        EXPECT_EQ(fit.MultiplierToWrite(), static_cast<float>(c.multiplier));
        EXPECT_EQ(Text(fit.bytes), c.expected);
        // Only the node line counts as rescaled, even at ratio 1; the rewritten comment line does
        // not.
        EXPECT_EQ(fit.rescaledLines, 1u);
    }
}

// The image side of the examples: the stock world (extent 4000) and one of 8000 after a boundary
// update, in every variant and in the executable told by its length, whose values lie 8 higher.
using FitPathsToImageInLayouts = test::InLayouts;

TEST_P(FitPathsToImageInLayouts, ReadsTheExtentAndWritesTheMultiplierInEveryVariant) {
    const Variant variant = GetParam().variant;
    const std::int32_t size = GetParam().length;
    const test::ImageBuilder builder({.variant = variant, .fileSize = size});
    ExecutableImage image(builder.Build());
    // Opening comes first: the address lookups and reads below work on an image whose layout has
    // been read.
    ReadCurrentValues(image);
    // A layout length of zero stands for the ordinary executable, which has no shift.
    const std::int32_t shift = size ? kSizeVariantShift : 0;
    EXPECT_EQ(image.ToImageOffset(PathMultiplierAddress(image)), builder.OffsetOf(kPathMultiplier + shift));
    EXPECT_EQ(ReadPathMultiplier(image), kStockMultiplier);
    EXPECT_EQ(WorldExtent(ReadSectorScale(image)), 4000.0f);

    // This text has no comment, so the old multiplier is the 0.0625 held in the image. The extent
    // of 4000 asks for the same value, and the coordinates keep their size.
    PathsFit fit = FitPathsToImage(image, Bytes(kGameNode), '.');
    ASSERT_EQ(fit.outcome, PathsOutcome::Fitted);
    EXPECT_EQ(Text(fit.bytes), "#16.00000\r\n\t1, -1, 0, 36.00000, -1312.000, 60.00000, 0, 1, 1, 0, 0, 1\r\n");

    // The boundary spans become 8000 and 6000. The multiplier expected below, 0.125, is the one
    // that belongs to an extent of 8000.
    WriteBounds(image, 4000, -4000, 3000, -3000, 500);
    // Taken after WriteBounds, so that the comparison below sees only what the second fit writes
    // and not the boundary update.
    const auto before = image.ImageData();
    fit = FitPathsToImage(image, Bytes("#16.00000\r\n" + kGameNode), '.');
    EXPECT_EQ(Text(fit.bytes), "#8.00000\r\n\t1, -1, 0, 18.00000, -656.0000, 30.00000, 0, 1, 1, 0, 0, 1\r\n");
    EXPECT_EQ(ReadPathMultiplier(image), 0.125f);
    // Exactly the four bytes of the multiplier changed.
    const auto& after = image.ImageData();
    const auto at = static_cast<std::size_t>(builder.OffsetOf(kPathMultiplier + shift));
    // The offset comes from the builder and not from the image's own translation, so a multiplier
    // written to a wrong place shows up here as a changed byte outside the four.
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i < at || i >= at + 4) {
            ASSERT_EQ(after[i], before[i]) << "offset " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FitPathsToImageInLayouts, ::testing::ValuesIn(test::kVariantsAndLengths),
                         test::LayoutName());

// ---------------------------------------------------------------- lines and fields

TEST(FitPathLines, NodeLinesAreRescaledAndEverythingElseKept) {
    struct Case {
        const char* what;
        std::string line;
        std::string written;
    };
    // Only a line of exactly twelve fields is a node line; it is rebuilt with a leading tab and ",
    // " between fields. Any other line keeps its text, odd spacing included. A trailing comma
    // opens one more, empty field, which is how the line with "a b" reaches twelve. Only the three
    // coordinates must be numbers, so "x" at index 2 passes, and a zero coordinate keeps its
    // spelling, "-0" as well as "0.0". Rounding can add a digit: 9.99999999 is written as
    // 10.000000.
    const Case cases[] = {
        {"blanks alone separate the fields", "1 -1 0 36 -1312 60 0 1 1 0 0 1",
         "\t1, -1, 0, 36.00000, -1312.000, 60.00000, 0, 1, 1, 0, 0, 1"},
        {"tabs and mixed separators", "\t1 ,-1,\t0 , 36,-1312 ,60 0,1,1,0,0,1  ",
         "\t1, -1, 0, 36.00000, -1312.000, 60.00000, 0, 1, 1, 0, 0, 1"},
        {"zero coordinates keep their text, other fields too", "a, +01, x, 0.0, -0, 0, 7.50, b, c, d, e, f",
         "\ta, +01, x, 0.0, -0, 0, 7.50, b, c, d, e, f"},
        {"exponent form and fractions", "1, -1, 0, 3.6e1, -1.312E+3, 0.5, 0, 1, 1, 0, 0, 1",
         "\t1, -1, 0, 36.00000, -1312.000, 0.5000000, 0, 1, 1, 0, 0, 1"},
        {"seven significant digits", "0,0,0, 1234.56789, -0.000123456789, 9.99999999, 0,0,0,0,0,0",
         "\t0, 0, 0, 1234.568, -0.0001234568, 10.000000, 0, 0, 0, 0, 0, 0"},
        {"empty fields and quoted ones", "1,,0,36,-1312,60,\"a b\",1,1,0,0,",
         "\t1, , 0, 36.00000, -1312.000, 60.00000, "
         "\"a b\", 1, 1, 0, 0, "},
        {"eleven fields", "1, -1, 0, 36, -1312, 60, 0, 1, 1, 0, 0", "1, -1, 0, 36, -1312, 60, 0, 1, 1, 0, 0"},
        {"thirteen fields", "1, -1, 0, 36, -1312, 60, 0, 1, 1, 0, 0, 1, 1",
         "1, -1, 0, 36, -1312, 60, 0, 1, 1, 0, 0, 1, 1"},
        {"a section word", "path", "path"},
        {"the end of a section", "end", "end"},
        {"a comment with text in its coordinates", "# a, b, c, d, e, f, g", "# a, b, c, d, e, f, g"},
        {"two empty fields", ",", ","},
        {"odd spacing of a short line", "  1 ,2\t,3  ", "  1 ,2\t,3  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With "#16" above it and the default extent the ratio is 1, so a difference between the
        // line and the expected text comes from splitting, formatting and joining, not from
        // scaling.
        const PathsFit fit = Fit("#16\r\n" + c.line + "\r\n");
        ASSERT_EQ(fit.outcome, PathsOutcome::Fitted);
        EXPECT_EQ(fit.Lines(), (std::vector<std::string>{"#16.00000", c.written}));
    }
}

TEST(FitPathLines, LineEndsEmptyLinesAndTheEndOfTheText) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> lines;
    };
    // CR LF together is one line end, but CR or LF alone is one too, so LF CR leaves an empty line
    // between the two, which is dropped. A control character such as \x01 counts as blank. The NUL
    // case passes its length, 15, because a string built from the literal alone would stop at the
    // NUL and never hold the text behind it.
    const Case cases[] = {
        {"CR LF, lone CR, lone LF, no end", "#16\r\npath\rend\nlast", {"#16.00000", "path", "end", "last"}},
        {"LF CR is two line ends", "#16\n\rpath", {"#16.00000", "path"}},
        {"empty lines and lines of blanks disappear",
         "#16\r\n\r\n  \r\npath\r\n\t\x01\r\n\r\nend\r\n\r\n",
         {"#16.00000", "path", "end"}},
        {"a NUL ends the text", std::string("#16\r\npath\0end\r\n", 15), {"#16.00000", "path"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PathsFit fit = Fit(c.file);
        ASSERT_EQ(fit.outcome, PathsOutcome::Fitted);
        EXPECT_EQ(fit.Lines(), c.lines);
        // Whatever ended a line in the input, the output ends each with CR LF, including a last
        // line that had no end at all.
        std::string expected;
        for (const auto& line : c.lines) expected += line + "\r\n";
        EXPECT_EQ(Text(fit.bytes), expected);
    }
    // The empty line and the line holding one blank are counted. The line end after "path" closes
    // that line and does not start another one to remove.
    EXPECT_EQ(Fit("#16\r\n\r\n \r\npath\r\n").removedLines, 2u);
}

// ---------------------------------------------------------------- the multiplier comment

TEST(FitPathLines, TheMultiplierComment) {
    struct Case {
        const char* first;
        MultiplierComment comment;
        double oldMultiplier;
    };
    // "#1.6e1" is 16 in exponent form, and blanks around the number are allowed. A negative number
    // is accepted as well, giving 1 / -16 = -0.0625. For "#1e-320" the number itself can be read,
    // but its inverse is beyond the range of a double.
    const Case cases[] = {
        {"#16.00000", MultiplierComment::Read, 0.0625},
        {"#1.6e1", MultiplierComment::Read, 0.0625},
        {"# 8 ", MultiplierComment::Read, 0.125},
        {"#-16", MultiplierComment::Read, -0.0625},
        // Not a number, no number, a zero (no multiplier divides by it) and a number whose
        // inverse is no finite multiplier.
        {"#abc", MultiplierComment::Unreadable, 0.25},
        {"#", MultiplierComment::Unreadable, 0.25},
        {"#16.0.0", MultiplierComment::Unreadable, 0.25},
        {"#0", MultiplierComment::Unreadable, 0.25},
        {"#-0.0", MultiplierComment::Unreadable, 0.25},
        {"#1e-320", MultiplierComment::Unreadable, 0.25},
        // The mark must be the first character.
        {" #16", MultiplierComment::Missing, 0.25},
        {"", MultiplierComment::Missing, 0.25},
        {"16", MultiplierComment::Missing, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // The image multiplier is 0.25, which no comment in the table states, so oldMultiplier
        // alone tells whether the comment or the image was used.
        const PathsFit fit = Fit(std::string(c.first) + "\r\npath\r\n", 4000, 0.25f);
        ASSERT_EQ(fit.outcome, PathsOutcome::Fitted);
        EXPECT_EQ(fit.comment, c.comment);
        EXPECT_DOUBLE_EQ(fit.oldMultiplier, c.oldMultiplier);
        std::vector<std::string> lines{"#16.00000"};
        if (c.comment == MultiplierComment::Read) {
            EXPECT_TRUE(fit.messages.empty());
        } else {
            // A new first line; the old one stays below it unless it had no field.
            ASSERT_EQ(fit.messages.size(), 1u);
            EXPECT_EQ(fit.messages[0].kind, PathsMessage::Kind::Information);
            EXPECT_EQ(fit.messages[0].text,
                      c.comment == MultiplierComment::Missing ? kMissingMultiplierMessage : kInvalidMultiplierMessage);
            // An unusable first line is ordinary text and is kept unchanged, so " #16" keeps its
            // leading blank. The empty one is dropped like any other empty line.
            if (*c.first != '\0') lines.push_back(c.first);
        }
        lines.push_back("path");
        EXPECT_EQ(fit.Lines(), lines);
    }
}

// The ratio is 0.125 / 0.0625 = 2, so 36 becomes 72. The fit succeeds and still reports the
// missing comment, because the image multiplier is only assumed to be the one the file was made
// with.
TEST(FitPathLines, WithoutACommentTheImageMultiplierIsTheOldOne) {
    // The executable says 0.125 per unit; the new world wants 0.0625: coordinates double.
    const PathsFit fit = Fit(kGameNode + "\r\n", 4000, 0.125f);
    ASSERT_EQ(fit.outcome, PathsOutcome::Fitted);
    EXPECT_EQ(Text(fit.bytes), "#16.00000\r\n\t1, -1, 0, 72.00000, -2624.000, 120.0000, 0, 1, 1, 0, 0, 1\r\n");
    ASSERT_EQ(fit.messages.size(), 1u);
    EXPECT_EQ(fit.messages[0].text,
              "Missing path multiplier on first line!\n\n To make sure your paths are the same elsewhere,\n comment "
              "the first line of paths.ipl with the multiplier you are using.");
}

// A second run over the written file with the same bounds reads its multiplier back from the
// comment: with an exact comment nothing moves, otherwise the nodes move only within the five
// decimals the comment keeps of 1 / multiplier.
TEST(FitPathLines, ASecondRunWithTheSameBoundsLeavesTheNodesInPlace) {
    const std::string file =
        "#16\r\n1, -1, 0, 36, -1312, 60, 0, 1, 1, 0, 0, 1\r\n1 2 3 123.4567 -98765.43 0.07 4 5 6 7 8 9\r\n";
    const PathsFit first = Fit(file, 8000);
    // The image multiplier passed here is 1.0 on purpose. If the comment were ignored, the ratio
    // would be 1.0 / 0.125 = 8 and the coordinates would grow eightfold.
    const PathsFit second = FitPathLines(first.bytes, 1.0f, 8000, '.');
    EXPECT_EQ(second.oldMultiplier, 0.125);
    EXPECT_EQ(second.bytes, first.bytes);

    // An extent of 7777 has no exact comment: 64000 / 7777 = 8.229394... is cut to 8.22939.
    // Reading that back gives a ratio that differs from 1 by about 5e-7, which the tolerance of
    // 1e-6 below leaves room for.
    const PathsFit odd = Fit(file, 7777);
    const auto oddLines = odd.Lines();
    EXPECT_EQ(oddLines.front(), "#8.22939");
    const PathsFit again = FitPathLines(odd.bytes, 1.0f, 7777, '.');
    const auto againLines = again.Lines();
    EXPECT_EQ(againLines.front(), oddLines.front());
    ASSERT_EQ(againLines.size(), oddLines.size());
    for (std::size_t line = 1; line < oddLines.size(); ++line) {
        const auto before = SplitCommaText(oddLines[line]);
        const auto after = SplitCommaText(againLines[line]);
        // The zero-based indexes of the three coordinates. Joining with ", " and splitting again
        // leaves them in the same places.
        for (const std::size_t f : {3, 4, 5}) {
            const double was = StrToFloat(before[f], '.');
            EXPECT_NEAR(StrToFloat(after[f], '.'), was, std::fabs(was) * 1e-6) << againLines[line];
        }
    }
}

// ---------------------------------------------------------------- what stops the work

TEST(FitPathLines, TheFirstCoordinateThatIsNoNumberStopsEverything) {
    const std::string bad = "2, 1, 0, 36, north, 60, 0, 1, 1, 0, 0, 1";
    // A good node line stands before the bad one and a second bad line after it. The first must
    // not survive in the output, and the last must not be reported, since the work stops at
    // "north".
    const PathsFit fit = Fit("path\r\n" + kGameNode + "\r\n" + bad + "\r\n1 2 3 x y z 4 5 6 7 8 9\r\n", 8000);
    EXPECT_EQ(fit.outcome, PathsOutcome::SyntaxError);
    EXPECT_EQ(fit.badLine, bad);
    EXPECT_TRUE(fit.Lines().empty());
    EXPECT_TRUE(fit.bytes.empty());
    // The multiplier still goes into the image.
    EXPECT_TRUE(fit.WritesMultiplier());
    EXPECT_EQ(fit.MultiplierToWrite(), 0.125f);
    // The warning about the missing comment is raised before the lines are fitted, so it comes
    // ahead of the error.
    ASSERT_EQ(fit.messages.size(), 2u);
    EXPECT_EQ(fit.messages[0].text, kMissingMultiplierMessage);
    EXPECT_EQ(fit.messages[1].kind, PathsMessage::Kind::Error);
    EXPECT_EQ(fit.messages[1].caption, "Syntax errors found");
    EXPECT_EQ(fit.messages[1].text, "The following paths.ipl line contains syntax errors!\n\n" + bad +
                                        "\n\nIf the line displayed above is correct,this is a bug.");
}

TEST(FitPathLines, CoordinatesWithoutAWrittenFormAreSyntaxErrors) {
    // Rescaled by 1e300 / 0.0625 the first overflows; the second underflows to zero.
    for (const char* coordinate : {"1e300", "1e-320"}) {
        SCOPED_TRACE(coordinate);
        // Index 2 is '3' in "1e300" and '-' in "1e-320". There is no comment, so this multiplier
        // is the old one: the ratio is 1e30 / 0.0625 = 1.6e31 for the first, which exceeds the
        // range of a double, and 1.6e-29 for the second, which leaves zero. A nonzero coordinate
        // must not silently turn into zero.
        const float multiplier = coordinate[2] == '3' ? 1e30f : 1e-30f;
        const PathsFit fit = Fit(std::string("1 2 3 ") + coordinate + " 5 6 7 8 9 10 11 12\r\n", 4000, multiplier);
        EXPECT_EQ(fit.outcome, PathsOutcome::SyntaxError);
    }
}

TEST(FitPathLines, NothingToFitOrNoUsableRatioChangesNothing) {
    // The second text has ten characters, but its first is a NUL, which ends the text before any
    // line. It therefore counts as empty, and HasPathLines has to agree with the fit about that.
    for (const std::string& file : {std::string(), std::string("\0#16\r\npath", 10)}) {
        const PathsFit fit = Fit(file);
        EXPECT_EQ(fit.outcome, PathsOutcome::NoLines);
        EXPECT_FALSE(fit.WritesMultiplier());
        ASSERT_EQ(fit.messages.size(), 1u);
        EXPECT_EQ(fit.messages[0].text, kNoPathLinesMessage);
        EXPECT_FALSE(HasPathLines(Bytes(file)));
    }
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The comment is readable here, so the refusal is due to the extent alone. A usable extent is
    // finite and greater than zero.
    for (const float extent : {kInf, kNaN, 0.0f, -4000.0f}) {
        const PathsFit fit = Fit("#16\r\npath\r\n", extent);
        EXPECT_EQ(fit.outcome, PathsOutcome::Refused) << extent;
        EXPECT_FALSE(fit.WritesMultiplier());
    }
    // No comment, and the executable's multiplier is no number to divide by.
    for (const float multiplier : {0.0f, kNaN, kInf}) {
        const PathsFit fit = Fit("path\r\n", 4000, multiplier);
        EXPECT_EQ(fit.outcome, PathsOutcome::Refused) << multiplier;
        // Two messages, in this order: the missing comment, which made the image multiplier
        // necessary, and then the error that this multiplier cannot be used.
        ASSERT_EQ(fit.messages.size(), 2u);
        EXPECT_EQ(fit.messages[0].text, kMissingMultiplierMessage);
        EXPECT_EQ(fit.messages[1].kind, PathsMessage::Kind::Error);
    }
    // With a readable comment the executable's multiplier is not needed.
    EXPECT_EQ(Fit("#16\r\npath\r\n", 4000, kNaN).outcome, PathsOutcome::Fitted);
}

TEST(FitPathsToImage, ARefusalLeavesTheImageAsItWas) {
    ExecutableImage image(test::BuildStockImage());
    ReadCurrentValues(image);
    // A zero sector scale yields no usable extent. It is written after opening and before the
    // snapshot, so the final comparison covers only the two fits.
    image.WriteFloat(SectorScaleAddress(image), 0.0f);
    const auto before = image.ImageData();
    EXPECT_EQ(FitPathsToImage(image, Bytes("#16\r\n" + kGameNode), '.').outcome, PathsOutcome::Refused);
    EXPECT_EQ(FitPathsToImage(image, Bytes(""), '.').outcome, PathsOutcome::NoLines);
    EXPECT_EQ(image.ImageData(), before);
}

// ---------------------------------------------------------------- the decimal separator

// The comment and the coordinates are read and written with the separator given. A rescaled
// coordinate then holds a comma, so the join quotes it and the ", " separators reach inside the
// quotes, exactly as the comma text rules say.
TEST(FitPathLines, ACommaDecimalSeparator) {
    // The coordinate "-1312,5" must be quoted in the input, because a bare comma would split it
    // into two fields and make thirteen. At ratio 0.5 it becomes -656,2500.
    const PathsFit fit = Fit("#16,00000\r\n1 -1 0 36 \"-1312,5\" 0 0 1 1 0 0 1\r\n", 8000, kStockMultiplier, ',');
    ASSERT_EQ(fit.outcome, PathsOutcome::Fitted);
    EXPECT_EQ(fit.comment, MultiplierComment::Read);
    EXPECT_EQ(Text(fit.bytes), "#8,00000\r\n\t1, -1, 0, \"18, 00000\", \"-656, 2500\", 0, 0, 1, 1, 0, 0, 1\r\n");

    // A point is then no separator.
    EXPECT_EQ(Fit("#16.00000\r\npath\r\n", 4000, kStockMultiplier, ',').comment, MultiplierComment::Unreadable);
    // With a comma as the separator, "36.5" is no number, and as a coordinate it stops the fit.
    // The same spelling in the first-line comment only makes the comment unreadable.
    EXPECT_EQ(Fit("1 -1 0 36.5 0 0 0 1 1 0 0 1\r\n", 4000, kStockMultiplier, ',').outcome, PathsOutcome::SyntaxError);
}

// ---------------------------------------------------------------- backups

TEST(BackupWouldReplace, TellsTheSameFileByAnotherName) {
    const auto dir = std::filesystem::temp_directory_path();
    // The two paths differ as text, so comparing the strings would not be enough. The test creates
    // neither file, so the answer cannot depend on their being there.
    EXPECT_TRUE(BackupWouldReplace(dir / "paths.ipl", dir / "." / "paths.ipl"));
    EXPECT_FALSE(BackupWouldReplace(dir / "paths.ipl", dir / "paths.bak"));
}

}  // namespace
}  // namespace quindle

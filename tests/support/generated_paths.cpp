/*
 * Produces paths files as bytes, in two kinds. GamePaths writes well-formed groups until the next
 * would not fit, then pads to an exact size; its two callers vary only the separator and
 * coordinate range. RandomPathsFile strings together lines from RandomText, which mixes valid
 * nodes with odd numbers, wrong field counts and stray section words. Both draw from a seeded
 * generator, so a build repeats its output for the same arguments.
 */
#include "support/generated_paths.h"

#include <array>
#include <random>
#include <string>
#include <string_view>

namespace quindle::test {

namespace {

// Pedestrian and car paths of 12 node lines each, the fields joined by `separator`, a node's
// coordinates drawn within +-`range` (z within a tenth of it); a closing comment pads the file to
// the game's size exactly.
std::vector<std::uint8_t> GamePaths(std::string_view separator, int range) {
    // The seed is fixed and the raw output is reduced by a remainder, because the standard fixes
    // mt19937's numbers but not those of its distributions.
    std::mt19937 random(1171556);
    // Gives -r to r - 1, so 2000 yields -2000 to 1999. The cast to int comes before the
    // subtraction, which would otherwise wrap as unsigned.
    const auto coordinate = [&](int r) { return std::to_string(static_cast<int>(random() % (2 * r)) - r); };
    std::string text = "#16.00000\r\npath\r\n";
    const std::string closing = "end\r\n";
    for (int path = 0;; ++path) {
        std::string group = path % 3 == 0 ? "car, 12, -1\r\n" : "ped, 12, -1\r\n";
        for (int node = 0; node < 12; ++node) {
            // A braced list is evaluated left to right, so x, y and z are drawn in that order. The
            // second field is the previous node's index, or -1 for the first, which chains the
            // twelve nodes.
            const std::array<std::string, 12> fields{"1",
                                                     std::to_string(node == 0 ? -1 : node - 1),
                                                     "0",
                                                     coordinate(range),
                                                     coordinate(range),
                                                     coordinate(range / 10),
                                                     "0",
                                                     "1",
                                                     "1",
                                                     "0",
                                                     "0",
                                                     "1"};
            group += '\t';
            for (std::size_t f = 0; f < fields.size(); ++f) group += (f > 0 ? std::string(separator) : "") + fields[f];
            group += "\r\n";
        }
        // The 8 bytes kept free guarantee room for the closing comment: 4 go to "# " and the line
        // end, leaving at least 4 dashes. This also keeps the unsigned subtraction below from
        // wrapping.
        if (text.size() + group.size() + closing.size() + 8 > kGamePathsFileSize) break;
        text += group;
    }
    text += closing;
    text += "# " + std::string(kGamePathsFileSize - text.size() - 4, '-') + "\r\n";
    return {text.begin(), text.end()};
}

}  // namespace

std::vector<std::uint8_t> GameSizedPathsFile() { return GamePaths(", ", 2000); }

// Shorter separators and smaller coordinates make shorter lines, so more nodes fit into the same
// size.
std::vector<std::uint8_t> DenseGameSizedPathsFile() { return GamePaths(",", 300); }

namespace {

// Everything is drawn from one generator, so adding, removing or reordering a draw changes all the
// text after it for a given seed.
class RandomText {
public:
    explicit RandomText(std::uint32_t seed) : random_(seed) {}

    // Gives 0 to n - 1; n must be above zero, as it is the divisor.
    int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
    bool OneIn(int n) { return Below(n) == 0; }

    // Leading zeros are possible, and a count of 0 gives an empty string.
    std::string Digits(int count) {
        std::string digits;
        for (int d = 0; d < count; ++d) digits.push_back(static_cast<char>('0' + Below(10)));
        return digits;
    }

    // A number as a data file may write it.
    std::string Number() {
        std::string text;
        if (OneIn(3)) text.push_back('-');
        // The two signs are drawn independently, so "-+" can occur as well.
        if (OneIn(20)) text.push_back('+');
        switch (Below(8)) {
            case 0: return text + Digits(1 + Below(4));                                       // integers
            case 1: return text + Digits(1 + Below(4)) + "." + Digits(1 + Below(9));          // fractions
            case 2: return text + "0.00" + Digits(1 + Below(8));                              // small ones
            case 3: return text + Digits(1 + Below(3)) + "e" + std::to_string(Below(9) - 4);  // exponents
            // There are 10 to 21 digits before the point and 0 to 9 after it, so the number may
            // end in a bare point.
            case 4: return text + Digits(10 + Below(12)) + "." + Digits(Below(10));           // long runs
            case 5: return text + Digits(6) + "5";  // a half at the seventh digit once doubled or halved
            case 6: return text + "1" + std::string(static_cast<std::size_t>(Below(6)), '0');  // powers of ten
            default: return text + "." + Digits(1 + Below(3));
        }
    }

    std::string Blank() {
        static constexpr std::array<const char*, 5> kBlanks{" ", ", ", ",", "\t", " ,\t"};
        return kBlanks[static_cast<std::size_t>(Below(static_cast<int>(kBlanks.size())))];
    }

    std::string Line(bool allNumbers) {
        // One line in twenty each is a bare "path", a bare "end" or blank, with no regard to
        // whether a section is open.
        const int kind = Below(20);
        if (kind == 0) return "path";
        if (kind == 1) return "end";
        if (kind == 2) return std::string(static_cast<std::size_t>(Below(3)), ' ');  // goes
        // One line in twenty has 11 or 13 fields, one too few or one too many.
        const int fields = kind == 3 ? 11 + 2 * Below(2) : 12;
        std::string line = OneIn(2) ? "\t" : "";
        for (int f = 0; f < fields; ++f) {
            if (f > 0) line += Blank();
            // Fields 3 to 5 are the coordinates, as in GamePaths.
            if (f >= 3 && f <= 5) {
                // With allNumbers set the draw is skipped, so the same seed gives different files
                // for the two settings.
                if (!allNumbers && OneIn(2000)) {
                    line += "x";
                } else if (OneIn(40)) {
                    line += "\"" + Number() + "\"";
                } else {
                    line += OneIn(15) ? "0" : Number();
                }
            } else {
                // The quoted text has a space inside, so splitting at blanks without heeding
                // quotes would count an extra field. The plain numbers run from -1 to 198.
                line += OneIn(30) ? "\"a b\"" : std::to_string(Below(200) - 1);
            }
        }
        return line;
    }

private:
    std::mt19937 random_;
};

}  // namespace

std::vector<std::uint8_t> RandomPathsFile(std::uint32_t seed, int lines, bool allNumbers) {
    RandomText random(seed);
    static constexpr std::array<const char*, 3> kLineEnds{"\r\n", "\n", "\r"};
    // About one file in four starts without the "#" line, which is not counted in `lines`.
    std::string text = random.OneIn(4) ? "" : "#" + random.Number() + "\r\n";
    for (int l = 0; l < lines; ++l) {
        text += random.Line(allNumbers);
        // The ending is drawn for each line, so one file mixes all three. An empty line ending in
        // "\n" after a "\r" merges into one "\r\n".
        text += kLineEnds[static_cast<std::size_t>(random.Below(static_cast<int>(kLineEnds.size())))];
    }
    return {text.begin(), text.end()};
}

}  // namespace quindle::test

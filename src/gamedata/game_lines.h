// The game's text files as its loader sees them: lines read in pieces of at most 255 bytes, every
// control byte, every byte from 0x80 up and every comma read as a blank, and fields read as C's
// sscanf reads them. Nothing is copied: a line is a view of the file's bytes, and its blanks are
// told by a table as they are met.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quindle {

// How a file is opened: IDE and IPL files in binary mode (a CR before the LF is a byte of the
// line), the load lists and object.dat in text mode (a CR LF is one LF).
enum class LineEnds { Binary, Text };

// Whether a line that starts with `#` is a comment: to the loader's line reader it is; object.dat
// is scanned by a reader of its own, which knows only `;` comments.
enum class HashLines { Skipped, Kept };

namespace game_text {

enum class ByteKind : std::uint8_t { Other, Blank, End };

constexpr std::array<ByteKind, 256> MakeByteKinds() {
    std::array<ByteKind, 256> kinds{};
    for (int c = 0; c < 256; ++c) {
        if (c == 0) {
            kinds[c] = ByteKind::End;  // the text of a line ends at a NUL
        } else if (c <= 0x20 || c >= 0x80 || c == ',') {
            kinds[c] = ByteKind::Blank;  // the game's characters are signed: 0x80 and up are below 0x20
        } else {
            kinds[c] = ByteKind::Other;
        }
    }
    return kinds;
}

inline constexpr std::array<ByteKind, 256> kByteKinds = MakeByteKinds();

inline ByteKind KindOf(char c) { return kByteKinds[static_cast<unsigned char>(c)]; }
inline bool IsBlank(char c) { return KindOf(c) == ByteKind::Blank; }

}  // namespace game_text

// The longest piece of a line the game reads at once.
inline constexpr std::size_t kLinePiece = 255;

// Calls onLine(text, number) for each line the game reads from `bytes`: each piece of at most
// kLinePiece bytes of a line, its leading blanks dropped, unless it is then empty or starts with
// `#` (and `hashLines` skips those). `number` is the line of the file (from 1) the piece belongs to. `text` is the
// piece's bytes as they are: a NUL in it ends it for the game, which the field reader and TextOf honour.
template <typename OnLine>
void ForEachGameLine(std::string_view bytes, LineEnds ends, OnLine&& onLine, HashLines hashLines = HashLines::Skipped) {
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    int number = 0;
    for (std::size_t begin = 0; begin < size;) {
        ++number;
        const void* lf = std::memchr(data + begin, '\n', size - begin);
        const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
        std::size_t contentEnd = end;
        if (ends == LineEnds::Text && contentEnd > begin && data[contentEnd - 1] == '\r') --contentEnd;
        for (std::size_t piece = begin; piece < contentEnd; piece += kLinePiece) {
            const std::size_t pieceEnd = piece + kLinePiece < contentEnd ? piece + kLinePiece : contentEnd;
            std::size_t at = piece;
            while (at < pieceEnd && game_text::IsBlank(data[at])) ++at;
            if (at == pieceEnd || data[at] == '\0' || (data[at] == '#' && hashLines == HashLines::Skipped)) continue;
            onLine(std::string_view(data + at, pieceEnd - at), number);
        }
        begin = end + 1;
    }
}

// The 32-bit float a number matched by GameFields::Number reads as: correctly rounded, infinity
// or zero where it lies beyond what a float holds.
float FloatOf(std::string_view number);

// A line's text as the game holds it: up to its first NUL, every blank byte a space.
std::string TextOf(std::string_view line);

// Whether `line` starts with `prefix`, byte for byte.
inline bool StartsWith(std::string_view line, std::string_view prefix) {
    return line.size() >= prefix.size() && std::memcmp(line.data(), prefix.data(), prefix.size()) == 0;
}

// The fields of one line, read in order as sscanf reads them: each after any blanks. A reading
// that does not match leaves the reader where it was; the caller stops at the first one.
class GameFields {
public:
    explicit GameFields(std::string_view line) : at_(line.data()), end_(line.data() + line.size()) {}

    // %d: an optional sign and decimal digits. False when there is none, or when the integer
    // lies beyond 32 bits (then tooLarge() holds it: the game's own reading of it is undefined).
    bool Integer(std::int32_t& value);
    // %f: an optional sign, digits with an optional point, an optional exponent (no inf, nan or
    // hex), kept as a 32-bit float. `value` may be null: matched only.
    bool Number(float* value);
    // The same, giving the number's text for FloatOf (a reader that needs only some of the
    // numbers it matches converts only those).
    bool Number(std::string_view& text);
    // %s: the bytes up to the next blank.
    bool Word(std::string_view& word);

    // The integer beyond 32 bits that stopped the reading, or empty.
    std::string_view tooLarge() const { return tooLarge_; }

private:
    void SkipBlanks() {
        while (at_ < end_ && game_text::IsBlank(*at_)) ++at_;
    }

    const char* at_;
    const char* end_;
    std::string_view tooLarge_;
};

}  // namespace quindle

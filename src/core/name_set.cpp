#include "core/name_set.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quindle {

namespace {

// Small, so that a set of few names (object.dat's) stays in the processor's nearest cache.
constexpr std::size_t kFirstSlots = 64;
constexpr std::uint64_t kEachByte = 0x0101'0101'0101'0101ull;
// Each byte's 0x20 bit: set in every byte hashed, so that a letter hashes the same in either case.
constexpr std::uint64_t kCaseBits = 0x20 * kEachByte;
// An odd constant whose products spread a word's bits towards the top.
constexpr std::uint64_t kMix = 0x9E37'79B9'7F4A'7C15ull;

// Up to 8 bytes of `text` from `at` as a word (the bytes past its end 0): a name is hashed and
// compared a word at a time.
std::uint64_t WordAt(std::string_view text, std::size_t at) {
    std::uint64_t word = 0;
    const char* const bytes = text.data() + at;
    const std::size_t left = text.size() - at;
    if (left >= 8) {
        std::memcpy(&word, bytes, 8);
    } else if (left >= 4) {  // the first four bytes and the last four, overlapping
        std::uint32_t first = 0, last = 0;
        std::memcpy(&first, bytes, 4);
        std::memcpy(&last, bytes + left - 4, 4);
        word = first | std::uint64_t{last} << (8 * (left - 4));
    } else if (left > 0) {  // the first, middle and last byte (some of them the same)
        const auto byteAt = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i); };
        word = byteAt(0) | byteAt(left / 2) | byteAt(left - 1);
    }
    return word;
}

// The same with 'A'..'Z' lowered.
std::uint64_t LoweredWord(std::string_view text, std::size_t at) {
    const std::uint64_t word = WordAt(text, at);
    // 0x80 marks bytes from 'A' (0x41) on and, separately, bytes past 'Z' (0x5A): a byte is
    // upper case when the first holds and the second does not (bytes of 0x80 and more excluded).
    const std::uint64_t low7 = word & 0x7F * kEachByte;
    const std::uint64_t fromA = low7 + (0x80 - 'A') * kEachByte;
    const std::uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kEachByte;
    const std::uint64_t upper = fromA & ~pastZ & ~word & 0x80 * kEachByte;
    return word | (upper >> 2);  // 0x80 >> 2 is 0x20, the bit that lowers a letter
}

// The words of the name, mixed; the last steps spread every bit over the whole hash (the table
// takes its low bits). Each byte's 0x20 bit set: a letter hashes the same in either case (another
// byte as its partner 0x20 apart, which the comparison tells apart), with fewer operations than
// lowering the letters. A name of 8 bytes or more ends with its last 8, overlapping the word
// before: one load.
std::uint64_t HashOf(std::string_view name) {
    std::uint64_t hash = name.size();
    if (name.size() < 8) {
        hash = (hash ^ (WordAt(name, 0) | kCaseBits)) * kMix;
    } else {
        std::uint64_t word = 0;
        for (std::size_t at = 0; at + 8 < name.size(); at += 8) {
            std::memcpy(&word, name.data() + at, 8);
            hash = (hash ^ (word | kCaseBits)) * kMix;
        }
        std::memcpy(&word, name.data() + name.size() - 8, 8);
        hash = (hash ^ (word | kCaseBits)) * kMix;
    }
    hash ^= hash >> 33;
    hash *= 0xFF51'AFD7'ED55'8CCDull;
    hash ^= hash >> 33;
    hash *= 0xC4CE'B9FE'1A85'EC53ull;
    return hash ^ (hash >> 33);
}

// The quick key of a name in either letter case, `bits` wide: its last 8 bytes (all of a
// shorter one), each byte's 0x20 bit set, with its length, mixed so that the top bits take
// every bit.
std::size_t QuickKeyOf(std::string_view name, int bits) {
    const std::uint64_t word = WordAt(name, name.size() >= 8 ? name.size() - 8 : 0);
    return static_cast<std::size_t>((((word | kCaseBits) ^ name.size()) * kMix) >> (64 - bits));
}

std::uint32_t SlotFor(std::size_t index) { return static_cast<std::uint32_t>(index + 1); }
std::size_t IndexIn(std::uint32_t slot) { return static_cast<std::size_t>(slot) - 1; }

}  // namespace

char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), LowerLetter);
    return lowered;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); at += 8) {
        if (LoweredWord(a, at) != LoweredWord(b, at)) return false;
    }
    return true;
}

NameSet::NameSet() : slots_(kFirstSlots, 0) {}

std::size_t NameSet::SlotOf(std::string_view name, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = slots_[at];
        if (slot == 0) return at;
        // Most names met in another's slot differ in their hash: compared only when it is the same.
        if (hashes_[IndexIn(slot)] == static_cast<std::uint32_t>(hash) && SameName(NameAt(IndexIn(slot)), name)) return at;
    }
}

bool NameSet::Contains(std::string_view name) const {
    const std::size_t key = QuickKeyOf(name, kFilterBitsLog2);
    return (filter_[key / 64] >> (key % 64) & 1) != 0 && slots_[SlotOf(name, HashOf(name))] != 0;
}

bool NameSet::Insert(std::string_view name) { return Insert(Prepared{name, HashOf(name)}); }

NameSet::Prepared NameSet::Prepare(std::string_view name) const {
    const std::uint64_t hash = HashOf(name);
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
    return {name, hash};
}

bool NameSet::Insert(const Prepared& prepared) {
    const auto [name, hash] = prepared;
    std::size_t at = SlotOf(name, hash);
    if (slots_[at] != 0) return false;
    // At most half full, so every search meets an empty slot soon.
    if (2 * (ends_.size() + 1) > slots_.size()) {
        Grow();
        at = SlotOf(name, hash);
    }
    slots_[at] = SlotFor(ends_.size());
    const std::size_t key = QuickKeyOf(name, kFilterBitsLog2);
    filter_[key / 64] |= std::uint64_t{1} << (key % 64);
    hashes_.push_back(static_cast<std::uint32_t>(hash));
    const std::size_t begin = chars_.size();
    chars_.append(name);
    std::transform(chars_.begin() + static_cast<std::ptrdiff_t>(begin), chars_.end(), chars_.begin() + static_cast<std::ptrdiff_t>(begin),
                   LowerLetter);
    ends_.push_back(chars_.size());
    return true;
}

void NameSet::Clear() {
    chars_.clear();
    ends_.clear();
    hashes_.clear();
    std::fill(slots_.begin(), slots_.end(), 0);
    filter_.fill(0);
}

std::string_view NameSet::NameAt(std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(chars_).substr(begin, ends_[index] - begin);
}

void NameSet::Grow() {
    std::vector<std::uint32_t> old(2 * slots_.size(), 0);
    old.swap(slots_);
    // Every name is in the set once: its new slot is the first empty one from its hash.
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint32_t slot : old) {
        if (slot == 0) continue;
        std::size_t at = hashes_[IndexIn(slot)] & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

}  // namespace quindle

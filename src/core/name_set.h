// Names as the game compares them: in any letter case (ASCII letters only; other bytes as they are).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quindle {

char LowerLetter(char c);
std::string Lowered(std::string_view text);
bool SameName(std::string_view a, std::string_view b);

// A set of names in any letter case, kept lowered. A game folder's reader looks up some
// 100,000 model and texture names, so the set hashes each name as it comes (no lowered copy)
// into a power-of-two table of open addresses.
class NameSet {
public:
    NameSet();
    // Adds `name`; false when it is there already.
    bool Insert(std::string_view name);
    // A name hashed, its slot asked for from memory meanwhile: a reader inserts each name a step
    // later (the name must still be there then), so that the slot, which the file's text has
    // pushed out of the processor's caches, has come back by then.
    struct Prepared {
        std::string_view name;
        std::uint64_t hash = 0;
    };
    Prepared Prepare(std::string_view name) const;
    bool Insert(const Prepared& name);
    bool Contains(std::string_view name) const;
    std::size_t size() const { return ends_.size(); }
    // No name left; the room kept for the next names.
    void Clear();

private:
    // The slot that holds `name`, or the empty slot where it would go.
    std::size_t SlotOf(std::string_view name, std::uint64_t hash) const;
    std::string_view NameAt(std::size_t index) const;
    void Grow();

    // The lowered names one after another (a folder's thousands of short names in one block,
    // not one string each), where each ends, and its hash's low half (a growing table places
    // each name again without hashing it again).
    std::string chars_;
    std::vector<std::size_t> ends_;
    std::vector<std::uint32_t> hashes_;
    // Per slot: the name's index + 1 (0 for an empty slot); the hash is kept per name, not per
    // slot, so that the table of a folder's names stays half the size.
    std::vector<std::uint32_t> slots_;
    // A bit per quick key (a name's last word): most names looked up and not there (a folder's
    // models, in object.dat's few dynamic ones) are told so without hashing them or reading the
    // table. 32,768 bits: a set of object.dat's size sets a few percent of them (a much larger
    // set fills it, and every name is looked up in the table).
    static constexpr int kFilterBitsLog2 = 15;
    std::array<std::uint64_t, (std::size_t{1} << kFilterBitsLog2) / 64> filter_{};
};

}  // namespace quindle

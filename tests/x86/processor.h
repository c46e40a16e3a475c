// The processor as a judge of our code patches: Capstone decodes what we rewrite, Unicorn
// runs the code we install. Both read the image as the game would see it in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pe/image.h"

struct uc_struct;

namespace quindle::test {

// The bytes at a game address of the reference layout, translated onto the image's variant.
std::vector<std::uint8_t> GameBytes(const ExecutableImage& image, std::int32_t address, std::int32_t count);

// One operand as the processor reads it. Memory operands carry no segment override here.
struct DecodedOperand {
    enum class Kind { Register, Immediate, Memory } kind;
    std::int64_t immediate = 0;     // Immediate; for a relative branch, its absolute target
    std::int64_t displacement = 0;  // Memory
    bool hasBase = false;           // Memory: a base register
    bool hasIndex = false;          // Memory: an index register
    std::string reg;                // Register
};

struct Decoded {
    std::int64_t address = 0;
    std::int32_t size = 0;
    std::string mnemonic;
    std::string operands;  // as printed: branch targets absolute, so moved code compares equal
    std::vector<DecodedOperand> operandList;
    bool relativeBranch = false;

    std::int64_t End() const { return address + size; }
    // The one memory operand, or nullopt.
    std::optional<DecodedOperand> Memory() const;
    std::string Text() const { return mnemonic + " " + operands; }
};

// A run of code decoded from its first byte on; `complete` when every byte up to the end was
// decoded into whole instructions, the last one ending exactly at the end.
struct DecodedStream {
    std::vector<Decoded> instructions;
    bool complete = false;
    std::int64_t stoppedAt = 0;  // where decoding stopped short, when not complete

    // The instruction whose bytes hold `address` (std::out_of_range when none does).
    const Decoded& Holding(std::int64_t address) const;
};

class Disassembler {
public:
    Disassembler();
    ~Disassembler();
    Disassembler(const Disassembler&) = delete;
    Disassembler& operator=(const Disassembler&) = delete;

    // The instruction at `address` (32-bit code), or nullopt when the bytes are no instruction.
    std::optional<Decoded> One(std::span<const std::uint8_t> bytes, std::int64_t address) const;
    std::optional<Decoded> At(const ExecutableImage& image, std::int32_t address) const;
    DecodedStream Stream(std::span<const std::uint8_t> bytes, std::int64_t address) const;
    DecodedStream StreamAt(const ExecutableImage& image, std::int32_t first, std::int32_t length) const;

private:
    std::size_t handle_ = 0;
};

// A 32-bit x86 machine whose memory holds the image as the game's loader lays it out: the
// headers at the image base, each section's file bytes at its address, zeros up to ImageEnd
// (so the pools grown at the end exist, empty). Expects the section table read.
class Emulator {
public:
    explicit Emulator(const ExecutableImage& image);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Scratch memory outside the image (page-aligned).
    void Map(std::uint32_t address, std::uint32_t size);
    void Write(std::uint32_t address, std::span<const std::uint8_t> bytes);
    void WriteInt(std::uint32_t address, std::uint32_t value);
    void WriteFloat(std::uint32_t address, float value);
    void WriteText(std::uint32_t address, const std::string& text);  // with its terminating zero
    std::uint32_t ReadInt(std::uint32_t address) const;
    float ReadFloat(std::uint32_t address) const;
    std::string ReadText(std::uint32_t address, std::size_t limit = 256) const;

    void SetRegister(int reg, std::uint32_t value);
    std::uint32_t Register(int reg) const;

    // Calls `action` each time the processor is about to run the instruction at `address`.
    void OnReach(std::uint32_t address, std::function<void(Emulator&)> action);

    // Runs from `begin` until the processor reaches `until`, at most `maxInstructions`.
    // Empty on success, else what went wrong (the engine's error, or the stop address).
    std::string Run(std::uint32_t begin, std::uint32_t until, std::uint64_t maxInstructions);

    // Runs from `begin` until the processor is about to run the instruction at one of `exits`
    // (which is not run), at most `maxInstructions`: the exit reached, or what went wrong.
    struct Stop {
        std::optional<std::uint32_t> exit;
        std::string error;  // empty when an exit was reached
    };
    Stop RunToAnyOf(std::uint32_t begin, std::span<const std::uint32_t> exits, std::uint64_t maxInstructions);

private:
    struct Hook {
        Emulator* emulator;
        std::function<void(Emulator&)> action;
    };
    static void Reached(uc_struct* uc, std::uint64_t address, std::uint32_t size, void* user);

    uc_struct* uc_ = nullptr;
    std::list<Hook> hooks_;
};

}  // namespace quindle::test

/*
 * Decodes 32-bit x86 code with Capstone and executes it with Unicorn, for tests that check code
 * patched into an executable image. The decoding side takes bytes from the image, cuts them into
 * consecutive instructions and copies Capstone's results into plain structs that outlive the
 * library's buffers. The running side lays out headers and sections in emulated memory on
 * construction; callers then map scratch memory, set data and registers, and add hooks before
 * starting a run. Failed setup and memory accesses throw, while undecodable bytes and failed runs
 * come back as values a test can assert on.
 */
#include "x86/processor.h"

#include <capstone/capstone.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

#include "pe/section_table.h"

namespace quindle::test {

std::vector<std::uint8_t> GameBytes(const ExecutableImage& image, std::int32_t address, std::int32_t count) {
    std::vector<std::uint8_t> bytes;
    // Only the first address is translated; the rest are read at consecutive image offsets, so the
    // range has to lie in one contiguous piece of the image.
    const std::int32_t first = image.ToImageOffset(address);
    for (std::int32_t i = 0; i < count; ++i) bytes.push_back(image.ReadByte(first + i));
    return bytes;
}

// ---- Capstone ---------------------------------------------------------------------------

std::optional<DecodedOperand> Decoded::Memory() const {
    // The first memory operand in Capstone's order wins; a string move such as movsb has two, and
    // the second is not looked at.
    for (const DecodedOperand& op : operandList) {
        if (op.kind == DecodedOperand::Kind::Memory) return op;
    }
    return std::nullopt;
}

const Decoded& DecodedStream::Holding(std::int64_t address) const {
    for (const Decoded& d : instructions) {
        // The range is half-open: a 5-byte instruction at 0x100 holds 0x100 to 0x104, and 0x105
        // belongs to the next one. The returned reference points into this stream, so the stream
        // must outlive it.
        if (d.address <= address && address < d.End()) return d;
    }
    throw std::out_of_range("no decoded instruction holds the address");
}

namespace {

Decoded FromCapstone(csh handle, const cs_insn& insn) {
    Decoded d;
    d.address = static_cast<std::int64_t>(insn.address);
    d.size = insn.size;
    d.mnemonic = insn.mnemonic;
    d.operands = insn.op_str;
    // The detail is filled in only because the constructor turns CS_OPT_DETAIL on; groups and
    // operands both come from it.
    const cs_detail& detail = *insn.detail;
    // Calls, jumps and conditional jumps with a relative displacement are in this group; a call
    // through a register or memory is not.
    d.relativeBranch = std::any_of(detail.groups, detail.groups + detail.groups_count,
                                   [](std::uint8_t g) { return g == X86_GRP_BRANCH_RELATIVE; });
    for (std::uint8_t i = 0; i < detail.x86.op_count; ++i) {
        const cs_x86_op& op = detail.x86.operands[i];
        DecodedOperand o{};
        switch (op.type) {
            case X86_OP_REG:
                o.kind = DecodedOperand::Kind::Register;
                o.reg = cs_reg_name(handle, op.reg);
                break;
            case X86_OP_IMM:
                o.kind = DecodedOperand::Kind::Immediate;
                o.immediate = op.imm;
                break;
            case X86_OP_MEM:
                o.kind = DecodedOperand::Kind::Memory;
                o.displacement = op.mem.disp;
                o.hasBase = op.mem.base != X86_REG_INVALID;
                o.hasIndex = op.mem.index != X86_REG_INVALID;
                break;
            default: throw std::logic_error("unexpected operand kind");
        }
        d.operandList.push_back(o);
    }
    return d;
}

}  // namespace

Disassembler::Disassembler() {
    csh handle = 0;
    if (cs_open(CS_ARCH_X86, CS_MODE_32, &handle) != CS_ERR_OK) throw std::runtime_error("Capstone does not open");
    // Detail is off by default in Capstone, and FromCapstone dereferences it for each instruction.
    cs_option(handle, CS_OPT_DETAIL, CS_OPT_ON);
    handle_ = handle;
}

Disassembler::~Disassembler() {
    // cs_close takes a pointer and clears the handle through it, so it gets a local copy.
    csh handle = handle_;
    cs_close(&handle);
}

std::optional<Decoded> Disassembler::One(std::span<const std::uint8_t> bytes, std::int64_t address) const {
    cs_insn* insn = nullptr;
    // The count of 1 stops after the first instruction, whatever follows in the bytes. The address
    // matters too: Capstone adds it to relative displacements to give absolute branch targets.
    const std::size_t n = cs_disasm(handle_, bytes.data(), bytes.size(), static_cast<std::uint64_t>(address), 1, &insn);
    if (n == 0) return std::nullopt;
    Decoded d = FromCapstone(handle_, insn[0]);
    cs_free(insn, n);
    return d;
}

std::optional<Decoded> Disassembler::At(const ExecutableImage& image, std::int32_t address) const {
    constexpr std::int32_t kLongestInstruction = 15;
    // Near the end of the image fewer than 15 bytes may be left: with 6 remaining, 6 are read and
    // a shorter instruction still decodes.
    const std::int32_t available = std::min(kLongestInstruction, image.GetImageSize() - image.ToImageOffset(address));
    return One(GameBytes(image, address, available), address);
}

// Each instruction starts where the previous one ended. An instruction cut off by the end of the
// bytes fails to decode, so `complete` stays false and `stoppedAt` gives its start; empty input is
// complete with no instructions.
DecodedStream Disassembler::Stream(std::span<const std::uint8_t> bytes, std::int64_t address) const {
    DecodedStream stream;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::optional<Decoded> d = One(bytes.subspan(at), address + static_cast<std::int64_t>(at));
        if (!d) {
            stream.stoppedAt = address + static_cast<std::int64_t>(at);
            return stream;
        }
        stream.instructions.push_back(*d);
        at += static_cast<std::size_t>(d->size);
    }
    stream.complete = true;
    return stream;
}

DecodedStream Disassembler::StreamAt(const ExecutableImage& image, std::int32_t first, std::int32_t length) const {
    // The decoded addresses count from `first` as passed in, not from the translated place the
    // bytes were read from.
    return Stream(GameBytes(image, first, length), first);
}

// ---- Unicorn ----------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kPage = 4096;

// Unicorn maps memory in whole 4 KB pages. PageDown(0x1234) is 0x1000, PageUp(0x1001) is 0x2000,
// and an aligned value stays as it is in both.
std::uint32_t PageDown(std::uint32_t a) { return a / kPage * kPage; }
std::uint32_t PageUp(std::uint32_t a) { return (a + kPage - 1) / kPage * kPage; }

void Check(uc_err err, const char* what) {
    if (err != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(err));
}

}  // namespace

Emulator::Emulator(const ExecutableImage& image) {
    Check(uc_open(UC_ARCH_X86, UC_MODE_32, &uc_), "uc_open");
    const auto base = static_cast<std::uint32_t>(kImageBase);
    // One mapping covers the whole image, gaps between sections included. Unicorn hands it out
    // zeroed, so whatever the copies below leave out reads as zero.
    Map(base, PageUp(static_cast<std::uint32_t>(image.ImageEnd())) - base);

    const auto& file = image.ImageData();
    const auto copy = [&](std::int64_t fileOffset, std::int64_t length, std::uint32_t address) {
        // The copy is cut at the end of the file data: offset 0x1000 with length 0x800 in a file
        // of 0x1400 bytes copies 0x400. A section without file bytes copies nothing.
        const std::int64_t end = std::min<std::int64_t>(fileOffset + length, static_cast<std::int64_t>(file.size()));
        if (end <= fileOffset) return;
        Write(address, std::span(file).subspan(static_cast<std::size_t>(fileOffset),
                                               static_cast<std::size_t>(end - fileOffset)));
    };
    const SectionWalk walk = WalkSectionTable(image);
    copy(0, walk.first, base);  // the headers, up to the section table
    // Section headers are 40 bytes each and `last` is the offset of the final header, hence the
    // inclusive bound.
    for (std::int32_t h = walk.first; h <= walk.last; h += 40) {
        const auto virtualSize = image.ReadIntAtOffset(h + 8);
        const auto virtualAddress = static_cast<std::uint32_t>(image.ReadIntAtOffset(h + 12));
        const auto rawSize = image.ReadIntAtOffset(h + 16);
        const auto rawPointer = image.ReadIntAtOffset(h + 20);
        // Raw size is padded to the file alignment, so the smaller size counts: raw 0x400 with
        // virtual 0x350 copies 0x350 bytes. If the virtual size is larger, the remainder stays
        // zero.
        copy(rawPointer, std::min(rawSize, virtualSize), base + virtualAddress);
    }
}

Emulator::~Emulator() { uc_close(uc_); }

void Emulator::Map(std::uint32_t address, std::uint32_t size) {
    // Start and size are rounded separately: 0x1800 with size 0x1000 maps only 0x1000 to 0x1FFF.
    // Mapping a page that is already mapped fails and throws, so callers must keep their regions
    // apart.
    Check(uc_mem_map(uc_, PageDown(address), PageUp(size), UC_PROT_ALL), "uc_mem_map");
}

void Emulator::Write(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    Check(uc_mem_write(uc_, address, bytes.data(), bytes.size()), "uc_mem_write");
}

void Emulator::WriteInt(std::uint32_t address, std::uint32_t value) {
    // Little-endian whatever the host: 0x11223344 is stored as 44 33 22 11.
    const std::array<std::uint8_t, 4> bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                            static_cast<std::uint8_t>(value >> 16),
                                            static_cast<std::uint8_t>(value >> 24)};
    Write(address, bytes);
}

void Emulator::WriteFloat(std::uint32_t address, float value) {
    WriteInt(address, std::bit_cast<std::uint32_t>(value));
}

void Emulator::WriteText(std::uint32_t address, const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    Write(address, bytes);
}

std::uint32_t Emulator::ReadInt(std::uint32_t address) const {
    std::array<std::uint8_t, 4> b{};
    Check(uc_mem_read(uc_, address, b.data(), b.size()), "uc_mem_read");
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

float Emulator::ReadFloat(std::uint32_t address) const { return std::bit_cast<float>(ReadInt(address)); }

std::string Emulator::ReadText(std::uint32_t address, std::size_t limit) const {
    std::string text;
    // Reading byte by byte stops at the terminator, so text ending just before an unmapped page
    // can be read. Text longer than `limit` is cut without an error.
    for (std::size_t i = 0; i < limit; ++i) {
        char c = 0;
        Check(uc_mem_read(uc_, address + static_cast<std::uint32_t>(i), &c, 1), "uc_mem_read");
        if (c == 0) break;
        text += c;
    }
    return text;
}

void Emulator::SetRegister(int reg, std::uint32_t value) { Check(uc_reg_write(uc_, reg, &value), "uc_reg_write"); }

std::uint32_t Emulator::Register(int reg) const {
    std::uint32_t value = 0;
    Check(uc_reg_read(uc_, reg, &value), "uc_reg_read");
    return value;
}

void Emulator::Reached(uc_struct*, std::uint64_t, std::uint32_t, void* user) {
    Hook& hook = *static_cast<Hook*>(user);
    hook.action(*hook.emulator);
}

void Emulator::OnReach(std::uint32_t address, std::function<void(Emulator&)> action) {
    // Unicorn keeps the pointer to this element until the engine closes. A std::list never moves
    // its elements when more are added; a vector could reallocate and leave earlier hooks
    // dangling.
    hooks_.push_back({this, std::move(action)});
    uc_hook handle = 0;
    // Equal begin and end addresses narrow the hook to this single address.
    Check(uc_hook_add(uc_, &handle, UC_HOOK_CODE, reinterpret_cast<void*>(&Emulator::Reached), &hooks_.back(), address,
                      address),
          "uc_hook_add");
}

std::string Emulator::Run(std::uint32_t begin, std::uint32_t until, std::uint64_t maxInstructions) {
    const uc_err err = uc_emu_start(uc_, begin, until, 0, maxInstructions);
    if (err != UC_ERR_OK) return std::string("the processor stopped: ") + uc_strerror(err);
    // Unicorn also reports success when the instruction count runs out, so only the instruction
    // pointer tells whether the end was reached. The address in the message is decimal.
    const std::uint32_t eip = Register(UC_X86_REG_EIP);
    if (eip != until) return "the processor stopped at " + std::to_string(eip) + " before reaching the end";
    return {};
}

Emulator::Stop Emulator::RunToAnyOf(std::uint32_t begin, std::span<const std::uint32_t> exits,
                                    std::uint64_t maxInstructions) {
    struct Reach {
        uc_struct* uc;
        std::optional<std::uint32_t> exit;
    } reach{uc_, std::nullopt};
    // Unicorn calls this before the instruction at the exit runs; it records which exit was hit,
    // then asks the engine to stop. It captures nothing, so that it can convert to the plain
    // function pointer Unicorn takes.
    const auto stopAt = [](uc_struct* uc, std::uint64_t address, std::uint32_t, void* user) {
        auto& r = *static_cast<Reach*>(user);
        r.exit = static_cast<std::uint32_t>(address);
        uc_emu_stop(uc);
    };
    std::vector<uc_hook> handles;
    for (const std::uint32_t exit : exits) {
        uc_hook handle = 0;
        Check(uc_hook_add(uc_, &handle, UC_HOOK_CODE, reinterpret_cast<void*>(+stopAt), &reach, exit, exit),
              "uc_hook_add");
        handles.push_back(handle);
    }
    // No instruction the code runs lies at address 0: the run ends at an exit, a fault or the count.
    const uc_err err = uc_emu_start(uc_, begin, 0, 0, maxInstructions);
    // These hooks point at the local `reach`, so they have to go before this function returns, or
    // a later run would write through a dead pointer.
    for (const uc_hook handle : handles) uc_hook_del(uc_, handle);
    if (reach.exit) return {reach.exit, {}};
    if (err != UC_ERR_OK) return {std::nullopt, std::string("the processor stopped: ") + uc_strerror(err)};
    // No exit and no engine error leaves the instruction limit as the usual reason for ending up
    // here.
    return {std::nullopt, "the processor stopped at " + std::to_string(Register(UC_X86_REG_EIP)) + " before any exit"};
}

}  // namespace quindle::test

#include <algorithm>
#include <array>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "limits/limit_table.h"
#include "patches/streaming_memory.h"
#include "support/stock_plants.h"

namespace quindle::test {

namespace {

void Append(std::vector<std::uint8_t>& code, std::initializer_list<std::uint8_t> bytes) {
    code.insert(code.end(), bytes.begin(), bytes.end());
}

void AppendInt(std::vector<std::uint8_t>& code, std::uint32_t v) {
    Append(code, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                  static_cast<std::uint8_t>(v >> 24)});
}

// The code behind the short push, as far as the widening moves it: a valid instruction stream
// (so a disassembler can judge the move and the processor run it) holding a push of the byte
// count and three calls whose displacements the widening adjusts. Each call reaches a routine
// outside the moved code, as the game's do (a call into the moved code would need no
// adjustment): the first is the allocator, the second reaches below the image and the third
// beyond it. The displacements are chosen so that subtracting 3 borrows across one byte, none
// and three. The other instructions carry operands that differ from byte to byte, so a move by
// the wrong distance shows; none holds a value the update looks for elsewhere.
std::vector<std::uint8_t> StockBlock() {
    constexpr std::uint8_t call = 0xE8;
    std::vector<std::uint8_t> code;
    // 0x41078A
    Append(code, {0x89, 0x44, 0x24, 0x10});              // mov [esp+10h], eax
    Append(code, {0xB9, 0xC1, 0xB0, 0xA0, 0x00});        // mov ecx, 0A0B0C1h
    Append(code, {0x8D, 0x91, 0x34, 0x12, 0x00, 0x00});  // lea edx, [ecx+1234h]
    Append(code, {0x83, 0xC4, 0x0C});                    // add esp, 0Ch
    Append(code, {0x4E});                                // dec esi
    Append(code, {0x53});                                // push ebx
    // 0x41079E: the byte count, at 0x4107A2 once the push is widened.
    Append(code, {kPushImm32});
    AppendInt(code, static_cast<std::uint32_t>(IntStockOf(Limit::StreamingMb)) << 20);
    Append(code, {call});  // 0x4107A3
    AppendInt(code, 0x00012301u);
    Append(code, {0xA3, 0x44, 0x2A, 0x7D, 0x00});                    // mov [7D2A44h], eax
    Append(code, {0x85, 0xC0});                                      // test eax, eax
    Append(code, {0x89, 0xC6});                                      // mov esi, eax
    Append(code, {0xBF, 0xB5, 0x01, 0x00, 0x00});                    // mov edi, 1B5h
    Append(code, {0x31, 0xDB});                                      // xor ebx, ebx
    Append(code, {0xC7, 0x44, 0x24, 0x18, 0x2E, 0x00, 0x00, 0x00});  // mov dword [esp+18h], 2Eh
    Append(code, {0x6B, 0xC7, 0x2C});                                // imul eax, edi, 2Ch
    Append(code, {0x8D, 0x4C, 0x86, 0x40});                          // lea ecx, [esi+eax*4+40h]
    Append(code, {0x8B, 0x56, 0x0C});                                // mov edx, [esi+0Ch]
    Append(code, {0x81, 0xCA, 0x00, 0x30, 0x00, 0x00});              // or edx, 3000h
    Append(code, {0x89, 0x56, 0x0C});                                // mov [esi+0Ch], edx
    Append(code, {0x57});                                            // push edi
    Append(code, {0x51});                                            // push ecx
    Append(code, {0x43});                                            // inc ebx
    Append(code, {call});                                            // 0x4107D6
    AppendInt(code, 0xFFFEF5C0u);
    Append(code, {0x83, 0xC4, 0x10});        // add esp, 10h
    Append(code, {0x89, 0x46, 0x24});        // mov [esi+24h], eax
    Append(code, {0x39, 0xE8});              // cmp eax, ebp
    Append(code, {0x0F, 0xB7, 0x4E, 0x06});  // movzx ecx, word [esi+6]
    Append(code, {call});                    // 0x4107E7
    AppendInt(code, 0x01000001u);
    Append(code, {0x89, 0xF0});                    // mov eax, esi
    Append(code, {0x25, 0xF0, 0x7F, 0x00, 0x00});  // and eax, 7FF0h
    return code;
}

}  // namespace

void PlantStockStreamingMemory(ImageBuilder& b) {
    // The short push of the stock game, the code the widening moves, and the padding the
    // moved code's last three bytes land on.
    const std::array<std::uint8_t, 2> push{kPushImm8, static_cast<std::uint8_t>(IntStockOf(Limit::StreamingMb))};
    b.PlantBytes(kStreamingPush, push);
    const std::vector<std::uint8_t> block = StockBlock();
    const std::int32_t first = kStreamingPush + static_cast<std::int32_t>(push.size());
    const auto opcodeBefore = [&](std::int32_t operand) {
        return block.at(static_cast<std::size_t>(operand - first - 1));
    };
    bool fits = first + static_cast<std::int32_t>(block.size()) == kStreamingBlockLast + 1 &&
                opcodeBefore(kStreamingByteCount - kPushWidening) == kPushImm32;
    for (const std::int32_t site : kStreamingDisplacements) fits = fits && opcodeBefore(site) == 0xE8;
    if (!fits) throw std::logic_error("builder: the streaming code does not fit the moved block's sites");
    b.PlantBytes(first, block);
    const std::array<std::uint8_t, kPushWidening> padding{0xCC, 0xCC, 0xCC};  // int3
    b.PlantBytes(kStreamingBlockLast + 1, padding);
}

}  // namespace quindle::test

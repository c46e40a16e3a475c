#include "patches/streaming_memory.h"

#include "pe/image_journal.h"

namespace quindle {

namespace {

// The megabyte count in bytes; 2048 MB gives 0x80000000, which the game reads unsigned.
std::int32_t ByteCount(std::int32_t megabytes) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(megabytes) << 20);
}

// Displacements wrap around as the processor adds them.
std::int32_t Shrunk(std::int32_t displacement) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(displacement) - kPushWidening);
}

void WidenPush(ExecutableImage& image) {
    for (const std::int32_t site : kStreamingDisplacements) image.WriteInt(site, Shrunk(image.ReadInt(site)));
    // From the highest byte down, so every byte is read before the move overwrites it.
    for (std::int32_t i = 0; i < kStreamingBlockLength; ++i) {
        image.WriteByte(kStreamingBlockLast + kPushWidening - i, image.ReadByte(kStreamingBlockLast - i));
    }
    image.WriteByte(kStreamingPush, kPushImm32);
}

}  // namespace

std::int32_t ReadStreamingMemory(const ExecutableImage& image) {
    const std::int32_t operand = image.ReadInt(kStreamingOperand);
    if (image.ReadByte(kStreamingPush) == kPushImm8) return operand & 0xFF;
    return operand;
}

void PatchStreamingMemory(ExecutableImage& image, std::int32_t megabytes) {
    ApplyAsTransaction(image, [megabytes](ExecutableImage& copy) {
        const std::uint8_t opcode = copy.ReadByte(kStreamingPush);
        if (opcode != kPushImm8 && opcode != kPushImm32) {
            throw Refusal(
                "The streaming memory cannot be changed: this executable does not hold the push of the "
                "megabyte count. Nothing was changed.");
        }
        if (opcode == kPushImm8) WidenPush(copy);
        copy.WriteInt(kStreamingOperand, megabytes);
        copy.WriteInt(kStreamingByteCount, ByteCount(megabytes));
    });
}

}  // namespace quindle

/*
 * Reads one pushed operand from the image, sized by its opcode.
 */
#include "core/streaming_memory.h"

namespace quindle {

std::int32_t ReadStreamingMemory(const ExecutableImage& image) {
    const std::int32_t operand = image.ReadInt(kStreamingOperand);
    // A short push has one operand byte; the other three lie past it.
    if (image.ReadByte(kStreamingPush) == kPushImm8) return operand & 0xFF;
    return operand;
}

}  // namespace quindle

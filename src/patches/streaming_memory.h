// Streaming memory: the megabyte count pushed by the game's instruction at 0x410788, and
// the byte count the code behind it keeps.
#pragma once

#include <array>
#include <cstdint>

#include "patches/sites/streaming_memory_sites.h"
#include "pe/image.h"

namespace quindle {

// The megabyte count: the operand's low byte (0..255) while the push has the short form.
std::int32_t ReadStreamingMemory(const ExecutableImage& image);

// Writes a checked megabyte count (45..2048) and its byte count, first widening the push
// when it still has the short form (once per executable). Runs as a transaction: when the
// instruction is neither form of the push (Refusal), or a site is outside the image
// (InvalidOffsetAbort), nothing is written.
void PatchStreamingMemory(ExecutableImage& image, std::int32_t megabytes);

}  // namespace quindle

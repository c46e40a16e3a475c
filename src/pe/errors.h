// The two ways core stops a routine: the fatal invalid-offset path, and a refusal
// of our own. Core never shows anything; the front ends turn these into messages.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quindle {

// The text shown when an address cannot be placed in the image, e.g.
// "ERROR: 0x4C0284 is NOT a valid offset! Quitting...".
std::string ReportInvalidOffset(std::int32_t address);

// An address or value as the refusals name it, e.g. "0x92D4C8".
std::string HexText(std::uint32_t value);

// Raised where an address (or a patch site) cannot be used; the program ends
// after showing message(). Nothing catches it inside core.
class InvalidOffsetAbort : public std::runtime_error {
public:
    explicit InvalidOffsetAbort(std::int32_t address)
        : std::runtime_error(ReportInvalidOffset(address)), address_(address) {}
    std::int32_t Address() const { return address_; }

private:
    std::int32_t address_;
};

// The image does not hold what we need (no section table, an anchor missing,
// a file too short). Thrown before anything has been written.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quindle

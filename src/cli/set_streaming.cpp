/*
 * Checks the streaming memory size and patches it into the image. Validate stores the value, from
 * the option or else the executable, and Apply writes what was stored, so Validate must come
 * first.
 */
#include "cli/set_groups.h"
#include "patches/streaming_memory.h"

namespace quindle::cli {

namespace {

class StreamingGroup : public SetGroup {
public:
    StreamingGroup() : SetGroup(LimitGroup::Streaming) {}

    std::string InvalidMessage(const std::string& text) const override {
        return "streaming: " + text + ": Can't allocate less than 45 MB or more than 2 GB!";
    }

    void Validate(const CurrentValues& current) override {
        value_ = static_cast<std::int32_t>(CheckedValues(current)[Limit::StreamingMb]);
    }

    void Apply(ExecutableImage& image) override { PatchStreamingMemory(image, value_); }

private:
    std::int32_t value_ = 0;
};

}  // namespace

std::unique_ptr<SetGroup> MakeStreamingGroup() { return std::make_unique<StreamingGroup>(); }

}  // namespace quindle::cli

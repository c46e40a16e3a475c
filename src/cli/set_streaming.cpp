#include "cli/set_groups.h"
#include "core/streaming_memory.h"

namespace quindle::cli {

namespace {

class StreamingGroup : public SetGroup {
public:
    const char* Name() const override { return "streaming"; }

    void AddOptions(CLI::App& command) override {
        command.add_option("--streaming-mb", megabytes_, "streaming memory in MB (45 .. 2048)")->group("streaming");
    }

    bool Given() const override { return megabytes_.has_value(); }

    std::vector<OptionText> OptionTexts() override { return {{"--streaming-mb", &megabytes_}}; }

    std::string InvalidMessage(const std::string& text) const override {
        return "streaming: " + text + ": Can't allocate less than 45 MB or more than 2 GB!";
    }

    void Validate(const CurrentValues& current) override {
        try {
            value_ = CheckedInteger(megabytes_, current.streamingMb, kStreamingRange);
        } catch (const InvalidValue& invalid) {
            throw UsageError(InvalidMessage(invalid.what()));
        }
    }

    void Apply(ExecutableImage& image) override { PatchStreamingMemory(image, value_); }

private:
    std::optional<std::string> megabytes_;
    std::int32_t value_ = 0;
};

}  // namespace

std::unique_ptr<SetGroup> MakeStreamingGroup() { return std::make_unique<StreamingGroup>(); }

}  // namespace quindle::cli

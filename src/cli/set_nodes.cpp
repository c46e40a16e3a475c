#include "cli/set_groups.h"
#include "core/node_limits.h"

namespace quindle::cli {

namespace {

// The options in the order of kNodeSites.
constexpr std::array<const char*, kNodeSites.size()> kNodeOptions{"--ptr-nodes", "--entry-nodes", "--col-models",
                                                                  "--object-nodes"};
constexpr std::array<const char*, kNodeSites.size()> kNodeHelp{
    "pointer nodes (50000 or more)", "entry info nodes (3200 or more)", "collision models (4400 or more)",
    "object pointers (460 or more)"};

class NodesGroup : public SetGroup {
public:
    const char* Name() const override { return "nodes"; }

    void AddOptions(CLI::App& command) override {
        for (std::size_t i = 0; i < kNodeSites.size(); ++i) {
            command.add_option(kNodeOptions[i], given_[i], kNodeHelp[i])->group("nodes");
        }
    }

    bool Given() const override {
        for (const auto& option : given_) {
            if (option) return true;
        }
        return false;
    }

    std::vector<OptionText> OptionTexts() override {
        std::vector<OptionText> texts;
        for (std::size_t i = 0; i < kNodeSites.size(); ++i) texts.push_back({kNodeOptions[i], &given_[i]});
        return texts;
    }

    std::string InvalidMessage(const std::string& text) const override { return "nodes: " + text + kValueInvalid; }

    // In the window's order; the first failure ends the check and names its text.
    void Validate(const CurrentValues& current) override {
        try {
            for (std::size_t i = 0; i < kNodeSites.size(); ++i) {
                values_[i] = CheckedInteger(given_[i], current.nodes[i], kNodeSites[i].range);
            }
        } catch (const InvalidValue& invalid) {
            throw UsageError(InvalidMessage(invalid.what()));
        }
    }

    void Apply(ExecutableImage& image) override { WriteNodeLimits(image, values_); }

private:
    std::array<std::optional<std::string>, kNodeSites.size()> given_;
    NodeLimits values_{};
};

}  // namespace

std::unique_ptr<SetGroup> MakeNodesGroup() { return std::make_unique<NodesGroup>(); }

}  // namespace quindle::cli

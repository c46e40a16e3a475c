#include "cli/set_groups.h"
#include "core/node_limits.h"

namespace quindle::cli {

namespace {

// The options in the order of kNodeSites.
// Its values in the order of its rows, which is the order of kNodeSites.
class NodesGroup : public SetGroup {
public:
    NodesGroup() : SetGroup(LimitGroup::Nodes) {}

    std::string InvalidMessage(const std::string& text) const override { return "nodes: " + text + kValueInvalid; }

    // In the window's order; the first failure ends the check and names its text.
    void Validate(const CurrentValues& current) override {
        try {
            for (std::size_t i = 0; i < kNodeSites.size(); ++i) {
                values_[i] = CheckedInteger(Text(i), current.nodes[i], kNodeSites[i].range);
            }
        } catch (const InvalidValue& invalid) {
            throw UsageError(InvalidMessage(invalid.what()));
        }
    }

    void Apply(ExecutableImage& image) override { WriteNodeLimits(image, values_); }

private:
    NodeLimits values_{};
};

}  // namespace

std::unique_ptr<SetGroup> MakeNodesGroup() { return std::make_unique<NodesGroup>(); }

}  // namespace quindle::cli

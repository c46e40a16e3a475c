#include "cli/set_groups.h"
#include "patches/node_limits.h"

namespace quindle::cli {

namespace {

class NodesGroup : public SetGroup {
public:
    NodesGroup() : SetGroup(LimitGroup::Nodes) {}

    std::string InvalidMessage(const std::string& text) const override { return "nodes: " + text + kValueInvalid; }

    // In the window's order; the first failure ends the check and names its text.
    void Validate(const CurrentValues& current) override {
        const PerLimit<double> v = CheckedValues(current);
        for (std::size_t i = 0; i < values_.size(); ++i) values_[i] = static_cast<std::int32_t>(v[kNodeSites[i].limit]);
    }

    void Apply(ExecutableImage& image) override { WriteNodeLimits(image, values_); }

private:
    NodeLimits values_{};
};

}  // namespace

std::unique_ptr<SetGroup> MakeNodesGroup() { return std::make_unique<NodesGroup>(); }

}  // namespace quindle::cli

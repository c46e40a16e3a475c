#include "cli/show_command.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/exit_codes.h"
#include "core/limit_table.h"
#include "core/open_sequence.h"
#include "core/path_text.h"
#include "text/text.h"

namespace quindle::cli {

namespace {

using Json = nlohmann::ordered_json;

// A limit's current value: a whole number for an integer limit; a float goes out as the double it
// widens to exactly, so it round-trips; null where its anchor is missing.
Json ValueOf(const LimitRow& row, const CurrentValues& v) {
    const std::optional<double> value = row.current(v);
    if (!value) return nullptr;
    return LimitJson(row, *value);
}

}  // namespace

Json LimitJson(const LimitRow& row, double value) {
    return row.IsFloat() ? Json(value) : Json(static_cast<std::int64_t>(value));
}

Json ShowJson(const std::string& path, const ExecutableImage& image, const CurrentValues& v) {
    Json json{
        {"file", path},
        {"size", image.GetImageSize()},
        {"variant", VariantName(v.variant)},
        {"size_variant", v.sizeVariant},
        {"redirected", v.redirected},
    };
    for (const LimitRow& row : kLimitTable) {
        Json& holder = row.object ? json[row.object] : json;
        holder[row.key] = ValueOf(row, v);
    }
    return json;
}

namespace {

// The texts the window's fields would hold (with '.' as decimal separator).
std::string FieldText(const std::optional<float>& value) {
    return value ? FormatFloat(".##", *value, '.') : "not found";
}

std::string FieldText(const std::optional<std::int32_t>& value) {
    return value ? std::to_string(*value) : "not found";
}

void PrintText(std::ostream& out, const std::string& path, const ExecutableImage& image,
               const CurrentValues& v) {
    const auto bound = [&](float Bounds::*member) {
        return v.bounds ? std::optional<float>((*v.bounds).*member) : std::nullopt;
    };
    out << "file:        " << path << "\n"
        << "size:        " << image.GetImageSize() << " bytes" << (v.sizeVariant ? " (told by its length)" : "")
        << "\n"
        << "variant:     " << VariantName(v.variant) << "\n"
        << "redirected:  " << (v.redirected ? "yes" : "no") << "\n"
        << "boundaries:  N " << FieldText(bound(&Bounds::north)) << "  S " << FieldText(bound(&Bounds::south))
        << "  E " << FieldText(bound(&Bounds::east)) << "  W " << FieldText(bound(&Bounds::west)) << "  Z "
        << FieldText(v.height) << "\n"
        << "map limits:  IDE " << FieldText(v.objects.ide) << "  TOBJ " << FieldText(v.objects.tobj) << "  2dfx "
        << FieldText(v.objects.twoDfx) << "  ID " << FieldText(v.ids.ids) << "  TXD " << FieldText(v.ids.txds)
        << "\n"
        << "IPL:         STC " << v.ipl.shownStatic << "  DYN " << v.ipl.shownDynamic << "  DRW "
        << FloatToStrF(v.ipl.drawDistance, FloatFormat::General, 7, 3, '.') << "\n"
        << "streaming:   " << v.streamingMb << " MB\n"
        << "nodes:       PTR " << v.nodes[0] << "  ENT " << v.nodes[1] << "  COL " << v.nodes[2] << "  OBJ "
        << v.nodes[3] << "\n";
}

}  // namespace

int RunShow(const std::string& path, bool json, std::ostream& out, std::ostream& err) {
    ExecutableImage image;
    std::string why;
    if (!image.LoadImage(PathFromUtf8(path), FileAccess::ReadOnly, &why)) {
        err << "quindle-cli: cannot read " << path << ": " << why << "\n";
        return kFileError;
    }
    try {
        const CurrentValues values = ReadCurrentValues(image);
        if (json) {
            out << ShowJson(path, image, values).dump(2) << "\n";
        } else {
            PrintText(out, path, image, values);
        }
        return kDone;
    } catch (const Refusal& refusal) {
        err << "quindle-cli: " << path << ": " << refusal.what() << "\n";
    } catch (const InvalidOffsetAbort& abort) {
        err << "quindle-cli: " << path << ": " << abort.what() << "\n";
    }
    return kNotSupported;
}

}  // namespace quindle::cli

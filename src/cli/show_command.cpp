#include "cli/show_command.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/exit_codes.h"
#include "core/open_sequence.h"
#include "core/path_text.h"
#include "text/text.h"

namespace quindle::cli {

namespace {

using Json = nlohmann::ordered_json;

template <typename T>
Json OrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Floats go out as the doubles they widen to exactly, so they round-trip.
Json OrNull(const std::optional<float>& value) {
    return value ? Json(static_cast<double>(*value)) : Json(nullptr);
}

Json ToJson(const std::string& path, const ExecutableImage& image, const CurrentValues& v) {
    Json bounds = {{"north", nullptr}, {"south", nullptr}, {"east", nullptr}, {"west", nullptr},
                   {"height", OrNull(v.height)}};
    if (v.bounds) {
        bounds["north"] = static_cast<double>(v.bounds->north);
        bounds["south"] = static_cast<double>(v.bounds->south);
        bounds["east"] = static_cast<double>(v.bounds->east);
        bounds["west"] = static_cast<double>(v.bounds->west);
    }
    Json nodes = Json::object();
    for (std::size_t i = 0; i < kNodeSites.size(); ++i) nodes[kNodeSites[i].name] = v.nodes[i];
    return Json{
        {"file", path},
        {"size", image.GetImageSize()},
        {"variant", VariantName(v.variant)},
        {"size_variant", v.sizeVariant},
        {"redirected", v.redirected},
        {"bounds", bounds},
        {"map",
         {{"ide", OrNull(v.objects.ide)},
          {"tobj", OrNull(v.objects.tobj)},
          {"2dfx", OrNull(v.objects.twoDfx)},
          {"ids", OrNull(v.ids.ids)},
          {"txds", OrNull(v.ids.txds)}}},
        {"ipl",
         {{"static", v.ipl.shownStatic},
          {"dynamic", v.ipl.shownDynamic},
          {"draw_distance", static_cast<double>(v.ipl.drawDistance)}}},
        {"streaming_mb", v.streamingMb},
        {"nodes", nodes},
    };
}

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
            out << ToJson(path, image, values).dump(2) << "\n";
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

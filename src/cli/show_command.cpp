/*
 * Prints the current limits of an executable as text or JSON without changing the file. RunShow
 * loads the image and reads the values once, then hands the same CurrentValues to ShowJson or
 * PrintText. Both go by the rows of the limits table, so a row added there reaches the JSON by
 * itself, while the text form also needs a label and a line for its group.
 */
#include "cli/show_command.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/exit_codes.h"
#include "io/path_text.h"
#include "limits/limit_checks.h"
#include "limits/limit_table.h"
#include "patches/open_sequence.h"
#include "text/text.h"

namespace quindle::cli {

namespace {

using Json = nlohmann::ordered_json;

// A limit's current value: a whole number for an integer limit; a float goes out as the double it
// widens to exactly, so it round-trips; null where its anchor is missing.
Json ValueOf(const LimitRow& row, const CurrentValues& v) {
    const std::optional<double> value = v.values[row.limit];
    if (!value) return nullptr;
    return LimitJson(row, *value);
}

}  // namespace

Json LimitJson(const LimitRow& row, double value) {
    // The cast makes the JSON say 10000 rather than 10000.0.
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
        // A row with an object name goes into that nested object, which operator[] creates at its
        // first row; one without goes to the top level. So ide lands under "map" and streaming_mb
        // beside "file". The reference is taken anew for each row because adding keys to an
        // ordered_json can move its elements.
        Json& holder = row.object ? json[row.object] : json;
        holder[row.key] = ValueOf(row, v);
    }
    return json;
}

namespace {

// The text form: a line per group, each value under a short label.
struct ShowLine {
    LimitGroup group;
    const char* heading;
};
constexpr std::array<ShowLine, 5> kShowLines{{
    {LimitGroup::Bounds, "boundaries:  "},
    {LimitGroup::Map, "map limits:  "},
    {LimitGroup::Ipl, "IPL:         "},
    {LimitGroup::Streaming, "streaming:   "},
    {LimitGroup::Nodes, "nodes:       "},
}};
// Looked up by limit in PrintText, so the labels must keep the order of the limits; one out of
// place would stand before another limit's value.
constexpr PerLimit<const char*> kShowLabels{{"N ", "S ", "E ", "W ", "Z ", "IDE ", "TOBJ ", "2dfx ", "ID ", "TXD ",
                                             "STC ", "DYN ", "DRW ", "", "PTR ", "ENT ", "COL ", "OBJ "}};

// A value as the window's field would hold it (with '.' as decimal separator).
std::string ShownText(const LimitRow& row, const std::optional<double>& value) {
    // Stands where the JSON form has null.
    if (!value) return "not found";
    return FieldText(row, *value, '.') + (row.limit == Limit::StreamingMb ? " MB" : "");
}

void PrintText(std::ostream& out, const std::string& path, const ExecutableImage& image, const CurrentValues& v) {
    out << "file:        " << path << "\n"
        << "size:        " << image.GetImageSize() << " bytes" << (v.sizeVariant ? " (told by its length)" : "") << "\n"
        << "variant:     " << VariantName(v.variant) << "\n"
        << "redirected:  " << (v.redirected ? "yes" : "no") << "\n";
    for (const ShowLine& line : kShowLines) {
        out << line.heading;
        // Empty for the first value, so the gap falls only between values.
        const char* gap = "";
        for (const LimitRow& row : RowsOf(line.group)) {
            out << gap << kShowLabels[row.limit] << ShownText(row, v.values[row.limit]);
            gap = "  ";
        }
        out << "\n";
    }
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
        // Read before anything is printed, so a refusal here leaves no partial output.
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
    // Reached only after one of the two handlers above, which share this exit code.
    return kNotSupported;
}

}  // namespace quindle::cli

#include "profiles/limits_profile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>
#include <string_view>
#include <vector>

#include "io/file_io.h"
#include "io/path_text.h"
#include "limits/limit_checks.h"

namespace quindle {

namespace {

// Objects keep their keys in the file's order, so the first fault in the file is the one named.
using Json = nlohmann::ordered_json;

// A profile nests two levels; what an ignored key holds may nest this deep.
constexpr int kDeepest = 64;

// What `show --json` prints beside the values; a profile may hold them.
constexpr std::array<std::string_view, 5> kIgnoredKeys{"file", "size", "variant", "size_variant", "redirected"};

class ProfileReader {
public:
    explicit ProfileReader(const std::string& file) : file_(file) {}

    ProfileValues Read() const {
        const Json profile = Parse();
        if (!profile.is_object()) Fail("not one JSON object (the file holds " + Article(profile) + ")");
        ProfileValues values;
        for (const auto& [key, value] : profile.items()) {
            if (value.is_null() || IsIgnored(key)) continue;
            if (const LimitRow* field = Find(nullptr, key)) {
                values[field->limit] = Value(*field, value);
            } else if (IsObjectKey(key)) {
                if (!value.is_object()) Fail(key + ": " + Article(value) + " where an object belongs");
                for (const auto& [inner, innerValue] : value.items()) {
                    const LimitRow* innerField = Find(key.c_str(), inner);
                    if (!innerField) Fail("unknown key " + Quoted(inner) + " in " + key);
                    if (!innerValue.is_null()) values[innerField->limit] = Value(*innerField, innerValue);
                }
            } else {
                Fail("unknown key " + Quoted(key));
            }
        }
        return values;
    }

private:
    [[noreturn]] void Fail(const std::string& why) const {
        throw ProfileError(ProfileError::Kind::Invalid, "profile " + file_ + ": " + why);
    }

    Json Parse() const {
        std::vector<std::uint8_t> bytes;
        if (const FileResult read = ReadWholeFile(PathFromUtf8(file_), bytes); !read) {
            throw ProfileError(ProfileError::Kind::Unreadable, read.error + " (--profile)");
        }
        // The library keeps the last of two equal keys; a profile that says two things is refused instead.
        // The keys of the object opened at depth d come at depth d + 1 (objects inside a discarded one
        // report no end, so the depth is the only sure guide).
        std::vector<std::set<std::string>> keysAt;
        std::optional<std::string> twice;
        // Copies of the library's values recurse, so a file nested without end would exhaust the stack:
        // containers that deep are discarded unread, and the profile refused.
        bool tooDeep = false;
        const Json::parser_callback_t check = [&](int depth, Json::parse_event_t event, Json& parsed) {
            const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
            if (opens && depth >= kDeepest) {
                tooDeep = true;
                return false;
            }
            if (event == Json::parse_event_t::object_start) {
                keysAt.resize(depth + 2);
                keysAt[depth + 1].clear();
            }
            // (Keys inside discarded containers are not kept, so not counted.)
            const bool kept = static_cast<std::size_t>(depth) < keysAt.size();
            if (event == Json::parse_event_t::key && kept && !keysAt[depth].insert(parsed.get<std::string>()).second &&
                !twice) {
                twice = parsed.get<std::string>();
            }
            return true;
        };
        Json profile;
        try {
            profile = Json::parse(bytes.begin(), bytes.end(), check);
        } catch (const Json::parse_error& e) {
            Fail("not JSON: " + Untagged(e));
        } catch (const Json::exception& e) {
            Fail(Untagged(e));  // a number too large for a double
        }
        if (tooDeep) Fail("nested more than " + std::to_string(kDeepest) + " levels deep");
        if (twice) Fail("the key " + Quoted(*twice) + " appears twice in one object");
        return profile;
    }

    // The library's text after its "[json.exception.…] " tag.
    static std::string Untagged(const Json::exception& e) {
        const std::string what = e.what();
        const auto tagEnd = what.find("] ");
        return tagEnd == std::string::npos ? what : what.substr(tagEnd + 2);
    }

    static bool IsIgnored(const std::string& key) {
        return std::find(kIgnoredKeys.begin(), kIgnoredKeys.end(), key) != kIgnoredKeys.end();
    }

    static bool IsObjectKey(const std::string& key) {
        return std::any_of(kLimitTable.begin(), kLimitTable.end(),
                           [&](const LimitRow& field) { return field.object && key == field.object; });
    }

    static const LimitRow* Find(const char* object, const std::string& key) {
        for (const LimitRow& field : kLimitTable) {
            const bool sameObject = object ? field.object && std::string_view(object) == field.object : !field.object;
            if (sameObject && key == field.key) return &field;
        }
        return nullptr;
    }

    static std::string Quoted(const std::string& key) { return Json(key).dump(); }

    static std::string Article(const Json& value) {
        const std::string type = value.type_name();
        return (type == "array" || type == "object" ? "an " : "a ") + type;
    }

    double Value(const LimitRow& field, const Json& value) const {
        const std::string where = field.KeyName() + ": ";
        if (!value.is_number()) Fail(where + Article(value) + " where a number belongs");
        const std::string text = field.IsFloat() ? NumberText(value.get<double>()) : IntegerText(field, value);
        try {
            return CheckedValue(field, {text}, kCommandLineNumbers);
        } catch (const EConvertError&) {
            Fail(where + value.dump() + " is out of range (" + field.RangeText() + ")");
        }
    }

    // An integer field takes a number whose value is whole and within the signed 32-bit range.
    std::string IntegerText(const LimitRow& field, const Json& value) const {
        const std::string where = field.KeyName() + ": " + value.dump();
        const double number = value.get<double>();
        if (value.is_number_float() && number != std::floor(number)) Fail(where + " is not a whole number");
        const bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= std::uint64_t{kIntMax}
                          : value.is_number_integer()
                              ? value.get<std::int64_t>() >= -2147483648LL && value.get<std::int64_t>() <= kIntMax
                              : number >= -2147483648.0 && number <= 2147483647.0;
        if (!fits) Fail(where + " is outside the 32-bit range");
        return std::to_string(value.is_number_float() ? static_cast<std::int64_t>(number) : value.get<std::int64_t>());
    }

    const std::string& file_;
};

}  // namespace

ProfileValues ReadProfile(const std::string& file) { return ProfileReader(file).Read(); }

std::string NumberText(double value) {
    std::array<char, 400> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return std::string(text.data(), end);
}

double FurthestOut(const LimitRow& row, double from, std::span<const double> given) {
    double furthest = from;
    for (const double value : given) {
        if (!row.AsFarOut(furthest, value)) furthest = value;
    }
    return furthest;
}

}  // namespace quindle

/*
 * Splits one line into fields in a single forward pass and joins fields back into a line. The pass
 * shares one index: the quoted-field reader advances it by reference, and the splitter resumes
 * from where it stops.
 */
#include "text/comma_text.h"

namespace quindle {

namespace {

constexpr char kQuote = '"';
constexpr char kDelimiter = ',';

// Bytes above 127 are text, not blanks: compare as unsigned.
bool IsBlank(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

bool EndsField(char c) { return static_cast<unsigned char>(c) <= 32 || c == kDelimiter; }

// Reads a quoted field starting at the opening quote; `i` is left after the closing quote.
std::string QuotedField(std::string_view text, std::size_t& i) {
    std::string field;
    ++i;  // the opening quote
    while (i < text.size()) {
        if (text[i] == kQuote) {
            if (i + 1 < text.size() && text[i + 1] == kQuote) {
                field.push_back(kQuote);
                i += 2;
                continue;
            }
            ++i;  // the closing quote
            return field;
        }
        field.push_back(text[i]);
        ++i;
    }
    return field;
}

}  // namespace

std::vector<std::string> SplitCommaText(std::string_view line) {
    std::vector<std::string> fields;
    SplitCommaText(line, fields);
    return fields;
}

void SplitCommaText(std::string_view line, std::vector<std::string>& fields) {
    // A NUL ends the text, as it ends the line.
    const std::string_view text = line.substr(0, line.find('\0'));
    // The text is still read after this, so `line` must not view a string held in `fields`.
    fields.clear();
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && IsBlank(text[i])) ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        if (text[i] == kQuote) {
            fields.push_back(QuotedField(text, i));
        } else {
            // A quote inside an unquoted field is plain text: a"b stays one field. An empty run
            // here means a comma, which is consumed below, so the loop always advances.
            const std::size_t start = i;
            while (i < text.size() && !EndsField(text[i])) ++i;
            fields.emplace_back(text.substr(start, i - start));
        }
        skipBlanks();
        if (i < text.size() && text[i] == kDelimiter) {
            // The loop ends after a final comma, so its empty field is added here: "a," gives "a"
            // and "", but "a, " gives only "a".
            if (i + 1 == text.size()) fields.emplace_back();
            ++i;
            skipBlanks();
        }
    }
}

std::string JoinCommaText(const std::vector<std::string>& fields) {
    std::string text;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f > 0) text.push_back(kDelimiter);
        const std::string& field = fields[f];
        bool needsQuotes = false;
        for (const char c : field) {
            if (static_cast<unsigned char>(c) <= 32 || c == kQuote || c == kDelimiter) {
                needsQuotes = true;
                break;
            }
        }
        // An empty field is written as nothing: "a" and "" become "a,", which splits back into
        // both.
        if (!needsQuotes) {
            text += field;
            continue;
        }
        text.push_back(kQuote);
        for (const char c : field) {
            if (c == kQuote) text.push_back(kQuote);
            text.push_back(c);
        }
        text.push_back(kQuote);
    }
    return text;
}

}  // namespace quindle

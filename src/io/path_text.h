// File names as text: the command line, messages and JSON carry them as UTF-8. On Windows a path
// is wide characters, and its narrow string() would go through the ANSI code page and lose every
// character outside it, so a path is made from UTF-8 and turned back into UTF-8 here alone.
// On Linux both are the bytes as they are.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quindle {

inline std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace quindle

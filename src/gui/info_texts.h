// The explanation behind each "Info" button of the main window: one entry per button, shown
// in the application's message box under its caption.
#pragma once

#include <span>
#include <string_view>

namespace quindle::gui {

struct InfoText {
    std::string_view button;      // the Info button's name
    std::string_view field;       // the edit field it explains
    std::string_view fieldLabel;  // that field's label
    std::string_view caption;
    std::string_view text;
};

// All 19 entries, in the order of the window's fields.
std::span<const InfoText> InfoTexts();

// The entry of one Info button; throws std::out_of_range for a name that has none.
const InfoText& InfoTextFor(std::string_view button);

}  // namespace quindle::gui

// Where the main window shows each limit of the table: its field's caption and place. The field's
// object name is its row's `control`; a new limit is a row there and a place here.
#pragma once

#include <QRect>

#include "gui/labeled_edit.h"
#include "limits/limit_table.h"

namespace quindle::gui {

struct FieldPlace {
    const char* caption = nullptr;  // on the label right of the box
    QRect bounds;
    int labelSpacing = LabeledEdit::kDefaultLabelSpacing;  // pixels between box and label
};

inline constexpr PerLimit<FieldPlace> kFieldPlaces = [] {
    using enum Limit;
    PerLimit<FieldPlace> places;
    places[West] = {"W", {8, 72, 73, 21}};
    places[East] = {"E", {8, 96, 73, 21}};
    places[North] = {"N", {8, 120, 73, 21}};
    places[South] = {"S", {8, 144, 73, 21}};
    places[Height] = {"Z", {8, 168, 73, 21}};

    places[Ide] = {"IDE", {160, 72, 73, 21}};
    places[Ids] = {"ID", {160, 96, 73, 21}};
    places[Txds] = {"TXD", {160, 120, 73, 21}};
    places[TwoDfx] = {"2dfx", {160, 144, 73, 21}};
    places[Tobj] = {"TOBJ", {160, 168, 73, 21}};

    places[IplDynamic] = {"DYN", {8, 248, 49, 21}};
    places[IplStatic] = {"STC", {8, 272, 49, 21}};
    places[DrawDistance] = {"DRW", {8, 296, 49, 21}};

    // The label stands right of the streaming arrows, which are not attached to the box.
    places[StreamingMb] = {"MB", {160, 224, 65, 21}, 19};

    places[PtrNodes] = {"PTR", {160, 280, 73, 21}};
    places[EntryNodes] = {"ENT", {160, 304, 73, 21}};
    places[ColModels] = {"COL", {160, 328, 73, 21}};
    places[ObjectNodes] = {"OBJ", {160, 352, 73, 21}};
    return places;
}();

constexpr bool EveryLimitHasAPlace() {
    for (const FieldPlace& place : kFieldPlaces) {
        if (place.caption == nullptr || place.bounds.isEmpty()) return false;
    }
    return true;
}
static_assert(EveryLimitHasAPlace(), "each row of kLimitTable has its field's place in kFieldPlaces");

}  // namespace quindle::gui

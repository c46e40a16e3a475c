// What an opened executable holds of every limit, as the main window shows it and the command
// line prints and keeps it: the values read by the open (patches/open_sequence.h).
#pragma once

#include "limits/limit_table.h"
#include "pe/image.h"

namespace quindle {

struct CurrentValues {
    Variant variant = Variant::Reference;
    bool sizeVariant = false;
    bool redirected = false;
    // Indexed by Limit. Absent where its anchor is missing: the object counts without
    // ObjectCountAnchor, the bounds without BoundsAnchor, the height without HeightAnchor,
    // the ID and TXD counts without theirs. The values at fixed addresses are always there.
    LimitValues values;
};

}  // namespace quindle

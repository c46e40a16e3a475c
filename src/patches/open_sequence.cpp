#include "core/open_sequence.h"

#include "core/section_table.h"
#include "core/streaming_memory.h"

namespace quindle {

CurrentValues ReadCurrentValues(ExecutableImage& image) {
    CheckSectionTable(image);
    CurrentValues values;
    values.objects = ReadObjectLimits(image);
    values.bounds = ReadBounds(image);
    values.height = ReadHeight(image);
    values.ids = ReadIdLimits(image);
    ReadSectionTable(image);
    values.variant = image.DetectVariant();
    values.sizeVariant = image.IsSizeVariant();
    values.redirected = IsRedirected(image);
    values.ipl = ReadIplLimits(image);
    values.streamingMb = ReadStreamingMemory(image);
    values.nodes = ReadNodeLimits(image);
    return values;
}

}  // namespace quindle

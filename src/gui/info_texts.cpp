/*
 * Holds the explanations in a table fixed at compile time and gives it out in two ways: whole, as
 * a span, or one entry at a time, looked up by button name. Both functions only read the table, so
 * they need no set-up and no order of calls. The main window's ShowInfo passes the clicked
 * button's object name to the lookup and hands the entry's text and caption to the message box, so
 * a button renamed in the window must be renamed here too. The ranges quoted in the texts are
 * prose that neither function reads.
 */
#include "gui/info_texts.h"

#include <array>
#include <stdexcept>
#include <string>

namespace quindle::gui {

namespace {

// Texts are kept word for word as the users know them, odd spacing included.
constexpr std::array<InfoText, 19> kInfoTexts{{
    // Boundaries
    {"WestInfo", "WestBound", "W", "West Boundary",
     "West Boundary - multiple instances\n"
     "\n"
     "The physical boundaries of the game are dictated by several\n"
     "functions and data values, requiring the manipulation of over\n"
     "2000 bytes of data to change.\n"
     "\n"
     "Valid values range from the game default of -2400 to -1000000,\n"
     "which is equal to 620 miles west of the Vice City main area."},
    {"EastInfo", "EastBound", "E", "East Boundary",
     "East Boundary - multiple instances\n"
     "\n"
     "The physical boundaries of the game are dictated by several\n"
     "functions and data values, requiring the manipulation of over\n"
     "2000 bytes of data to change.\n"
     "\n"
     "Valid values range from the game default of 1600 to 1000000,\n"
     "which is equal to 620 miles east of the Vice City main area."},
    {"NorthInfo", "NorthBound", "N", "North Boundary",
     "North Boundary - multiple instances\n"
     "\n"
     "The physical boundaries of the game are dictated by several\n"
     "functions and data values, requiring the manipulation of over\n"
     "2000 bytes of data to change.\n"
     "\n"
     "Valid values range from the game default of 2000 to 1000000,\n"
     "which is equal to 620 miles north of the Vice City main area."},
    {"SouthInfo", "SouthBound", "S", "South Boundary",
     "South Boundary - multiple instances\n"
     "\n"
     "The physical boundaries of the game are dictated by several\n"
     "functions and data values, requiring the manipulation of over\n"
     "2000 bytes of data to change.\n"
     "\n"
     "Valid values range from the game default of -2000 to -1000000,\n"
     "which is equal to 620 miles south of the Vice City main area."},
    {"HeightInfo", "HeightBound", "Z", "Height Boundary",
     "Maximum Height for Aircraft - 4 byte\n"
     "\n"
     "This value is the maximum height that can be flown before\n"
     "encountering a barrier that repels the aircraft downward.\n"
     "\n"
     "Valid values range from the game default of 80 to 80000.\n"
     "At the equivalent altitude on Earth, this is the lower boundary\n"
     "of space."},
    // Map limits
    {"IDEInfo", "IDEs", "IDE", "IDE Objects",
     "IDE Objects - multiple instances (280 bytes)\n"
     "\n"
     "Maximum number of object definitions. Each IDE object definition\n"
     "occupies 68 bytes of memory space. The required memory, to the\n"
     "next multiple of 4096, is automatically added to the end of the\n"
     "executable.\n"
     "\n"
     "Valid values range from the game default of 3885 to 32768.\n"
     "There are 3809 original objects in Vice City, so to find your\n"
     "new object limit, add the number of objects in your mod to 3809."},
    {"IDInfo", "IDs", "ID", "ID Numbers",
     "ID Numbers - multiple instances (6291 bytes)\n"
     "\n"
     "Sets the highest ID allowed in the game and adjusts the static memory allocation.\n"
     "Valid values range from the game default of 6500 to 32767, the highest possible for a signed word. "
     "This may be increased in the future."},
    {"TXDInfo", "TXDs", "TXD", "TXD Numbers",
     "TXD Numbers - multiple instances (3160 bytes)\n"
     "\n"
     "Maximum number of TXDs allowed in gta3.img. When Vice City loads TXD objects,\n"
     " it assigns ID numbers to them just above the rangeused for map objects. "
     "Valid values range from the game default of 1385 to 32700."},
    {"Info2dfx", "Obj2dfx", "2dfx", "2dfx Objects",
     "2dfx Objects - multiple instances (40 bytes)\n"
     "\n"
     "Maximum number of 2dfx objects allowed in the game. These are all the things like lights\n"
     "declared in the 2dfx section of an IDE file. "
     "Valid values range from the game default of 1210 to 100000."},
    {"TobjInfo", "Tobjs", "TOBJ", "Tobj Objects",
     "Time Objects - multiple instances (52 bytes)\n"
     "\n"
     "Maximum number of time-defined Tobj objects allowed in the game.\n"
     "Valid values range from the game default of 385 to 32768."},
    // Streaming memory
    {"StrMemInfo", "StrMem", "MB", "Streaming Memory",
     "Streaming Memory - multiple instances (108 bytes)\n"
     "\n"
     "Total streaming memory allocation. "
     "Setting this number too low (or too high and memory runs out) will cause game crashes and instability.\n"
     "\n"
     "Valid values range from the game default of 45 MB to 2048 MB (2 GB). "
     "Anything above 512 MB has not been tested yet but *should* work."},
    // IPLs
    {"IPLDynamicInfo", "IPLDynamic", "DYN", "Dynamic IPL Objects",
     "Dynamic IPL Objects - 4 bytes\n"
     "\n"
     "Maximum number of dynamic IPL objects allowed in the game.\n"
     "These include everything defined in object.dat.\n"
     "Values must be equal to or higher than the game default of 2340."},
    {"IPLStaticInfo", "IPLStatic", "STC", "Static IPL Objects",
     "Static IPL Objects - 4 bytes\n"
     "\n"
     "Maximum number of static IPL objects allowed in the game.\n"
     "These include all IPLs defined outside of object.dat.\n"
     "Values must be equal to or higher than the game default of 7000."},
    {"IPLDrawDistanceInfo", "IPLDrawDistance", "DRW", "IPL Draw Distance",
     "Draw Distance - 2 instances - 8 bytes\n"
     "\n"
     "Farthest allowed distance for non-LOD map objects.\n"
     "Note that this changes the place where LODs and objects are drawn,\n"
     "so the IPLs need appropriate adjustments. Otherwise, the game will\n"
     "look like shit. Valid values range from the game default of 300 to 10000."},
    {"PathsInfo", "Paths", "PTH", "Number of Paths", "Number of paths - will be supported in Beta 7"},
    // Nodal limits
    {"PtrNodeInfo", "PtrNode", "PTR", "Pointer Nodes",
     "Pointer Nodes - 4 bytes\n"
     "\n"
     "Maximum number of pointer nodes. Try values equal to or higher than\n"
     "twice the sum of the IPLs, IDs, and TXDs allocated. Higher values also require more streaming memory.\n"
     "Values must be equal to or higher than the game default of 50000."},
    {"EntryNodeInfo", "EntryNode", "ENT", "Entry Info Nodes",
     "Entry Info Nodes - 4 bytes\n"
     "\n"
     "Maximum number of entry info nodes. Try values equal to or higher than\n"
     "the number of ID spaces allocated. Higher values also require more streaming memory.\n"
     "Values must be equal to or higher than the game default of 3200."},
    {"ColModelInfo", "ColModel", "COL", "Collision Models",
     "Collision Models - 4 bytes\n"
     "\n"
     "Maximum number of collision models. Everything that starts with\n"
     "an ID except TXDs must have at least one, so set this to at least that.\n"
     "Values must be equal to or higher than the game default of 4400."},
    {"ObjectNodeInfo", "ObjectNode", "OBJ", "Object Pointers",
     "Object Pointers - 4 bytes\n"
     "\n"
     "Maximum number of object pointers. Despite the name, it appears related more to TXDs.\n"
     " In other words, if you are having texture-related issues, try increasing this value.\n"
     "Values must be equal to or higher than the game default of 460."},
}};

}  // namespace

// The span is a pointer and a count over the table, not a copy. The array has static storage, so
// the span, references to its entries and the string views inside them stay valid until the
// program ends, and a caller may keep them. The count comes from the array's declared size of 19:
// a twentieth entry does not compile until that number is raised, while a number too high leaves
// entries with empty views at the end.
std::span<const InfoText> InfoTexts() { return kInfoTexts; }

// The match is exact, case included: "WestInfo" finds its entry, "westinfo" throws. The name
// cannot be derived from the field's label by adding a suffix, since the entry labelled "2dfx" is
// kept under "Info2dfx". The argument has to live only for the call, which ShowInfo relies on when
// it passes a view of a temporary string: the returned entry belongs to the table and never points
// into the argument.
const InfoText& InfoTextFor(std::string_view button) {
    // The loop variable has to be a reference, because the return below hands it to the caller; a
    // copy would be gone as soon as the function returned. The scan runs from the front, so
    // "PathsInfo", the fifteenth entry, is found after fifteen comparisons.
    for (const InfoText& entry : kInfoTexts) {
        // The first match wins, so a second entry under the same name would never be found, and
        // nothing would report it. The 19 names are distinct, which makes the order of the entries
        // irrelevant to the result. The other members take no part: "WestBound", a field name,
        // matches nothing.
        if (entry.button == button) return entry;
    }
    // A reference cannot stand for "not found", so an unknown name ends in an exception. An empty
    // name ends here as well, since each entry has a name. The view is turned into a string for
    // the concatenation, and the exception keeps its own copy of the message, such as "no info
    // text for westinfo", after the argument is gone.
    throw std::out_of_range("no info text for " + std::string(button));
}

}  // namespace quindle::gui

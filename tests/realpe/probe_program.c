/* A Windows console program laid out like the game where it matters: its data forms the two
   windows that cover the game's fixed addresses, and it carries the boundary anchors, so
   quindle-cli can open, patch and save it. Run after a save, it shows what the loader gave it:
   the boundary values it holds, and whether the memory behind its last section's data (the
   pages a save adds) reads as zeros and can be written. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#define GUARD 0xFFFFFFFFu /* none of the anchors' bytes: the search starts afresh at each anchor */
#define F(x) 0u           /* a float slot the boundary update writes */

/* The first window: game addresses 0x402000 and up (streaming memory, IPL and node sites). */
unsigned char first_window[0xC8000] = {1};
/* The second window, up to past the draw distance and the zeroed float at 0x69CC5C. */
const unsigned char second_window[0x1E0000] = {1};

/* Each anchor with the slots written after (or before) it, at the distances the update uses. */
volatile unsigned int inset100[] = {GUARD, 0x40200000u, 0x3E99999Au, F(e), F(w), F(n), F(s), 0};
volatile unsigned int bounds[] = {GUARD, 0x43000000u, 0x3CF5C28Fu, 0xC5160000u, 0x44C80000u, 0xC4FA0000u, 0x44FA0000u, 0};
volatile unsigned int bounds2[] = {GUARD, 0x3CC8F5C3u, 0x437A0000u, 0, 0, 0, 0, 0};
volatile unsigned int bounds3[] = {GUARD, 0x0069CF14u, 0x0069CF1Cu, 0, 0, 0, 0, 0, 0, 0, 0, 0};
volatile unsigned int inset10[] = {GUARD, 0x005C647Au, 0x005C650Eu, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
volatile unsigned int inset50[] = {GUARD, 0x459C4000u, 0x3C23D70Bu, 0, 0, 0, 0, 0, 0, 0, 0, 0};
volatile unsigned int code[1 + 2 + 101] = {GUARD, 0x6914FCBEu, 0xC7E0D900u};
volatile unsigned int sector[10 + 1 + 2 + 64] = {[10] = GUARD, 0x206F7754u, 0x61207325u};
volatile unsigned int height[] = {GUARD, 0x3B808081u, 0x41000000u, 0x42A00000u, 0};

static float AsFloat(unsigned int bits) {
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

int main(void) {
    printf("quindle probe program running\n");
    /* bounds: anchor, then west, east, south, north */
    printf("bounds west %.1f east %.1f south %.1f north %.1f height %.1f\n", AsFloat(bounds[3]),
           AsFloat(bounds[4]), AsFloat(bounds[5]), AsFloat(bounds[6]), AsFloat(height[3]));

    unsigned char* base = (unsigned char*)GetModuleHandleA(NULL);
    IMAGE_NT_HEADERS* nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
    IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    IMAGE_SECTION_HEADER* last = &sections[nt->FileHeader.NumberOfSections - 1];
    DWORD from = last->VirtualAddress + last->SizeOfRawData;
    DWORD to = nt->OptionalHeader.SizeOfImage;
    DWORD zeros = 0;
    for (DWORD at = from; at < to; ++at) zeros += base[at] == 0;
    printf("behind the last section's data: %lu bytes, %lu of them zero\n", (unsigned long)(to - from),
           (unsigned long)zeros);

    if (last->Characteristics & IMAGE_SCN_MEM_WRITE) {
        volatile unsigned char* page = base + to - 4096;
        for (int i = 0; i < 4096; ++i) page[i] = (unsigned char)i;
        int same = 1;
        for (int i = 0; i < 4096; ++i) same &= page[i] == (unsigned char)i;
        printf("last page written and read back: %s\n", same ? "yes" : "no");
    }
    /* Keep the windows in the file. */
    return first_window[0] + second_window[0] == 2 ? 0 : 1;
}

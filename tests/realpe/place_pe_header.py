"""Moves a PE file's headers so that the PE signature sits at 0x880, as in the game's executable
(SizeOfImage then lies at 0x8D0, where Quindle reads it).

usage: place_pe_header.py IN OUT
The file must have been linked with room in its headers (file alignment 0x1000).
"""
import struct
import sys

import pefile

PE_HEADER_AT = 0x880

source, target = sys.argv[1], sys.argv[2]
pe = pefile.PE(source)
old = pe.DOS_HEADER.e_lfanew
table_end = pe.sections[-1].get_file_offset() + 40
if PE_HEADER_AT + (table_end - old) > pe.OPTIONAL_HEADER.SizeOfHeaders:
    sys.exit(f"{source}: no room for the headers at {PE_HEADER_AT:#x}; link with a file alignment of 0x1000")
data = bytearray(pe.__data__)
pe.close()
headers = bytes(data[old:table_end])
data[0x40:table_end] = bytes(table_end - 0x40)  # the DOS stub and the old headers
data[PE_HEADER_AT:PE_HEADER_AT + len(headers)] = headers
struct.pack_into("<I", data, 0x3C, PE_HEADER_AT)
with open(target, "wb") as out:
    out.write(data)

moved = pefile.PE(target)
assert moved.DOS_HEADER.e_lfanew == PE_HEADER_AT
assert moved.OPTIONAL_HEADER.get_file_offset() + 56 == 0x8D0
assert [s.Name for s in moved.sections] == [s.Name for s in pefile.PE(source).sections]

"""The shipped programs run alone: every DLL they import is one of Windows' own.

usage: check_imports.py PROGRAM.exe...

A static build that slipped (a Qt, libstdc++, libgcc or winpthread DLL, or anything else that
would have to be shipped beside the program) fails here with the names it needs.
"""
import sys

import pefile

# DLLs of Windows itself (10 and later, what Qt 6 supports), lower case.
WINDOWS_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "d2d1.dll", "d3d11.dll", "d3d12.dll",
    "d3d9.dll", "dwmapi.dll", "dwrite.dll", "dxgi.dll", "gdi32.dll", "imm32.dll",
    "kernel32.dll", "mpr.dll", "msvcrt.dll", "netapi32.dll", "ntdll.dll", "ole32.dll",
    "oleaut32.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "userenv.dll",
    "uxtheme.dll", "version.dll", "winmm.dll", "ws2_32.dll", "wtsapi32.dll", "authz.dll",
    "bcrypt.dll", "crypt32.dll", "secur32.dll", "dnsapi.dll", "iphlpapi.dll", "shcore.dll",
}

failed = False
for program in sys.argv[1:]:
    pe = pefile.PE(program, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
    names = sorted({entry.dll.decode("ascii").lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])})
    # The universal C runtime's API sets are part of Windows 10 and later.
    foreign = [n for n in names if n not in WINDOWS_DLLS and not n.startswith("api-ms-win-")]
    print(f"{program}: imports {', '.join(names)}")
    if not names:
        print(f"{program}: no import table read", file=sys.stderr)
        failed = True
    if foreign:
        print(f"{program}: needs DLLs that Windows does not have: {', '.join(foreign)}", file=sys.stderr)
        failed = True
sys.exit(1 if failed else 0)

"""A third-party PE parser must accept every image the builder writes.

usage: check_with_pefile.py BUILD_IMAGE_PROGRAM WORK_DIR
"""
import os
import subprocess
import sys

import pefile

program, work = sys.argv[1], sys.argv[2]
os.makedirs(work, exist_ok=True)
for variant in ("reference", "variant1", "variant2", "variant3", "variant4"):
    for length in ("0", "4395987"):
        path = os.path.join(work, f"{variant}-{length}.exe")
        subprocess.run([program, path, variant, length], check=True)
        pe = pefile.PE(path)  # raises on a malformed header
        # Built images are mostly zeros, which pefile remarks on; anything else is a fault.
        warnings = [w for w in pe.get_warnings() if "makes up" not in w]
        assert not warnings, warnings
        assert pe.FILE_HEADER.Machine == 0x14C
        assert pe.OPTIONAL_HEADER.ImageBase == 0x400000
        assert pe.DOS_HEADER.e_lfanew == 0x880
        names = [s.Name.rstrip(b"\0") for s in pe.sections]
        assert names == [b".text", b".rdata", b".data", b".rsrc"], names
        last = pe.sections[-1]
        assert last.VirtualAddress + 0x1000 == pe.OPTIONAL_HEADER.SizeOfImage
        assert os.path.getsize(path) == (int(length) or 0x2DE200)
print("pefile accepts every built image")

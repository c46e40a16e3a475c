"""A real Windows program through Quindle: built with mingw-w64, its PE header placed at 0x880,
opened and patched with quindle-cli, grown by several pages, each result checked with pefile and
run under Wine, where it must still start, hold the patched values, and find the added memory
zero-filled and writable.

usage: check_real_pe.py --gcc GCC --wine WINE64 --wineserver WINESERVER --cli QUINDLE_CLI
                        --grow QUINDLE_GROW_IMAGE --work DIR
"""
import argparse
import filecmp
import json
import os
import re
import shutil
import subprocess
import sys

import pefile

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = 0x1000
LAST_SECTION_CHARACTERISTICS = 0xE0000040

args = argparse.ArgumentParser()
for name in ("gcc", "wine", "wineserver", "cli", "grow", "work"):
    args.add_argument("--" + name, required=True)
args = args.parse_args()
os.makedirs(args.work, exist_ok=True)
work = lambda name: os.path.join(args.work, name)
# Kept between runs, so only the first run pays for setting Wine up.
env = dict(os.environ, WINEPREFIX=work("wineprefix"), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} exited with {result.returncode}:\n{result.stdout}{result.stderr}")
    return result.stdout


def run_under_wine(exe):
    # Output through a file: wineserver outlives the program and would hold a pipe open.
    out = exe + ".out"
    with open(out, "w") as sink:
        code = subprocess.run([args.wine, exe], stdout=sink, stderr=subprocess.DEVNULL, env=env,
                              stdin=subprocess.DEVNULL, timeout=600).returncode
    with open(out) as source:
        text = source.read()
    assert code == 0, f"{exe} exited with {code} under Wine:\n{text}"
    assert "quindle probe program running" in text, text
    return text


def section_rows(pe):
    return [(s.Name, s.VirtualAddress, s.PointerToRawData, s.SizeOfRawData) for s in pe.sections]


def check_saved(original_path, saved_path, pages):
    """The layout a save promises: nothing moved, SizeOfImage and the last section grown by
    `pages`, the last section normalised to end at SizeOfImage and made writable."""
    original, saved = pefile.PE(original_path), pefile.PE(saved_path)
    assert saved.DOS_HEADER.e_lfanew == 0x880
    assert os.path.getsize(saved_path) == os.path.getsize(original_path)
    assert section_rows(saved) == section_rows(original)
    size = saved.OPTIONAL_HEADER.SizeOfImage
    assert size == original.OPTIONAL_HEADER.SizeOfImage + pages * PAGE, (hex(size), pages)
    assert size % saved.OPTIONAL_HEADER.SectionAlignment == 0
    last = saved.sections[-1]
    assert last.VirtualAddress + last.Misc_VirtualSize == size, "SizeOfImage is not the last section's end"
    assert last.Characteristics == LAST_SECTION_CHARACTERISTICS, hex(last.Characteristics)
    for before, after in zip(original.sections[:-1], saved.sections[:-1]):
        assert (before.Misc_VirtualSize, before.Characteristics) == (after.Misc_VirtualSize, after.Characteristics)
    # Write and execute together on the last section are what a save asks for; the share of zero
    # bytes is remarked on in both files, with different numbers.
    expected = f"Suspicious flags set for section {len(saved.sections) - 1}. Both IMAGE_SCN_MEM_WRITE"
    new_warnings = {w for w in set(saved.get_warnings()) - set(original.get_warnings())
                    if not w.startswith(expected) and "makes up" not in w}
    assert not new_warnings, new_warnings
    return last.VirtualAddress + last.SizeOfRawData, size


def expect_added_memory(output, start, end):
    found = re.search(r"behind the last section's data: (\d+) bytes, (\d+) of them zero", output)
    assert found, output
    assert int(found.group(1)) == end - start and int(found.group(2)) == end - start, output
    assert "last page written and read back: yes" in output, output


# The program, linked with room in its headers, then given the game's header position.
linked, program = work("probe-linked.exe"), work("probe.exe")
run([args.gcc, "-O2", "-s", "-Wall", "-Werror", "-Wl,--file-alignment,0x1000", "-Wl,--section-alignment,0x1000",
     os.path.join(HERE, "probe_program.c"), "-o", linked])
run([sys.executable, os.path.join(HERE, "place_pe_header.py"), linked, program])
before = run_under_wine(program)
assert "bounds west -2400.0 east 1600.0 south -2000.0 north 2000.0 height 80.0" in before, before
assert pefile.PE(program).sections[-1].Characteristics & 0x80000000 == 0, "the last section is writable already"

# quindle-cli opens it like the game's executable.
shown = json.loads(run([args.cli, "show", program, "--json"]))
assert shown["bounds"] == {"north": 2000.0, "south": -2000.0, "east": 1600.0, "west": -2400.0, "height": 80.0}, shown
assert shown["redirected"] is True

# A patch saved to another file: the page every open adds is saved with it.
patched = work("patched.exe")
run([args.cli, "set", program, "--north", "3000", "--south", "-3000", "--east", "2500", "--west", "-2500",
     "--height", "500", "--output", patched])
start, end = check_saved(program, patched, 1)
output = run_under_wine(patched)
# Squared: the east-west extent widened to the north-south one.
assert "bounds west -3000.0 east 3000.0 south -3000.0 north 3000.0 height 500.0" in output, output
expect_added_memory(output, start, end)

# A save in place with a backup: the backup is the file as it was.
in_place, backup = work("in-place.exe"), work("in-place.bak")
shutil.copyfile(program, in_place)
run([args.cli, "set", in_place, "--height", "1000", "--backup", backup])
assert filecmp.cmp(backup, program, shallow=False)
start, end = check_saved(program, in_place, 1)
output = run_under_wine(in_place)
assert "north 2000.0 height 1000.0" in output, output
expect_added_memory(output, start, end)

# Several pages more on top of the one every open adds.
for pages in (2, 16):
    grown = work(f"grown-{pages}.exe")
    run([args.grow, program, grown, str(pages)])
    start, end = check_saved(program, grown, 1 + pages)
    expect_added_memory(run_under_wine(grown), start, end)

subprocess.run([args.wineserver, "-k"], env=env, stdin=subprocess.DEVNULL,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print("the program still runs under Wine after every save, and the added memory is zero and writable")

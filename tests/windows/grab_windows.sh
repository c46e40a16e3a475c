#!/usr/bin/env bash
# quindle-grab-windows.exe under Wine draws both windows of a built stock image into PNG files.
#   grab_windows.sh GRAB_EXE BUILD_IMAGE_EXE [WINE64]
set -euo pipefail
grab=$(realpath "$1") build_image=$(realpath "$2")
wine=${3:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$wine" "$build_image" gta-vc.exe reference
mkdir pictures
"$wine" "$grab" gta-vc.exe pictures
for picture in start_window main_window; do
  file=pictures/$picture.png
  [[ -f $file ]] || { echo "$file was not written" >&2; exit 1; }
  # PNG signature and the window's size from the header: 320 × 529 and 325 × 558 client areas.
  read -r w h < <(/usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print(*struct.unpack(">II", d[16:24]))' "$file")
  echo "$file: ${w}x$h"
  (( w > 200 && h > 300 )) || { echo "$file is too small to be the window" >&2; exit 1; }
done

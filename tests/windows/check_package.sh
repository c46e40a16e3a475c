#!/usr/bin/env bash
# The Windows zip, unpacked into an empty folder, runs alone under Wine: quindle-cli.exe shows a
# built image as the Linux build does, and quindle.exe comes up with its start window. The zip
# also carries what the licences ask for, with Windows line ends.
#   check_package.sh ZIP LINUX_CLI LINUX_BUILD_IMAGE
# Run inside the Windows test environment (scripts/wine-env).
set -euo pipefail
zip=$(realpath "$1") linux_cli=$(realpath "$2") build_image=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unzip -q "$zip"
folder=$(basename "$zip" .zip)
[[ -d $folder ]] || { echo "the zip has no folder $folder" >&2; exit 1; }

for file in quindle.exe quindle-cli.exe README.txt LICENSE.txt "source/$folder-source.tar.gz" third-party/NOTICE.txt \
            third-party/Qt-LGPL-3.0-only.txt third-party/Qt-GPL-3.0-only.txt \
            third-party/FreeType-FTL.txt third-party/HarfBuzz-COPYING.txt third-party/PCRE2-LICENCE.txt \
            third-party/zlib-LICENSE.txt third-party/libpng-LICENSE.txt \
            third-party/double-conversion-LICENSE.txt third-party/md4c-LICENSE.txt \
            third-party/CLI11-copyright.txt third-party/nlohmann-json-copyright.txt; do
  [[ -s $folder/$file ]] || { echo "missing from the zip: $file" >&2; exit 1; }
done
while IFS= read -r -d '' text; do
  if grep -qv $'\r$' "$text"; then echo "$text has a line without CR LF" >&2; exit 1; fi
done < <(find "$folder" -name '*.txt' -print0)
/usr/bin/python3 "$here/check_imports.py" "$folder/quindle.exe" "$folder/quindle-cli.exe"

"$build_image" gta-vc.exe reference
"$linux_cli" show gta-vc.exe --json >linux.json
(cd "$folder" && "$wine" ./quindle-cli.exe show ../gta-vc.exe --json) | tr -d '\r' | sed 's|\.\./gta-vc\.exe|gta-vc.exe|' >windows.json
cmp -s linux.json windows.json || { echo "quindle-cli.exe from the zip shows otherwise:" >&2; diff linux.json windows.json >&2; exit 1; }
echo "quindle-cli.exe from the zip: show --json as on Linux"

bash "$here/gui_smoke.sh" "$work/$folder/quindle.exe" "$wine"
echo "quindle.exe from the zip: start window up"

#!/usr/bin/env bash
# The Debian package passes Debian's own checker (lintian: no error, no warning), installs with
# apt-get (which brings what it depends on), its programs run from the installed path, its
# menu entry, icon and manual pages are in place, and it removes cleanly.
#   check_deb.sh DEB BUILD_IMAGE        (as root: it installs and removes the package)
set -euo pipefail
deb=$(realpath "$1") build_image=$(realpath "$2")
version=$(dpkg-deb -f "$deb" Version)
work=$(mktemp -d)
chmod 755 "$work"
cleanup() { apt-get remove -y -qq quindle >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT

# lintian warns when run as root; its findings are the lines tagged E: or W:.
findings=$(lintian --no-tag-display-limit "$deb" 2>/dev/null | grep -E '^(E|W): ' || true)
if [[ -n $findings ]]; then echo "lintian finds:" >&2; echo "$findings" >&2; exit 1; fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "quindle $version depends on: $depends"
for needed in libqt6widgets6 libc6 libstdc++6 qt6-qpa-plugins; do
  [[ $depends == *"$needed"* ]] || { echo "the package does not declare $needed" >&2; exit 1; }
done

# apt reads the file as its own user: a copy it can reach.
cp "$deb" "$work/"
apt-get install -y -qq "$work/$(basename "$deb")" >/dev/null
for file in /usr/bin/quindle /usr/bin/quindle-cli /usr/share/applications/quindle.desktop \
            /usr/share/icons/hicolor/scalable/apps/quindle.svg /usr/share/doc/quindle/copyright \
            /usr/share/doc/quindle/changelog.gz /usr/share/man/man1/quindle.1.gz /usr/share/man/man1/quindle-cli.1.gz; do
  [[ -e $file ]] || { echo "not installed: $file" >&2; exit 1; }
done
grep -qx 'Exec=quindle %f' /usr/share/applications/quindle.desktop
[[ $(/usr/bin/quindle-cli --version) == *"$version"* ]] || { echo "quindle-cli --version does not say $version" >&2; exit 1; }
"$build_image" "$work/gta-vc.exe" reference
/usr/bin/quindle-cli show "$work/gta-vc.exe" >"$work/show.txt"
grep -q "3885" "$work/show.txt" || { echo "the installed quindle-cli shows otherwise:" >&2; cat "$work/show.txt" >&2; exit 1; }
# Every library the windows need came with the package's dependencies.
if ldd /usr/bin/quindle | grep "not found"; then echo "quindle misses libraries" >&2; exit 1; fi
[[ -n $(find /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms -name 'libqxcb.so') ]] || { echo "no Qt xcb platform plugin" >&2; exit 1; }

apt-get remove -y -qq quindle >/dev/null
[[ ! -e /usr/bin/quindle-cli && ! -e /usr/share/applications/quindle.desktop ]] || { echo "files left after removal" >&2; exit 1; }
echo "quindle $version: installed, ran and removed"

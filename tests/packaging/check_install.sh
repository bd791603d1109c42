#!/usr/bin/env bash
# Installs the build into a throwaway DESTDIR and checks the tree: the program, the desktop entry,
# the icons and the AppStream data, each validated by the desktop's own tools.
#   check_install.sh <build folder> <application id>
# Exit status 77 (skipped) only when a validator is not installed (scripts/setup installs them).
set -euo pipefail
build="$1"
id="$2"

for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done

dest="$(mktemp -d /tmp/tallyvane-install.XXXXXX)"
trap 'rm -rf "$dest"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$dest" cmake --install "$build" --prefix /usr >"$dest.log" 2>&1 || {
  cat "$dest.log" >&2; rm -f "$dest.log"; fail "cmake --install failed (is the tallyvane target built?)"; }
rm -f "$dest.log"
root="$dest/usr"

# Exactly these files, nothing beside them (no libraries, headers or test programs).
expected="$(printf '%s\n' \
  bin/tallyvane \
  "share/applications/$id.desktop" \
  "share/metainfo/$id.metainfo.xml" \
  "share/icons/hicolor/scalable/apps/$id.svg" \
  "share/icons/hicolor/48x48/apps/$id.png" \
  "share/icons/hicolor/128x128/apps/$id.png" \
  "share/icons/hicolor/256x256/apps/$id.png" | sort)"
actual="$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)"
[ "$expected" = "$actual" ] || fail "installed files differ from the expected list:
$(diff <(echo "$expected") <(echo "$actual") || true)"

# The program: an executable ELF file.
[ -x "$root/bin/tallyvane" ] || fail "bin/tallyvane is not executable"
[ "$(head -c 4 "$root/bin/tallyvane" | od -An -c | tr -d ' ')" = '177ELF' ] ||
  fail "bin/tallyvane is not an ELF program"

# The desktop entry: valid, starts the installed program with a URL, handles tallyvane: links.
desktop="$root/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refused $id.desktop"
grep -qx 'Exec=tallyvane %u' "$desktop" || fail "the desktop entry's Exec is not 'tallyvane %u'"
grep -qx 'MimeType=x-scheme-handler/tallyvane;' "$desktop" ||
  fail "the desktop entry does not handle tallyvane: addresses"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
# The window's WM_CLASS class is the application name (tst_desktop_window reads it off a window).
grep -qx 'StartupWMClass=Tallyvane' "$desktop" || fail "the desktop entry's StartupWMClass is not Tallyvane"

# The AppStream data: valid, about this desktop entry, with a description and https screenshots.
metainfo="$root/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused $id.metainfo.xml"
grep -q "<id>$id</id>" "$metainfo" || fail "the AppStream id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the AppStream data does not name $id.desktop"
grep -q '<description>' "$metainfo" || fail "the AppStream data has no description"
shots="$(grep -o '<image[^>]*>[^<]*</image>' "$metainfo" | sed 's/<[^>]*>//g')"
[ -n "$shots" ] || fail "the AppStream data has no screenshots"
while read -r url; do
  case "$url" in https://*.png) ;; *) fail "screenshot address is not an https PNG: $url" ;; esac
done <<<"$shots"

# The icons: a scalable drawing and PNGs of the size their folder names.
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is not an SVG"
for size in 48 128 256; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3*256+$4, $7*256+$8 }')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done

echo "PASS: the installed tree under $dest validates"

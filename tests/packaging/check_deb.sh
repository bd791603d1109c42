#!/usr/bin/env bash
# Builds the .deb with CPack from the build folder and checks its control data and contents.
#   check_deb.sh <build folder> <application id>
# Exit status 77 (skipped) only when dpkg-shlibdeps is missing (package dpkg-dev; scripts/setup
# installs it).
set -euo pipefail
build="$1"
id="$2"
if ! command -v dpkg-shlibdeps >/dev/null || ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-shlibdeps is not installed (package dpkg-dev; scripts/setup installs it)"
  exit 77
fi
out="$(mktemp -d /tmp/tallyvane-deb.XXXXXX)"
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2; fail "cpack failed"; }
debs=("$out"/tallyvane_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no tallyvane_*.deb: $(ls "$out")"
deb="${debs[0]}"

control="$(dpkg-deb --field "$deb")"
echo "$control"
depends="$(dpkg-deb --field "$deb" Depends)"
# Libraries found by dpkg-shlibdeps, and the QML modules loaded at run time.
for package in libqt6core6 libqt6quick6 libqt6keychain1 libqcoro6core0 libsqlite3-0 \
               qml6-module-qtquick-controls qml6-module-qtquick-layouts; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done
[ "$(dpkg-deb --field "$deb" Package)" = tallyvane ] || fail "the package is not named tallyvane"
# Built on Qt Quick's private headers: tied to that Qt Quick.
grep -Eq "(^|, )qt6-declarative-abi \(= [0-9.]+\)" <<<"$depends" || fail "Depends lacks qt6-declarative-abi (= version)"
# The description as written (a CMake list would put a ";" in it).
! dpkg-deb --field "$deb" Description | grep -q ';' || fail "the description carries a ';'"

contents="$(dpkg-deb --contents "$deb" | awk '{ print $NF }')"
for file in ./usr/bin/tallyvane "./usr/share/applications/$id.desktop" \
            "./usr/share/metainfo/$id.metainfo.xml" "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
            "./usr/share/icons/hicolor/256x256/apps/$id.png"; do
  grep -qx -- "$file" <<<"$contents" || fail "the package lacks $file"
done
echo "PASS: $(basename "$deb") has its dependencies and files"

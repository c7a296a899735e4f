#!/usr/bin/env bash
# Makes the Debian package from the build tree, checks what it declares and
# holds, unpacks it (dpkg-deb -x) and plays the installed game's headless demo
# from the copy; a picture broken in the copy shows that the copy plays from
# its own files, not the build's. Then the window, started as the desktop
# entry starts it, for a few frames on SDL's dummy drivers.
#   package_test.sh CPACK BUILD_DIR WORK_DIR
set -euo pipefail
cpack=$1 build=$2 work=$3
id=net.vizuvuduvizudovare.Marivelle
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work/play" "$work/broken"
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/hotel_*_*.deb)
echo "package: $(basename "$deb")"

[ "$(dpkg-deb -f "$deb" Package)" = hotel ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libjansson4 libcurl4 libspng0 libfreetype6; do
  [[ "$depends" == *"$lib "* ]] || fail "Depends lacks $lib: $depends"
done

dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr
for f in bin/hotel-desktop bin/hotel-driver share/hotel/demo.script share/hotel/assets/back_btn.png \
         share/applications/$id.desktop share/icons/hicolor/256x256/apps/$id.png share/metainfo/$id.metainfo.xml; do
  [ -f "$root/$f" ] || fail "no $f in the package"
done
[ "$(readlink "$root/bin/hotel")" = hotel-desktop ] || fail "bin/hotel is not the window"
grep -qx "Exec=hotel" "$root/share/applications/$id.desktop" || fail "the desktop entry does not start hotel"
grep -qx "Icon=$id" "$root/share/applications/$id.desktop" || fail "the desktop entry names another icon"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/share/metainfo/$id.metainfo.xml" ||
  fail "the metadata does not name the desktop entry"

# The demo from the copy, from launch to the saved photo.
unset HOTEL_ASSETS
(cd "$work/play" && "$root/bin/hotel-driver" --promo-server http://127.0.0.1:1 --writable w \
  --script "$root/share/hotel/demo.script" --trace trace.jsonl 2>driver.log) || fail "the demo ended badly"
[ -s "$work/play/w/GalleryImageName.png" ] || fail "no saved photo"
[ -s "$work/play/out/13-saved-photo.png" ] || [ "$(ls "$work/play/out" | wc -l)" -ge 12 ] || fail "no screenshots"
grep -q '"ev":"exit","status":0' "$work/play/trace.jsonl" || fail "no clean exit in the trace"
! grep -q '"line":"image: ' "$work/play/trace.jsonl" || fail "a picture did not load"

# Its own files: black.png broken in the copy is what the copy reads.
printf 'not a png' >"$root/share/hotel/assets/black.png"
printf 'wait 8\n' >"$work/broken/s.script"
(cd "$work/broken" && "$root/bin/hotel-driver" --promo-server http://127.0.0.1:1 --writable w --script s.script \
  --trace trace.jsonl 2>/dev/null) || fail "the short run ended badly"
grep -q '"line":"image: black.png is not a PNG"' "$work/broken/trace.jsonl" || fail "the copy plays from other files"

# The window as the applications menu starts it, a few frames.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$root/bin/hotel" --frames 5 --writable "$work/window" \
  --promo-server http://127.0.0.1:1 2>"$work/window.log" || { cat "$work/window.log"; fail "hotel did not run"; }
echo "the package plays"

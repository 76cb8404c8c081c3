#!/usr/bin/env bash
# Proves the Debian package as a user meets it (CI runs this as root): installs it, then
# from the installed commands writes a sample image, swaps two teams, composes a shirt
# file, starts the desktop program and sees its main window, checks that nothing was
# written under /usr, and removes the package again.
#   scripts/check-package.sh build/kitloom_*.deb
set -euo pipefail
title=$("$(dirname "$0")/window-title.sh")
# The pattern also matches a package of an earlier version left in the build folder; which
# one is meant is not for this script to guess.
if [ $# -ne 1 ]; then
  echo "check-package: one .deb to check, but $# given${*:+: $*}" >&2
  [ $# -gt 1 ] && echo "check-package: remove the packages of earlier versions and run it again" >&2
  exit 1
fi
[ -f "$1" ] || { echo "check-package: no package $1 (make package makes it)" >&2; exit 1; }
deb=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/kitloom-package.XXXXXX")
cleanup() {
  [ -n "${display_pid:-}" ] && kill "$display_pid" 2>/dev/null || true
  rm -rf "$work"
  # A check that fails half-way leaves no package behind either: the next run would find
  # this version installed and check that instead of the one it was given.
  if [ -n "${installed:-}" ] && dpkg-query -W kitloom >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kitloom >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT
step() { printf '\n== %s\n' "$*"; }
fail() { echo "check-package: $*" >&2; exit 1; }

step "lintian: no error and no warning"
# Informational tags are shown; the README names each one left and why.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" || fail "lintian found errors or warnings"
echo "passed"

step "Install $(basename "$deb")"
# --reinstall: a package of the same version already there is replaced by this one.
installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall --no-install-recommends "$deb" >/dev/null
dpkg -L kitloom
for path in /usr/bin/kitloom /usr/bin/kitloom-cli /usr/share/man/man1/kitloom.1.gz /usr/share/man/man1/kitloom-cli.1.gz \
            /usr/share/applications/org.kitloom.Kitloom.desktop /usr/share/metainfo/org.kitloom.Kitloom.metainfo.xml \
            /usr/share/icons/hicolor/256x256/apps/org.kitloom.Kitloom.png \
            /usr/share/doc/kitloom/copyright /usr/share/doc/kitloom/changelog.gz; do
  [ -e "$path" ] || fail "the package does not install $path"
done
desktop-file-validate /usr/share/applications/org.kitloom.Kitloom.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.kitloom.Kitloom.metainfo.xml
manual=$(MANWIDTH=80 man -l /usr/share/man/man1/kitloom-cli.1.gz 2>/dev/null)
for heading in make-sample-image "EXIT STATUS" "SEE ALSO"; do
  grep -q "$heading" <<<"$manual" || fail "kitloom-cli's manual page lacks $heading"
done
wide=$(awk 'length > 80' <<<"$manual")
[ -z "$wide" ] || { echo "$wide"; fail "kitloom-cli's manual page has lines wider than 80 columns"; }

# Everything from here on runs the installed program; it must not write under /usr.
marker="$work/marker"
touch "$marker"
sleep 1

step "Sample image, a swap and a new shirt file with the installed kitloom-cli"
cd "$work"
kitloom-cli --version
kitloom-cli make-sample-image --game 1 sample.bin
kitloom-cli extract sample.bin /BIN/TEX_08.BIN jubilo.tex
kitloom-cli swap --game 1 --image sample.bin --read "Jubilo Iwata" --overwrite "Gamba Osaka" --yes
kitloom-cli extract sample.bin /BIN/TEX_11.BIN gamba-after.tex
cmp jubilo.tex gamba-after.tex || fail "the swap did not write Jubilo Iwata's shirts over Gamba Osaka's"
kitloom-cli extract sample.bin /BIN/TEX_05.BIN kawasaki.tex
kitloom-cli compose --out new.tex --from gamba-after.tex --slot mf-palette=kawasaki.tex:P1 --yes
[ -s new.tex ] || fail "compose wrote no file"

step "The desktop program starts and shows its main window"
# On the offscreen platform it must start and stay up until it is stopped.
status=0
QT_QPA_PLATFORM=offscreen timeout 5 kitloom 2>offscreen.err || status=$?
[ "$status" -eq 124 ] || { cat offscreen.err; fail "kitloom ended by itself on the offscreen platform (status $status)"; }
# Under a virtual X display its main window is there to be seen, with its caption.
Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
display_pid=$!
sleep 1
DISPLAY=:97 kitloom &
app_pid=$!
found=no
for _ in $(seq 1 50); do
  window=$(DISPLAY=:97 xwininfo -root -tree 2>/dev/null | grep -m1 -F "\"$title\"" || true)
  if [ -n "$window" ]; then
    found=yes
    window_class=$(DISPLAY=:97 xprop -id "$(awk '{print $1}' <<<"$window")" WM_CLASS 2>/dev/null || true)
    break
  fi
  sleep 0.2
done
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
[ "$found" = yes ] || fail "no window \"$title\" appeared"
echo "main window \"$title\" shown"
# A desktop ties the window to its launcher by the class in WM_CLASS (its second string).
wm_class=$(grep -m1 '^StartupWMClass=' /usr/share/applications/org.kitloom.Kitloom.desktop | cut -d= -f2)
[ -n "$wm_class" ] || fail "the desktop entry names no StartupWMClass"
grep -q "^WM_CLASS(STRING) = \".*\", \"$wm_class\"\$" <<<"$window_class" ||
  fail "the window's class is not the desktop entry's $wm_class: $window_class"
echo "window class $wm_class, as the desktop entry says"

step "Nothing written under /usr"
written=$(find /usr -newer "$marker" \( -type f -o -type d -o -type l \) -print 2>/dev/null || true)
[ -z "$written" ] || { echo "$written"; fail "the installed program wrote under /usr"; }
echo "nothing"

step "Remove the package"
cd /
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kitloom >/dev/null
[ ! -e /usr/bin/kitloom ] && [ ! -e /usr/libexec/kitloom ] || fail "the package left files behind"
echo "removed"

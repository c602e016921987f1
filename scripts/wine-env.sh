# Sourced: sets up the Wine environment of a Vantrel build and creates the
# prefix on first use, without Mono/Gecko dialogs. Never touches ~/.wine.
: "${VANTREL_BUILD:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}"
export WINEPREFIX="${VANTREL_WINEPREFIX:-$VANTREL_BUILD/wineprefix}"
# The prefix's architecture follows the build's (the file the configure step
# writes): win32 for the 32-bit build, win64 for the 64-bit one, whose prefix
# runs 32-bit programs under WOW64 too.
export WINEARCH="${VANTREL_WINEARCH:-$(cat "$VANTREL_BUILD/wine-arch" 2>/dev/null || echo win32)}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# No sound server unless one is named (a test's own daemon, or the machine's
# that scripts/run.sh finds): a named, absent socket keeps the audio client
# from spawning or waiting for a daemon.
export PULSE_SERVER="${PULSE_SERVER:-unix:$WINEPREFIX/no-sound-server}"
unset DISPLAY
# A new prefix is a copy of the build's fresh one of its kind, which
# wineboot -i makes once (11-18 s; a copy takes 0.25-3.5 s): the build's own
# prefix and every test's prefix of its own start from it. A lock keeps two
# programs started at once from making it twice.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  fresh="$VANTREL_BUILD/wineprefix-fresh-$WINEARCH"
  if [ ! -f "$fresh/system.reg" ]; then
    mkdir -p "$VANTREL_BUILD"
    (
      flock 9
      if [ ! -f "$fresh/system.reg" ]; then
        rm -rf "$fresh.making"
        mkdir -p "$fresh.making"
        WINEPREFIX="$fresh.making" wineboot -i >/dev/null 2>&1 || true
        WINEPREFIX="$fresh.making" wineserver -w
        if [ -f "$fresh.making/system.reg" ]; then
          rm -rf "$fresh"
          mv "$fresh.making" "$fresh"
        fi
      fi
    ) 9>"$fresh.lock"
  fi
  mkdir -p "$WINEPREFIX"
  if [ -f "$fresh/system.reg" ]; then
    cp -a "$fresh/." "$WINEPREFIX/"
  else
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
fi

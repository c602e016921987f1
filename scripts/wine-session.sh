#!/usr/bin/env bash
# start|stop one persistent wineserver, with Wine's own services already
# running, for a run of tests: each program then pays Wine's start-up once,
# and no service started on the way holds a test runner's output pipe open.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
case "${1:-}" in
  start)
    # A server of this prefix that is already running (one a crashed run
    # left) serves as well: start fails then, and the run goes on with it.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    # Wine's audio drivers for the session: VANTREL_AUDIO_DRIVERS when it is
    # set (scripts/run.sh sets it empty on a machine with neither a sound
    # server nor sound hardware, so that no driver probes what is not there),
    # otherwise Wine's own list. A session's own such machine (no server at
    # its PULSE_SERVER, no sound card) gets none as well, so that a program
    # run in it prints none of ALSA's complaints; the tests that bring a
    # sound server of their own run in prefixes of their own.
    if [ -z "${VANTREL_AUDIO_DRIVERS+set}" ] && [ "${PULSE_SERVER#unix:}" != "$PULSE_SERVER" ] &&
       [ ! -S "${PULSE_SERVER#unix:}" ] && ! grep -qs '^ *[0-9]' /proc/asound/cards; then
      VANTREL_AUDIO_DRIVERS=""
    fi
    if [ -n "${VANTREL_AUDIO_DRIVERS+set}" ]; then
      wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d "$VANTREL_AUDIO_DRIVERS" /f \
        </dev/null >/dev/null 2>&1 || true
    else
      wine reg delete 'HKCU\Software\Wine\Drivers' /v Audio /f </dev/null >/dev/null 2>&1 || true
    fi
    ;;
  stop) wineserver -k </dev/null >/dev/null 2>&1 || true ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac

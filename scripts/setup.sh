#!/usr/bin/env bash
# Installs what building and testing Vantrel needs on Debian 12, from the
# machine's configured package sources, and fetches the cJSON source package
# into .deps/. Quick when everything is already there.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEPS="$ROOT/.deps"
CJSON_VERSION=1.7.15-1+deb12u4      # the Debian revision the build is checked against
CJSON_UPSTREAM=1.7.15

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

# The package tools' own output (their progress, debconf's notes) goes to this
# log instead of the terminal; a step that fails says where it is.
LOG="$DEPS/setup.log"
mkdir -p "$DEPS"
logged() {
  if ! "$@" >>"$LOG" 2>&1; then
    echo "setup: '$*' failed; the package tools' output is in $LOG" >&2
    exit 1
  fi
}

PACKAGES=(cmake make g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64 googletest dpkg-dev
          python3 python3-jsonschema pulseaudio iproute2 locales chromium nodejs
          sqlite3 zip unzip osslsigncode openssl pkgconf clang-format)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]} (the package tools' output goes to $LOG)"
  dpkg --print-foreign-architectures | grep -qx i386 || logged $SUDO dpkg --add-architecture i386
  logged $SUDO apt-get update -qq
  logged $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

# cJSON from Debian's source package, through a private apt configuration
# whose deb-src entries are derived from the machine's own deb entries.
if [ ! -f "$DEPS/cjson/cJSON.c" ]; then
  apt_dir="$DEPS/apt"
  rm -rf "$apt_dir" "$DEPS/cjson"
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$DEPS/src"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/parts/$(basename "$f")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > "$apt_dir/parts/from-sources-list.list"
  fi
  opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
  logged apt-get "${opts[@]}" update -qq
  cd "$DEPS/src"
  if ! apt-get "${opts[@]}" source -qq "cjson=$CJSON_VERSION" >>"$LOG" 2>&1; then
    echo "setup: cjson $CJSON_VERSION not offered; taking the distribution's current revision"
    logged apt-get "${opts[@]}" source -qq cjson
  fi
  got=$(ls -d cjson-*/ | head -n 1)
  case "$got" in
    "cjson-$CJSON_UPSTREAM/") ;;
    *) echo "setup: expected cJSON $CJSON_UPSTREAM, got $got" >&2; exit 1 ;;
  esac
  mv "$got" "$DEPS/cjson"
  cd "$ROOT"
fi
# The locales of the double-byte code pages (932, 936, 949, 950) for the
# code-page tests, compiled into .deps/locale so that the machine's own locale
# configuration stays as it is; Wine maps UTF-8 file names through them.
for locale in ja_JP zh_CN ko_KR zh_TW; do
  if [ ! -d "$DEPS/locale/$locale.UTF-8" ]; then
    mkdir -p "$DEPS/locale"
    # -c: the locale is written despite warnings, which the log keeps.
    localedef -i "$locale" -c -f UTF-8 "$DEPS/locale/$locale.UTF-8" >>"$LOG" 2>&1 || [ -d "$DEPS/locale/$locale.UTF-8" ] ||
      { echo "setup: the $locale locale cannot be compiled; localedef's output is in $LOG" >&2; exit 1; }
  fi
done
echo "setup: ready"

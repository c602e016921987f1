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

PACKAGES=(cmake make g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64 googletest dpkg-dev
          python3 python3-jsonschema pulseaudio iproute2 locales chromium nodejs)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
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
  apt-get "${opts[@]}" update -qq
  cd "$DEPS/src"
  if ! apt-get "${opts[@]}" source -qq "cjson=$CJSON_VERSION" >/dev/null 2>&1; then
    echo "setup: cjson $CJSON_VERSION not offered; taking the distribution's current revision"
    apt-get "${opts[@]}" source -qq cjson >/dev/null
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
    localedef -i "$locale" -c -f UTF-8 "$DEPS/locale/$locale.UTF-8" || [ -d "$DEPS/locale/$locale.UTF-8" ]
  fi
done
echo "setup: ready"

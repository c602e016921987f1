#!/usr/bin/env bash
# Makes the release: builds both builds' shipped files, installs each into a
# staging folder (the `cmake --install` layout), signs the DLL and the host
# when a certificate and key are given, and writes
#   vantrel-<version>-win32.zip, vantrel-<version>-win64.zip, SHA256SUMS
# into OUT (default build/release/). The same sources give byte-identical
# archives: every entry carries the time SOURCE_DATE_EPOCH (default: the last
# commit's), the entries are in a fixed order, and no owner, permission or
# extra time field of the machine goes in.
#
#   scripts/package.sh [--out DIR] [--no-build]
#                      [--sign-cert FILE --sign-key FILE [--sign-pass-file FILE] [--sign-timestamp URL]]
#
# The signing options may come from VANTREL_SIGN_CERT, VANTREL_SIGN_KEY,
# VANTREL_SIGN_PASS_FILE and VANTREL_SIGN_TIMESTAMP (a timestamp server's URL;
# without one the signature is valid only while the certificate is). The
# certificate and key are the user's own files (PEM or DER), never the
# repository's. --no-build packages the build trees as they are.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD32="${VANTREL_BUILD:-$ROOT/build}"
BUILD64="$BUILD32/x64"
out="$BUILD32/release"
build=1
sign_cert="${VANTREL_SIGN_CERT:-}"
sign_key="${VANTREL_SIGN_KEY:-}"
sign_pass_file="${VANTREL_SIGN_PASS_FILE:-}"
sign_timestamp="${VANTREL_SIGN_TIMESTAMP:-}"

fail() { echo "package: $*" >&2; exit 1; }
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="${2:?--out needs a folder}"; shift 2 ;;
    --no-build) build=0; shift ;;
    --sign-cert) sign_cert="${2:?--sign-cert needs a file}"; shift 2 ;;
    --sign-key) sign_key="${2:?--sign-key needs a file}"; shift 2 ;;
    --sign-pass-file) sign_pass_file="${2:?--sign-pass-file needs a file}"; shift 2 ;;
    --sign-timestamp) sign_timestamp="${2:?--sign-timestamp needs a URL}"; shift 2 ;;
    *) fail "unknown argument '$1' (see the head of $0)" ;;
  esac
done
# The sums of an earlier release go first: a run that stops leaves none
# beside archives they do not describe.
rm -f "$out/SHA256SUMS"
if [ -n "$sign_cert" ] || [ -n "$sign_key" ]; then
  [ -n "$sign_cert" ] && [ -n "$sign_key" ] || fail "signing needs both a certificate and a key (VANTREL_SIGN_CERT, VANTREL_SIGN_KEY)"
  for f in "$sign_cert" "$sign_key" ${sign_pass_file:+"$sign_pass_file"}; do
    [ -r "$f" ] || fail "cannot read $f"
  done
  command -v osslsigncode >/dev/null || fail "osslsigncode is missing: run scripts/setup.sh"
fi
command -v zip >/dev/null || fail "zip is missing: run scripts/setup.sh"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null) ||
    fail "no SOURCE_DATE_EPOCH and no git history to take it from"
fi
[[ "$SOURCE_DATE_EPOCH" =~ ^[0-9]+$ ]] || fail "SOURCE_DATE_EPOCH '$SOURCE_DATE_EPOCH' is not a number of seconds"
# A zip entry's time starts at 1980 (MS-DOS dates).
[ "$SOURCE_DATE_EPOCH" -ge 315532800 ] || SOURCE_DATE_EPOCH=315532800

if [ "$build" = 1 ]; then
  bash "$ROOT/scripts/build.sh" vantrel_dist
fi

stage=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-package.XXXXXX")
trap 'rm -rf "$stage"' EXIT
unset DESTDIR
version=""
folders=()
for pair in "$BUILD32:win32" "$BUILD64:win64"; do
  tree="${pair%:*}" arch="${pair##*:}"
  [ -f "$tree/dist-win32-threads/cmake_install.cmake" ] || fail "$tree has no shipped files: build it first (scripts/build.sh)"
  cmake --install "$tree" --prefix "$stage/$arch" >"$stage/install-$arch.log" ||
    { cat "$stage/install-$arch.log" >&2; fail "cmake --install $tree failed"; }
  # The version the build was configured with: project(VERSION) in CMakeLists.txt.
  v=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$stage/$arch/lib/cmake/Vantrel/VantrelConfigVersion.cmake")
  [ -n "$v" ] || fail "$tree's package has no version"
  [ -z "$version" ] || [ "$v" = "$version" ] || fail "the builds disagree on the version ($version, $v): rebuild both"
  version="$v"
  mv "$stage/$arch" "$stage/vantrel-$version-$arch"
  folders+=("vantrel-$version-$arch")
done

if [ -n "$sign_cert" ]; then
  for folder in "${folders[@]}"; do
    for f in "$stage/$folder/bin/Vantrel.dll" "$stage/$folder/bin/vantrel-query.exe"; do
      osslsigncode sign -certs "$sign_cert" -key "$sign_key" ${sign_pass_file:+-readpass "$sign_pass_file"} \
        ${sign_timestamp:+-ts "$sign_timestamp"} -h sha256 -n "Vantrel" -in "$f" -out "$f.signed" \
        >"$stage/sign.log" 2>&1 || { cat "$stage/sign.log" >&2; fail "signing $folder/bin/$(basename "$f") failed"; }
      mv "$f.signed" "$f"
      echo "package: signed $folder/bin/$(basename "$f")"
    done
  done
else
  echo "package: unsigned build (no VANTREL_SIGN_CERT and VANTREL_SIGN_KEY given)"
fi

mkdir -p "$out"
out=$(cd "$out" && pwd)
sums=()
for folder in "${folders[@]}"; do
  # The machine's umask, clock and zone stay out of the archive.
  find "$stage/$folder" -type d -exec chmod 755 {} +
  find "$stage/$folder" -type f -exec chmod 644 {} +
  find "$stage/$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  rm -f "$out/$folder.zip"
  (cd "$stage" && find "$folder" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -q -9 -@ "$out/$folder.zip")
  sums+=("$folder.zip")
done
(cd "$out" && sha256sum "${sums[@]}" > SHA256SUMS)
echo "package: wrote ${sums[*]} and SHA256SUMS in $out"

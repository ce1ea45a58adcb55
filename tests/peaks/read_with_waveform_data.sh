#!/usr/bin/env bash
# Summaries written by riffdump --peaks, read back by the web players' own reader (the npm
# package waveform-data, installed into the build folder on the first run) and compared with a
# brute-force scan of the audio. Exits 77 (skipped) only when the npm registry cannot be
# reached to install the reader.
# Usage: read_with_waveform_data.sh RIFFDUMP BUILD_DIR
set -euo pipefail
riffdump="$1"
place="$2/peaks-reader"
here="$(cd "$(dirname "$0")" && pwd)"
reader_version=4.5.2

if [ ! -f "$place/node_modules/waveform-data/package.json" ]; then
  mkdir -p "$place"
  if ! npm install --prefix "$place" --no-audit --no-fund --no-save \
       "waveform-data@$reader_version" >"$place/install.log" 2>&1; then
    if ! timeout 30 npm ping >/dev/null 2>&1; then
      echo "the npm registry cannot be reached: waveform-data is not installed" >&2
      exit 77
    fi
    cat "$place/install.log" >&2
    exit 1
  fi
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
NODE_PATH="$place/node_modules" node "$here/read_with_waveform_data.js" "$riffdump" "$work"

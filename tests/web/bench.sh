#!/bin/sh
# The web build's measures (bench.mjs): page weight, first menu frame beside the bare SDL page,
# main-thread time per frame and long tasks in live play, in the installed Chromium.
#   tests/web/bench.sh BUILD_WEB_DIR [--runs N] [--seconds S] [--json]
set -eu
if [ $# -lt 1 ]; then
  echo "usage: tests/web/bench.sh BUILD_WEB_DIR [--runs N] [--seconds S] [--json]" >&2
  exit 2
fi
site=$(cd "$1" && pwd)
shift
cd "$(dirname "$0")"
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >&2
exec node bench.mjs "$site" "$@"

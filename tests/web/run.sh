#!/bin/sh
# The browser tests of the web build: installs the pinned driver from the lockfile (no browser
# is downloaded: the tests drive the installed Chromium) and runs them against the site.
#   tests/web/run.sh BUILD_WEB_DIR [browser_test.mjs options…]
set -eu
if [ $# -lt 1 ]; then
  echo "usage: tests/web/run.sh BUILD_WEB_DIR [--native PATH] [--shots DIR] [--only NAME,...]" >&2
  exit 2
fi
site=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
# puppeteer-core ships no browser; no install script needs to run.
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
exec node browser_test.mjs "$site" "$@"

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
# puppeteer-core ships no browser; no install script needs to run. The tree is installed again
# only when the lockfile changed since (npm ci takes several seconds, each make test).
if ! cmp -s package-lock.json node_modules/.installed-lockfile; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.installed-lockfile
fi
exec node browser_test.mjs "$site" "$@"

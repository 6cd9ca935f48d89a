#!/usr/bin/env python3
"""Serves the web build's static site as any plain static host would (no special headers).

    serve.py [--host 127.0.0.1] [--port 8080] SITE_DIR

Every reply says `Cache-Control: no-cache`, so a reload after a rebuild asks for the new files
(the service worker keeps the offline copy). On --host 0.0.0.0 it prints the machine's
addresses too, for a phone on the same network.
"""

import argparse
import functools
import http.server
import os
import socket
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".json": "application/json",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("SV_SERVE_LOG"):
            super().log_message(fmt, *args)


def addresses():
    """The machine's IPv4 addresses other than loopback, best effort."""
    found = set()
    try:
        for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET):
            found.add(info[4][0])
    except OSError:
        pass
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("192.0.2.1", 9))  # no packet is sent: this only picks the route
            found.add(s.getsockname()[0])
    except OSError:
        pass
    return sorted(a for a in found if not a.startswith("127."))


def main():
    parser = argparse.ArgumentParser(description="Serve the web build's site.")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("site")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        print(f"serve.py: {args.site}/index.html not found: build the site first (make web-build)",
              file=sys.stderr)
        return 2
    handler = functools.partial(Handler, directory=args.site)
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    except OSError as e:
        print(f"serve.py: cannot serve on {args.host}:{args.port}: {e.strerror}", file=sys.stderr)
        return 1
    shown = "127.0.0.1" if args.host in ("0.0.0.0", "") else args.host
    print(f"Sky Volley: http://{shown}:{args.port}/  (Ctrl+C stops)", flush=True)
    if args.host in ("0.0.0.0", ""):
        for a in addresses():
            print(f"            http://{a}:{args.port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Serves a built site folder on 127.0.0.1, as ./setup.sh web does:
  hosts/web/serve.py SITE_FOLDER [PORT]        (PORT 0: any free port, printed)

What a good static host does, so the page behaves here as it will there:
  * text files (the page, the program's code, its data) gzipped for a browser
    that accepts it, each compressed once and kept;
  * validators from the contents (ETag), so a browser's copy is revalidated with
    a 304 and a file put back to an older version is sent again, whatever its
    time; every answer says "no-cache" (revalidate before use), as the file
    names carry no build;
  * request lines of up to 4 MiB: a long key script in the query (?keys=...).
    A fragment (#keys=...) never reaches a server at all.
"""
import email.utils
import functools
import gzip
import hashlib
import http.server
import os
import sys
import threading
from http import HTTPStatus

MAX_REQUEST_LINE = 4 << 20
COMPRESSED_TYPES = ("text/", "application/javascript", "application/json", "application/manifest+json",
                    "application/wasm", "application/octet-stream", "image/svg+xml")
TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".mjs": "text/javascript",
         ".json": "application/json", ".webmanifest": "application/manifest+json", ".data": "application/octet-stream"}


class FileCache:
    """Each file's bytes, ETag and gzipped form, read again when its size or time changes."""

    def __init__(self):
        self.lock = threading.Lock()
        self.entries = {}

    def get(self, path):
        st = os.stat(path)
        key = (st.st_size, st.st_mtime_ns)
        with self.lock:
            entry = self.entries.get(path)
            if entry and entry["key"] == key:
                return entry
        with open(path, "rb") as f:
            data = f.read()
        entry = {"key": key, "data": data, "mtime": st.st_mtime, "gzip": None,
                 "etag": hashlib.sha256(data).hexdigest()[:20]}
        with self.lock:
            self.entries[path] = entry
        return entry

    def gzipped(self, entry):
        if entry["gzip"] is None:
            entry["gzip"] = gzip.compress(entry["data"], 9, mtime=0)
        return entry["gzip"]


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    files = FileCache()
    quiet = False

    def handle_one_request(self):
        # As the standard handler's, with room for a long query.
        try:
            self.raw_requestline = self.rfile.readline(MAX_REQUEST_LINE + 1)
            if len(self.raw_requestline) > MAX_REQUEST_LINE:
                self.requestline = self.request_version = self.command = ""
                self.send_error(HTTPStatus.REQUEST_URI_TOO_LONG)
                return
            if not self.raw_requestline:
                self.close_connection = True
                return
            if not self.parse_request():
                return
            method = getattr(self, "do_" + self.command, None)
            if method is None:
                self.send_error(HTTPStatus.NOT_IMPLEMENTED, f"Unsupported method ({self.command!r})")
                return
            method()
            self.wfile.flush()
        except TimeoutError as e:
            self.log_error("Request timed out: %r", e)
            self.close_connection = True

    def do_GET(self):
        self.respond(body=True)

    def do_HEAD(self):
        self.respond(body=False)

    def respond(self, body):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                self.send_response(HTTPStatus.MOVED_PERMANENTLY)
                self.send_header("Location", self.path.split("?", 1)[0] + "/")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            path = os.path.join(path, "index.html")
        try:
            entry = self.files.get(path)
        except OSError:
            self.send_error(HTTPStatus.NOT_FOUND, "File not found")
            return
        kind = self.guess_type(path)
        packed = kind.startswith(COMPRESSED_TYPES) and self.accepts_gzip()
        etag = '"' + entry["etag"] + ('-gz"' if packed else '"')
        if self.not_modified(etag):
            self.send_response(HTTPStatus.NOT_MODIFIED)
            self.send_validators(etag, entry)
            self.end_headers()
            return
        data = self.files.gzipped(entry) if packed else entry["data"]
        self.send_response(HTTPStatus.OK)
        self.send_header("Content-Type", kind)
        if packed:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(data)))
        self.send_validators(etag, entry)
        self.end_headers()
        if body:
            self.wfile.write(data)

    def send_validators(self, etag, entry):
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", email.utils.formatdate(entry["mtime"], usegmt=True))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")

    # Only the ETag decides: a time says nothing of a file put back to an older one.
    def not_modified(self, etag):
        wanted = self.headers.get("If-None-Match")
        if not wanted:
            return False
        tags = [t.strip() for t in wanted.split(",")]
        return "*" in tags or etag in tags or "W/" + etag in tags

    def accepts_gzip(self):
        for part in self.headers.get("Accept-Encoding", "").split(","):
            name, _, q = part.strip().partition(";")
            if name.strip().lower() == "gzip":
                q = q.strip()
                return not (q.startswith("q=") and float(q[2:] or 0) == 0)
        return False

    def log_message(self, *args):
        if not self.quiet:
            super().log_message(*args)


class SiteServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(folder, port=0, quiet=False):
    """A server of `folder` on 127.0.0.1 (not started): its port is server.server_address[1]."""
    handler = type("Handler", (SiteHandler,), {"files": FileCache(), "quiet": quiet})
    return SiteServer(("127.0.0.1", port), functools.partial(handler, directory=os.path.abspath(folder)))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    server = serve(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 8080)
    print(f"DORVEX in a browser: http://127.0.0.1:{server.server_address[1]}/ "
          f"({sys.argv[1]} can be copied to any static file host)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

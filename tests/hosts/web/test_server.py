"""The site's own server (./setup.sh web): gzip for the text files, validators
from the contents (a file put back to an older one is sent again), long key
scripts in the query, nothing outside the folder."""
import gzip
import http.client
import os
import shutil
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "hosts", "web"))
import serve  # noqa: E402

PAGE = b"<!doctype html><title>DORVEX</title>" + b"<p>tile</p>" * 500
CODE = b"'use strict'; const x = 1;\n" * 400


class ServerTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="dorvex-serve-")
        os.mkdir(os.path.join(self.dir, "site"))
        self.site = os.path.join(self.dir, "site")
        self.write("index.html", PAGE)
        self.write("sw.js", CODE)
        self.write("icon.png", b"\x89PNG" + bytes(range(256)) * 8)
        with open(os.path.join(self.dir, "secret.txt"), "wb") as f:
            f.write(b"not of the site")
        self.server = serve.serve(self.site, quiet=True)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.dir)

    def write(self, name, data, mtime=None):
        path = os.path.join(self.site, name)
        with open(path, "wb") as f:
            f.write(data)
        if mtime is not None:
            os.utime(path, (mtime, mtime))

    def get(self, path, method="GET", **headers):
        c = http.client.HTTPConnection("127.0.0.1", self.server.server_address[1], timeout=10)
        c.request(method, path, headers=headers)
        r = c.getresponse()
        body = r.read()
        c.close()
        return r.status, {k.lower(): v for k, v in r.getheaders()}, body

    def test_text_is_gzipped_for_a_browser_that_takes_it(self):
        # path, Accept-Encoding, gzipped, the file's bytes
        cases = [("/", "gzip, deflate, br", True, PAGE), ("/sw.js", "gzip", True, CODE),
                 ("/sw.js", "", False, CODE), ("/sw.js", "br, gzip;q=0", False, CODE),
                 ("/icon.png", "gzip", False, None)]
        for path, accept, packed, want in cases:
            with self.subTest(path=path, accept=accept):
                status, head, body = self.get(path, **{"Accept-Encoding": accept})
                self.assertEqual(status, 200)
                self.assertEqual(head.get("content-encoding"), "gzip" if packed else None)
                self.assertEqual(int(head["content-length"]), len(body))
                data = gzip.decompress(body) if packed else body
                if want is not None:
                    self.assertEqual(data, want)
                if packed:
                    self.assertLess(len(body), len(want) / 4)
                self.assertIn("Accept-Encoding", head["vary"])
        _, head, _ = self.get("/sw.js")
        self.assertEqual(head["content-type"], "text/javascript")

    def test_validators_follow_the_contents(self):
        _, head, _ = self.get("/sw.js", **{"Accept-Encoding": "gzip"})
        tag, time = head["etag"], head["last-modified"]
        self.assertEqual(head["cache-control"], "no-cache")
        for method in ("GET", "HEAD"):
            status, again, body = self.get("/sw.js", method, **{"Accept-Encoding": "gzip", "If-None-Match": tag})
            self.assertEqual((status, body, again["etag"]), (304, b"", tag))
        # The plain and the gzipped file are not the same bytes: their tags differ.
        status, plain, _ = self.get("/sw.js", **{"If-None-Match": tag})
        self.assertEqual(status, 200)
        self.assertNotEqual(plain["etag"], tag)
        # A newer build, then the older one put back with its older time: each is sent.
        new = CODE.replace(b"x = 1", b"x = 2")
        self.write("sw.js", new, mtime=os.path.getmtime(os.path.join(self.site, "sw.js")) + 100)
        status, head, body = self.get("/sw.js", **{"If-None-Match": tag, "If-Modified-Since": time})
        self.assertEqual((status, body), (200, new))
        self.write("sw.js", CODE, mtime=os.path.getmtime(os.path.join(self.site, "sw.js")) - 200)
        status, _, body = self.get("/sw.js", **{"If-None-Match": head["etag"], "If-Modified-Since": head["last-modified"]})
        self.assertEqual((status, body), (200, CODE))

    def test_a_long_key_script_in_the_query(self):
        keys = "Right%20Left%20" * 20000  # 300 KB
        status, _, body = self.get("/index.html?seed=1&keys=" + keys)
        self.assertEqual((status, body), (200, PAGE))
        status, _, _ = self.get("/index.html?keys=" + "x" * (serve.MAX_REQUEST_LINE + 10))
        self.assertEqual(status, 414)

    def test_only_the_site_folder(self):
        for path in ("/../secret.txt", "/%2e%2e/secret.txt", "/nothing.js"):
            with self.subTest(path):
                status, _, body = self.get(path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"not of the site", body)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

"""make serve: a preview server for this machine, the built page's folder over HTTP/1.1 (kept-alive
connections, a thread each) on the loopback interface, each file as its brotli or gzip copy where the
browser takes it (Content-Encoding, Vary), with a validator for conditional requests and no-cache
throughout, so that a page never mixes the files of two builds from the HTTP cache. A page goes out with
a Link header that preloads the files its head names, so that they are asked for before the page itself
has come. ADDRESS (127.0.0.1 unless given) is the address it listens on.

    /usr/bin/python3 tools/web/serve.py FOLDER [PORT] [ADDRESS]"""

import email.utils
import functools
import hashlib
import html.parser
import http.server
import mimetypes
import os
import sys

# Brotli first where the browser takes both.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".css": "text/css; charset=utf-8",
         ".wasm": "application/wasm", ".webmanifest": "application/manifest+json", ".png": "image/png"}


def accepted(header):
    """The codings of an Accept-Encoding header that are not refused with q=0."""
    out = set()
    for part in (header or "").split(","):
        name, *params = [item.strip() for item in part.split(";")]
        if any(p.replace(" ", "") in ("q=0", "q=0.0", "q=0.00", "q=0.000") for p in params):
            continue
        out.add(name.lower())
    return out


class Handler(http.server.BaseHTTPRequestHandler):
    folder = "."
    protocol_version = "HTTP/1.1"
    server_version = "tolvane-serve"
    sys_version = ""

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def answer(self, body):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        name = path.lstrip("/") or "index.html"
        if name.endswith("/"):
            name += "index.html"
        full = os.path.realpath(os.path.join(self.folder, name))
        if not full.startswith(os.path.realpath(self.folder) + os.sep) or not os.path.isfile(full):
            self.send_error(404, "not here")
            return
        base, ext = os.path.splitext(full)
        if ext in (".gz", ".br"):
            self.send_error(404, "not here")
            return
        kind = TYPES.get(ext) or mimetypes.guess_type(full)[0] or "application/octet-stream"
        takes = accepted(self.headers.get("Accept-Encoding"))
        coding, served = None, full
        compressed = any(os.path.isfile(full + suffix) for _, suffix in ENCODINGS)
        for name_, suffix in ENCODINGS:
            if name_ in takes and os.path.isfile(full + suffix):
                coding, served = name_, full + suffix
                break
        data, tag, stat = read(served)
        modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        status = 304 if self.server.conditional and self.unchanged(tag, stat.st_mtime) else 200
        self.send_response(status)
        self.send_header("Content-Type", kind)
        if coding:
            self.send_header("Content-Encoding", coding)
        if compressed:
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", modified)
        self.send_header("X-Content-Type-Options", "nosniff")
        if kind.startswith("text/html"):
            links = preloads(read(full)[0].decode("utf-8", "replace"))
            if links:
                self.send_header("Link", links)
        if status == 304:
            self.end_headers()
            self.server.sent.append((path, 304, 0))
            return
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if body:
            self.wfile.write(data)
        self.server.sent.append((path, status, len(data) if body else 0))

    def unchanged(self, tag, mtime):
        """Whether the request's validators name this copy: its tag, or else a date not before its own
        (the browser's own requests for the page's icon ask by date only)."""
        if "If-None-Match" in self.headers:
            return matches(self.headers["If-None-Match"], tag)
        try:
            since = email.utils.parsedate_to_datetime(self.headers.get("If-Modified-Since", ""))
        except (TypeError, ValueError):
            return False
        return since is not None and since.timestamp() >= int(mtime)

    def send_response(self, code, message=None):
        # As the library's, without its Server header: fewer bytes on a slow link.
        self.log_request(code)
        self.send_response_only(code, message)
        self.send_header("Date", self.date_time_string())

    def log_message(self, *args):
        if self.server.quiet:
            return
        super().log_message(*args)


def read(path):
    """A file's bytes, its tag and its status, read from the disk once for each time and size it has."""
    stat = os.stat(path)
    return (*contents(path, stat.st_mtime_ns, stat.st_size), stat)


@functools.lru_cache(maxsize=64)
def contents(path, mtime, size):
    with open(path, "rb") as f:
        data = f.read()
    return data, '"' + hashlib.sha256(data).hexdigest()[:32] + '"'


def matches(header, tag):
    """Whether an If-None-Match header names `tag` (a strong one): `*`, or the same tag, weak or not (the weak
    comparison that If-None-Match asks for)."""
    if header.strip() == "*":
        return True
    return tag in [t.strip().removeprefix("W/") for t in header.split(",")]


class Head(html.parser.HTMLParser):
    """The preloads of the scripts, style sheets and preload links of a page's head, in its order."""

    def __init__(self):
        super().__init__()
        self.links, self.done = [], False

    def handle_starttag(self, tag, attrs):
        a = {name: value for name, value in attrs if not any(c in (value or "") for c in "\r\n<>,;")}
        if self.done or tag == "body":
            self.done = True
        elif tag == "script" and a.get("src"):
            self.links.append(f"<{a['src']}>; rel=preload; as=script")
        elif tag == "link" and a.get("rel") == "stylesheet" and a.get("href"):
            self.links.append(f"<{a['href']}>; rel=preload; as=style")
        elif tag == "link" and a.get("rel") == "preload" and a.get("href") and a.get("as"):
            link = f"<{a['href']}>; rel=preload; as={a['as']}"
            if a.get("type"):
                link += f"; type={a['type']}"
            if "crossorigin" in a:
                link += "; crossorigin" + (f"={a['crossorigin']}" if a["crossorigin"] else "")
            self.links.append(link)


def preloads(page):
    """The value of a Link header that preloads what the page's head names, or an empty one."""
    head = Head()
    head.feed(page)
    return ", ".join(head.links)


class Server(http.server.ThreadingHTTPServer):
    # Connections waiting to be taken: enough for a few hundred browsers' worth at once.
    request_queue_size = 1024


def server(folder, port=0, address="127.0.0.1", quiet=True, conditional=True):
    """The server, not yet serving (serve_forever starts it), on `port` (0: one the system picks). It
    keeps in `sent` each answer's path, status and body bytes; with `conditional` false it answers
    conditional requests with the whole file."""
    handler = type("FolderHandler", (Handler,), {"folder": folder})
    httpd = Server((address, port), handler)
    httpd.daemon_threads = True
    httpd.quiet = quiet
    httpd.conditional = conditional
    httpd.sent = []
    return httpd


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    folder = sys.argv[1]
    if not os.path.isfile(os.path.join(folder, "index.html")):
        raise SystemExit(f"serve: no page in {folder} (run make web)")
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    address = sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1"
    httpd = server(folder, port, address, quiet=False)
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        httpd.server_close()


if __name__ == "__main__":
    main()

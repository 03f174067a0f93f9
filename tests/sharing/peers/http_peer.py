"""An HTTP server standing in for the gallery and the SMS gateways in the sharing tests.

Usage: http_peer.py --host ADDR [--port N] --out DIR --routes FILE

FILE is JSON: {"/path": {"status": 200, "body": "text", "encoding": "utf-8"} or
{"hang": true}, ...} (the body is sent in the given encoding, UTF-8 by default); a path
without a route gets 404. Every request is recorded in DIR as reqN.json: method, path (with
query), headers, the raw body (latin-1), and for multipart bodies the parts (name,
filename, content_type, value as latin-1). Prints "READY PORT" once it listens
(port 0, the default, takes a free one).
"""
import argparse
import json
import os
import signal
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def parse_multipart(body, content_type):
    boundary = None
    for piece in content_type.split(";"):
        piece = piece.strip()
        if piece.startswith("boundary="):
            boundary = piece[len("boundary="):].strip('"')
    if not boundary:
        return None
    parts = []
    delimiter = b"--" + boundary.encode()
    for chunk in body.split(delimiter)[1:]:
        if chunk.startswith(b"--"):
            break
        chunk = chunk[2:] if chunk.startswith(b"\r\n") else chunk
        head, _, value = chunk.partition(b"\r\n\r\n")
        if value.endswith(b"\r\n"):
            value = value[:-2]
        part = {"name": None, "filename": None, "content_type": None, "value": value.decode("latin-1"),
                "disposition": None}
        for line in head.decode("latin-1").split("\r\n"):
            key, _, rest = line.partition(":")
            if key.lower() == "content-disposition":
                part["disposition"] = rest.strip()
                for attr in rest.split(";"):
                    attr = attr.strip()
                    if attr.startswith("name="):
                        part["name"] = attr[5:].strip('"')
                    elif attr.startswith("filename="):
                        part["filename"] = attr[9:].strip('"')
            elif key.lower() == "content-type":
                part["content_type"] = rest.strip()
        parts.append(part)
    return parts


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def handle_any(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length) if length else b""
        server = self.server
        with server.lock:
            server.count += 1
            n = server.count
        record = {
            "method": self.command,
            "path": self.path,
            "headers": {k: v for k, v in self.headers.items()},
            "body": body.decode("latin-1"),
            "parts": parse_multipart(body, self.headers.get("Content-Type", "")),
        }
        with open(os.path.join(server.out, "req%d.json" % n), "w") as f:
            json.dump(record, f)
        route = server.routes.get(self.path.split("?")[0])
        if route and route.get("hang"):
            server.stopping.wait(120)
            return
        status = route.get("status", 200) if route else 404
        answer = (route.get("body", "") if route else "not found").encode(route.get("encoding", "utf-8") if route else "ascii")
        self.send_response(status)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--out", required=True)
    p.add_argument("--routes", required=True)
    a = p.parse_args()
    server = ThreadingHTTPServer((a.host, a.port), Handler)
    server.daemon_threads = True
    server.out = a.out
    server.count = 0
    server.lock = threading.Lock()
    server.stopping = threading.Event()
    with open(a.routes) as f:
        server.routes = json.load(f)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("READY %d" % server.server_address[1], flush=True)

    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
    done.wait()
    server.stopping.set()
    server.shutdown()


if __name__ == "__main__":
    main()

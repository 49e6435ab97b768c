#!/usr/bin/env python3
"""A stand-in for the maker's servlet server on 127.0.0.1, for the tests.

Usage: servlet_double.py TABLE LOG
  Listens on an ephemeral port and prints it as the first line of standard output.
  TABLE is a JSON file, read again for every request, mapping a path (without the query) to a reply:
    "text"                                  200 with that body
    {"body": "...", "status": 200,          the body (latin-1 text), sent in pieces of `chunk` bytes
     "chunk": 0, "pause_ms": 0}             with a pause between them (0: all at once)
    {"file": "/path", "rate": 0}            a file, at most `rate` bytes per second (0: unthrottled)
    {"silent": true}                        accept the request and never answer
    {"drop_after": N, "length": M, "body"}  announce M bytes, send N of them, close the connection
    [reply, reply, ...]                     one per request in turn; the last one repeats
  A path not in the table gets 404 with the body "NOT FOUND".
  LOG receives one line per request: the request target exactly as sent (path and query).
"""
import http.server
import json
import os
import socket
import sys
import threading
import time

TABLE, LOG = sys.argv[1], sys.argv[2]
lock = threading.Lock()
served = {}  # path -> requests answered so far, for reply lists


def reply_for(path):
    with open(TABLE, encoding="utf-8") as f:
        table = json.load(f)
    entry = table.get(path)
    if isinstance(entry, list):
        with lock:
            n = served.get(path, 0)
            served[path] = n + 1
        entry = entry[min(n, len(entry) - 1)]
    return entry


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with lock, open(LOG, "a", encoding="latin-1") as log:
            log.write(self.path + "\n")
        entry = reply_for(self.path.split("?", 1)[0])
        if entry is None:
            entry = {"body": "NOT FOUND", "status": 404}
        if isinstance(entry, str):
            entry = {"body": entry}
        if entry.get("silent"):
            time.sleep(3600)
            return
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if "file" in entry:
            self.send_file(entry["file"], entry.get("rate", 0))
            return
        body = entry.get("body", "").encode("latin-1")
        self.send_response(entry.get("status", 200))
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(entry.get("length", len(body))))
        self.end_headers()
        self.wfile.flush()
        if "drop_after" in entry:
            self.wfile.write(body[: entry["drop_after"]])
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True
            return
        chunk = entry.get("chunk", 0) or len(body) or 1
        for i in range(0, len(body), chunk):
            if i:
                time.sleep(entry.get("pause_ms", 0) / 1000)
            self.wfile.write(body[i : i + chunk])
            self.wfile.flush()

    def send_file(self, path, rate):
        size = os.path.getsize(path)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        piece = max(1, rate // 20) if rate else 65536
        try:
            with open(path, "rb") as f:
                while data := f.read(piece):
                    self.wfile.write(data)
                    self.wfile.flush()
                    if rate:
                        time.sleep(len(data) / rate)
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()

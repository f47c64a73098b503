#!/usr/bin/env python3
"""Local HTTPS release-feed server for the update-check tests.

Listens on 127.0.0.1 only, on two ephemeral ports: one with a certificate signed by
the throwaway test CA, one with a self-signed certificate. The last folder before the feed
path picks the behaviour, so one server covers every case:
[/<session>]/<case>/downloads/latest-tamlo.json; the optional session keeps the requests
of one test apart from the others'. Each request is appended to requests.jsonl. Two more
ports take TCP connections and stall the TLS handshake (never answering, or answering one
byte a second), which no path can select since no request is read there; a third closes such a
connection after 2 s. The server
stops by itself after a bounded number of requests, a bounded lifetime, or when its parent
goes away.

With --detach it serves in the background for a run of tests that cannot start it
themselves (the Windows tests under Wine), until --stop or its lifetime ends.
"""
import argparse
import json
import os
import select
import signal
import socket
import ssl
import subprocess
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MAX_REQUESTS = 200
MAX_LIFETIME_S = 120.0
# How long a stalling connection is held before the server gives up on it: far longer than any
# check should take, so that only the client's own limits end it early.
STALL_HOLD_S = 30.0
BRIEF_HOLD_S = 2.0
FEED_PATH = "downloads/latest-tamlo.json"

state = {"requests": 0, "lock": threading.Lock(), "log": None}


def feed(root, version, pad_to=None):
    doc = {
        "ready": True,
        "product": "orvek_eq_tamlo",
        "platform": "windows-x64",
        "channel": "stable",
        "version": version,
        "url": root + "downloads/Update-" + version + ".zip",
    }
    body = json.dumps(doc, separators=(",", ":")).encode()
    if pad_to is not None:
        # Close the object with a padding member that brings the body to the exact size.
        base = body[:-1] + b',"pad":""}'
        body = base[:-2] + b"x" * (pad_to - len(base)) + b'"}'
        assert len(body) == pad_to
    return body


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self):
        entry = {"method": self.command, "path": self.path, "headers": {k: v for k, v in self.headers.items()}}
        with state["lock"]:
            state["requests"] += 1
            with open(state["log"], "a") as f:
                f.write(json.dumps(entry) + "\n")

    def send(self, code, body, extra=()):
        self.send_response(code)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.record()
        path, _, query = self.path.partition("?")
        prefix, found, rest = path.rpartition("/" + FEED_PATH)
        segments = prefix.split("/")[1:]
        if not found or rest or not 1 <= len(segments) <= 2 or not all(segments):
            return self.send(404, b"{}")
        case = segments[-1]
        port = self.server.server_address[1]
        root = "https://127.0.0.1:%d%s/" % (port, prefix)
        newer = feed(root, "1.0.13")
        if case == "newer":
            self.send(200, newer)
        elif case == "equal":
            self.send(200, feed(root, "1.0.12"))
        elif case == "older":
            self.send(200, feed(root, "1.0.9"))
        elif case in ("moved301", "moved302") and query == "followed":
            self.send(200, newer)  # only reached when a client follows the redirect
        elif case in ("moved301", "moved302"):
            self.send(int(case[-3:]), newer, [("Location", root + FEED_PATH + "?followed")])
        elif case == "missing":
            self.send(404, newer)  # a valid feed, so only the status can refuse it
        elif case == "size8192":
            self.send(200, feed(root, "1.0.13", 8192))
        elif case == "size8193":
            self.send(200, feed(root, "1.0.13", 8193))
        elif case == "badutf8":
            # A byte that is not UTF-8, inside a member the rules ignore.
            self.send(200, newer[:-1] + b',"note":"\xff"}')
        elif case == "hugenumber":
            # A number the framework's reader overflows on, in a member the rules ignore.
            self.send(200, newer[:-1] + b',"note":1e99999999999}')
        elif case == "slow":
            time.sleep(1.5)
            self.send(200, newer)
        elif case == "trickle":
            self.trickle(feed(root, "1.0.13", 3000))
        elif case == "silent":
            self.close_connection = True
            client_gone(self.connection, STALL_HOLD_S)  # the request was read; no status line ever comes
        elif case == "headerdrip":
            # A status line and headers one byte a second, and a header that never ends.
            head = b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nX-Wait: "
            self.close_connection = True
            drip(self.connection, head + b"w" * int(STALL_HOLD_S))
        elif case == "nobody":
            # Complete headers announcing a valid feed, then nothing.
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(newer)))
            self.end_headers()
            self.wfile.flush()
            self.close_connection = True
            client_gone(self.connection, STALL_HOLD_S)
        else:
            self.send(404, b"{}")

    def trickle(self, body):
        # 250 bytes a second: fast enough for curl's low-speed guard, and the whole
        # valid body would take 12 s, so only the reader's deadline can stop it early.
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.flush()
        try:
            for i in range(0, len(body), 25):
                self.wfile.write(body[i:i + 25])
                self.wfile.flush()
                time.sleep(0.1)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


def client_gone(sock, seconds):
    """Waits up to the given time; True once the client has closed or reset the connection."""
    until = time.monotonic() + seconds
    while True:
        left = until - time.monotonic()
        if left <= 0:
            return False
        try:
            readable, _, _ = select.select([sock], [], [], left)
            if readable and not sock.recv(4096):
                return True
        except ssl.SSLWantReadError:
            pass  # a record not yet whole
        except (OSError, ValueError):
            return True


def drip(sock, data):
    for i in range(len(data)):
        try:
            sock.sendall(data[i:i + 1])
        except OSError:
            return
        if client_gone(sock, 1.0):
            return


def drip_handshake(sock, ctx):
    """Runs the server side of a TLS handshake but sends its bytes one a second."""
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    tls = ctx.wrap_bio(incoming, outgoing, server_side=True)
    pending = b""
    until = time.monotonic() + STALL_HOLD_S
    while time.monotonic() < until:
        try:
            readable, _, _ = select.select([sock], [], [], 1.0)
            if readable:
                got = sock.recv(4096)
                if not got:
                    return
                incoming.write(got)
            try:
                tls.do_handshake()
            except ssl.SSLWantReadError:
                pass
            pending += outgoing.read()
            if pending:
                sock.sendall(pending[:1])
                pending = pending[1:]
        except (OSError, ssl.SSLError):
            return


def serve_stalling(mode, cert, key):
    """A plain TCP listener whose connections get no timely TLS handshake."""
    listener = socket.create_server(("127.0.0.1", 0))
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)

    def run(conn):
        with conn:
            if mode == "tlsdrip":
                drip_handshake(conn, ctx)
            else:  # reads the ClientHello and says nothing
                client_gone(conn, BRIEF_HOLD_S if mode == "tlsbrief" else STALL_HOLD_S)

    def accept():
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=run, args=(conn,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1]


def serve(cert, key):
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    return server


def stop(d):
    pid_file = os.path.join(d, "pid")
    try:
        with open(pid_file) as f:
            os.kill(int(f.read()), signal.SIGTERM)
        os.remove(pid_file)
    except (OSError, ValueError):
        pass  # already gone


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True)
    ap.add_argument("--detach", action="store_true", help="serve in the background once ready")
    ap.add_argument("--lifetime", type=float, default=MAX_LIFETIME_S, help="seconds before it stops by itself")
    ap.add_argument("--stop", action="store_true", help="stop the detached server of --dir")
    args = ap.parse_args()
    d = os.path.abspath(args.dir)
    if args.stop:
        return stop(d)
    os.makedirs(d, exist_ok=True)
    ready = os.path.join(d, "ready.json")
    for stale in (ready, os.path.join(d, "pid")):
        if os.path.exists(stale):
            os.remove(stale)

    if args.detach:
        # The caller (a ctest fixture) waits for ready.json; ctest itself waits for the
        # output pipes, so the server keeps none of them.
        if os.fork() > 0:
            deadline = time.monotonic() + 30
            while not os.path.exists(ready) and time.monotonic() < deadline:
                time.sleep(0.05)
            if not os.path.exists(ready):
                raise SystemExit("feed server did not start")
            with open(ready) as f:
                print("feed server ready:", f.read())
            return
        os.setsid()
        log = os.open(os.path.join(d, "server.log"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
        null = os.open(os.devnull, os.O_RDONLY)
        os.dup2(null, 0)
        os.dup2(log, 1)
        os.dup2(log, 2)
        with open(os.path.join(d, "pid"), "w") as f:
            f.write(str(os.getpid()))

    subprocess.run([os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_test_certs.sh"), d],
                   check=True, timeout=30)
    state["log"] = os.path.join(d, "requests.jsonl")
    open(state["log"], "w").close()

    cert, key = os.path.join(d, "server.pem"), os.path.join(d, "server.key")
    good = serve(cert, key)
    rogue = serve(os.path.join(d, "rogue.pem"), os.path.join(d, "rogue.key"))
    stall_ports = {mode: serve_stalling(mode, cert, key) for mode in ("tlssilent", "tlsdrip", "tlsbrief")}

    with open(ready + ".tmp", "w") as f:
        json.dump({"port": good.server_address[1], "roguePort": rogue.server_address[1],
                   "stallPorts": stall_ports, "ca": os.path.join(d, "ca.pem")}, f)
    os.replace(ready + ".tmp", ready)

    parent = os.getppid()
    started = time.monotonic()
    while (time.monotonic() - started < args.lifetime and (args.detach or os.getppid() == parent)
           and state["requests"] < MAX_REQUESTS):
        time.sleep(0.2)
    good.shutdown()
    rogue.shutdown()


if __name__ == "__main__":
    main()

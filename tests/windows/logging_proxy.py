#!/usr/bin/env python3
"""A forwarding HTTP proxy on 127.0.0.1 for the window test under Wine: GET
in absolute form is sent on to its server, CONNECT opens a tunnel (HTTPS).
Every request is logged as "METHOD TARGET" to LOG_FILE before it is
forwarded.

    logging_proxy.py LOG_FILE

Prints "ready PORT" once it listens; runs until its standard input closes.
"""
import socket
import socketserver
import sys
import threading
import urllib.parse

log_lock = threading.Lock()


def log(path, line):
    with log_lock, open(path, "a", encoding="utf-8") as out:
        out.write(line + "\n")


def read_head(stream):
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = stream.recv(65536)
        if not chunk:
            return None, b""
        head += chunk
    end = head.index(b"\r\n\r\n") + 4
    return head[:end], head[end:]


def pipe(source, sink):
    try:
        while chunk := source.recv(65536):
            sink.sendall(chunk)
    except OSError:
        pass
    finally:
        try:
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        client = self.request
        head, rest = read_head(client)
        if head is None:
            return
        lines = head.decode("latin-1").split("\r\n")
        method, target, _ = lines[0].split(" ", 2)
        log(self.server.log_path, f"{method} {target}")
        if method == "CONNECT":
            host, port = target.rsplit(":", 1)
            upstream = socket.create_connection((host, int(port)))
            client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            if rest:
                upstream.sendall(rest)
            tunnel = threading.Thread(target=pipe, args=(upstream, client), daemon=True)
            tunnel.start()
            pipe(client, upstream)
            tunnel.join()
            upstream.close()
            return
        url = urllib.parse.urlsplit(target)
        upstream = socket.create_connection((url.hostname, url.port or 80))
        path = url.path or "/"
        if url.query:
            path += "?" + url.query
        # One request per connection: the answer ends when the server closes.
        headers = [line for line in lines[1:] if line and
                   line.split(":", 1)[0].strip().lower() not in ("connection", "proxy-connection")]
        upstream.sendall(("\r\n".join([f"{method} {path} HTTP/1.1", *headers, "Connection: close"]) +
                          "\r\n\r\n").encode("latin-1"))
        pipe(upstream, client)
        upstream.close()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: logging_proxy.py LOG_FILE")
    server = Server(("127.0.0.1", 0), Handler)
    server.log_path = sys.argv[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(f"ready {server.server_address[1]}", flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()

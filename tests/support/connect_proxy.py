#!/usr/bin/python3
"""A tiny HTTP CONNECT proxy for the tests: records each request line in a log file, then
tunnels the connection, to the host and port asked for or, with --upstream, to that one address
whatever was asked (a name mapping of the test's own). Prints its port on standard output once
it listens."""
import argparse
import select
import socket
import threading


def tunnel(a, b):
    try:
        while True:
            ready, _, _ = select.select([a, b], [], [])
            for s in ready:
                data = s.recv(65536)
                if not data:
                    return
                (b if s is a else a).sendall(data)
    except OSError:
        pass
    finally:
        a.close()
        b.close()


def serve(client, log_path, lock, upstream):
    head = b""
    while b"\r\n\r\n" not in head:
        data = client.recv(4096)
        if not data:
            client.close()
            return
        head += data
    line = head.split(b"\r\n", 1)[0].decode("latin-1")
    with lock, open(log_path, "a") as log:
        log.write(line + "\n")
    parts = line.split()
    if len(parts) < 2 or parts[0] != "CONNECT":
        client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
        client.close()
        return
    host, port = upstream or parts[1].rsplit(":", 1)
    try:
        upstream = socket.create_connection((host, int(port)))
    except OSError:
        client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
        client.close()
        return
    client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    tunnel(client, upstream)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--upstream", help="HOST:PORT every tunnel goes to")
    args = parser.parse_args()
    upstream = args.upstream.rsplit(":", 1) if args.upstream else None
    lock = threading.Lock()
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client, args.log, lock, upstream), daemon=True).start()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""A small HTTPS server for the update tests.

Serves the routes of a JSON file (read again for every request, so a test can change them),
records every request it receives (request line and headers, in order) as one JSON line in a
log file, and prints its port on standard output once it listens.

A route: {"status": 200, "headers": {"Name": "value"}, "body": "text"} or "body_file": path;
"hang": true accepts the request and never answers; "status_only": true sends the status line
and then nothing; "endless": true streams a body without end (with "content_length" announced,
if given); "drip": N sends the body N bytes a second; "truncated": true closes the connection
before the announced length was sent.
"""
import argparse
import http.server
import json
import socketserver
import ssl
import sys
import threading
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--routes", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    log_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def do_GET(self):
            with log_lock, open(args.log, "a") as log:
                log.write(json.dumps({"line": self.requestline,
                                      "headers": [[k, v] for k, v in self.headers.items()]}) + "\n")
            with open(args.routes) as f:
                routes = json.load(f)
            route = routes.get(self.path.split("?")[0], {"status": 404, "body": "not found"})
            if route.get("hang"):
                while True:
                    time.sleep(3600)
            status = route.get("status", 200)
            if route.get("status_only"):
                self.wfile.write(b"HTTP/1.1 %d OK\r\n" % status)
                self.wfile.flush()
                while True:
                    time.sleep(3600)
            self.send_response(status)
            headers = route.get("headers", {})
            for name, value in headers.items() if isinstance(headers, dict) else headers:
                self.send_header(name, value)
            if route.get("endless"):
                if "content_length" in route:
                    self.send_header("Content-Length", str(route["content_length"]))
                self.send_header("Connection", "close")
                self.end_headers()
                chunk = b" " * 65536
                try:
                    while True:
                        self.wfile.write(chunk)
                except OSError:
                    return
            if "body_file" in route:
                with open(route["body_file"], "rb") as f:
                    body = f.read()
            else:
                body = route.get("body", "").encode()
            # "truncated": the body breaks off before the announced length.
            extra = 1000 if route.get("truncated") else 0
            self.send_header("Content-Length", str(len(body) + extra))
            self.send_header("Connection", "close")
            self.end_headers()
            if self.command != "HEAD":
                try:
                    if route.get("drip"):
                        rate = route["drip"]
                        step = max(1, rate // 20)
                        for i in range(0, len(body), step):
                            self.wfile.write(body[i:i + step])
                            time.sleep(step / rate)
                    else:
                        self.wfile.write(body)
                except OSError:
                    pass
            self.close_connection = True

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True

        def get_request(self):
            sock, address = self.socket.accept()
            # The handshake is made per connection, so a client that refuses the certificate
            # costs that connection only.
            return context.wrap_socket(sock, server_side=True), address

        def handle_error(self, request, client_address):
            pass

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

"""A loopback pass-through between the client and the development back end that remembers the
tokens the back end hands out (sign-in and refresh answers), so the run can look for them in the
files it leaves behind. It keeps them in memory only and never prints them."""

import http.client
import http.server
import json
import threading

# Not forwarded: hop-by-hop headers, and the encoding (answers stay readable as JSON).
SKIPPED_HEADERS = {
    "connection", "keep-alive", "proxy-connection", "transfer-encoding", "te", "trailer",
    "upgrade", "host", "content-length", "accept-encoding",
}


class RecordingProxy:
    def __init__(self, upstream_port):
        self.upstream_port = upstream_port
        self.tokens = set()
        self.lock = threading.Lock()
        proxy = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, format, *args):  # requests carry tokens: no log
                pass

            def forward(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else None
                headers = {k: v for k, v in self.headers.items() if k.lower() not in SKIPPED_HEADERS}
                upstream = http.client.HTTPConnection("127.0.0.1", proxy.upstream_port, timeout=60)
                try:
                    upstream.request(self.command, self.path, body=body, headers=headers)
                    answer = upstream.getresponse()
                    payload = answer.read()
                    status, reason = answer.status, answer.reason
                    answer_headers = [(k, v) for k, v in answer.getheaders()
                                      if k.lower() not in SKIPPED_HEADERS]
                finally:
                    upstream.close()
                if "/auth/" in self.path and status == 200:
                    proxy._remember(payload)
                self.send_response(status, reason)
                for key, value in answer_headers:
                    self.send_header(key, value)
                self.send_header("Content-Length", str(len(payload)))
                self.end_headers()
                self.wfile.write(payload)

            do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = forward

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def _remember(self, payload):
        try:
            answer = json.loads(payload)
        except ValueError:
            return
        if not isinstance(answer, dict):
            return
        with self.lock:
            for key in ("access_token", "refresh_token"):
                value = answer.get(key)
                if isinstance(value, str) and value:
                    self.tokens.add(value)

    def start(self):
        self.thread.start()
        return self

    def stop(self):
        self.server.shutdown()
        self.server.server_close()

    def known_tokens(self):
        with self.lock:
            return set(self.tokens)

"""A local HTTPS update server for journeys, on 127.0.0.1 with a port of the system's choosing and a
certificate authority of its own (its PEM file is `ca_file`, which the tests' build of the updater,
bin/Patchpilot-testkey, trusts when PATCHPILOT_TEST_CA_FILE names it).

It answers as the maker's server does: the server list (`/IPAddresses/FileIPs.aspx?ip=…`) with
its own address and folder `/Updates`, the manifest at the query address (`/Updates/?pc=…`) and
its Base64 Ed25519 signature at the same address with `&sig=1` (made with the tests' key in
testdata/updater/ unless a journey sets another answer), and GET and HEAD of the files of
`/Updates/Files/` and `/Updates/Compressed/`; a file it does not hold gets the 4040-byte page the
real server sends for one. Every request is logged (`requests`) before it is answered.

    server = UpdateServer(j.path("tmp", "updates"))
    server.add_file("MarketIndexes.dat", b"new bytes")
    server.set_manifest([server.base_line(), server.file_line("MarketIndexes.dat", "2.00", b"new bytes")])
    server.start()
"""

import base64
import hashlib
import http.server
import os
import ssl
import subprocess
import threading

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TEST_KEY = os.path.join(SOURCE_DIR, "testdata", "updater", "test-signing.key")
OTHER_KEY = os.path.join(SOURCE_DIR, "testdata", "updater", "other-signing.key")
MISSING_FILE_PAGE = b"<html><body>The file was not found.</body></html>".ljust(4040, b" ")


def sign(data, folder, key=TEST_KEY):
    """The Base64 Ed25519 signature of the bytes with a private key file (PEM); the bytes are
    written into the folder first (the signer reads Ed25519 input from a file)."""
    path = os.path.join(folder, "signed.bytes")
    with open(path, "wb") as f:
        f.write(data)
    r = subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", key, "-in", path],
                       capture_output=True, check=True)
    return base64.b64encode(r.stdout)


def _make_certificates(folder):
    """A CA and a certificate it signed for 127.0.0.1 and localhost; answers (ca, cert, key)."""
    os.makedirs(folder, exist_ok=True)
    ca_key, ca = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, cert = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    with open(ext, "w", encoding="ascii") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
    quiet = {"capture_output": True, "check": True}
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", ca_key, "-out", ca, "-days", "2", "-subj", "/CN=Journey update CA",
                    "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"],
                   **quiet)
    subprocess.run(["openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1"], **quiet)
    subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
                    "-out", cert, "-days", "2", "-extfile", ext], **quiet)
    return ca, cert, key


class UpdateServer:
    def __init__(self, folder):
        self.folder = folder
        self.ca_file, self._cert, self._key = _make_certificates(folder)
        self.files = {}        # "/Updates/Files/<name>" or "/Updates/Compressed/<name>" -> bytes
        self.manifest = None   # bytes
        self.signature = None  # bytes
        self.requests = []     # (method, target) in the order they came
        self._lock = threading.Lock()
        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), self._handler())
        self.port = self._httpd.server_address[1]
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self._cert, self._key)
        self._httpd.socket = context.wrap_socket(self._httpd.socket, server_side=True)
        self._thread = None

    @property
    def origin(self):
        return f"https://127.0.0.1:{self.port}"

    def base_line(self):
        return f"{self.origin}/Updates/Files/,base,{self.origin}/Updates/Compressed/,,"

    @staticmethod
    def file_line(name, version, data, compressed=""):
        """A manifest line that vouches for these bytes: name, version, compressed name, SHA-256, size."""
        return f"{name},{version},{compressed},{hashlib.sha256(data).hexdigest()},{len(data)}"

    def add_file(self, name, data, compressed=False):
        self.files[("/Updates/Compressed/" if compressed else "/Updates/Files/") + name] = data

    def set_manifest(self, lines, key=TEST_KEY):
        """The manifest (lines ended by CR LF) and its signature with the key."""
        self.manifest = "".join(line + "\r\n" for line in lines).encode("utf-8")
        self.signature = sign(self.manifest, self.folder, key)

    def start(self):
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        self._httpd.shutdown()
        self._httpd.server_close()

    def file_requests(self):
        with self._lock:
            return [(m, t) for m, t in self.requests if t.startswith(("/Updates/Files/", "/Updates/Compressed/"))]

    def all_requests(self):
        with self._lock:
            return list(self.requests)

    def _answer(self, target):
        """(status, body) for a request target."""
        path = target.split("?", 1)[0]
        if path == "/IPAddresses/FileIPs.aspx":
            return 200, f"127.0.0.1:{self.port}/Updates".encode("ascii")
        if path in ("/Updates", "/Updates/") and "?" in target:
            body = self.signature if target.endswith("&sig=1") else self.manifest
            return (200, body) if body is not None else (404, b"missing")
        if path.startswith(("/Updates/Files/", "/Updates/Compressed/")):
            return 200, self.files.get(path, MISSING_FILE_PAGE)
        return 404, b"missing"

    def _handler(self):
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _reply(self, with_body):
                with server._lock:
                    server.requests.append((self.command, self.path))
                status, body = server._answer(self.path)
                self.send_response(status)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Connection", "close")
                self.end_headers()
                if with_body:
                    self.wfile.write(body)
                self.close_connection = True

            def do_GET(self):
                self._reply(True)

            def do_HEAD(self):
                self._reply(False)

        return Handler

#!/usr/bin/python3
"""A local HTTPS stand-in for the OCR service, for tests.

At start it makes a throw-away CA and a server certificate for "localhost" and
127.0.0.1 (openssl command line, in a temporary folder removed at exit), listens for
HTTPS on 127.0.0.1 and for control requests (plain HTTP) on 127.0.0.1, and prints one
JSON line on stdout:

    {"https_port": 40123, "control_port": 40124, "ca_file": "/tmp/.../ca.pem"}

Every request is recorded byte for byte and answered as told. A reply is a JSON object:

    status        status code (200)            reason       reason phrase ("OK")
    status_line   whole first line, overrides version/status/reason
    version       "HTTP/1.1"
    headers       [[name, value], ...] after the framing header
    body | body_b64   body as UTF-8 text or as base64 bytes
    framing       "length" (Content-Length), "chunked", or "close" (body ends at close)
    delay_ms      wait before the status line
    trickle_bytes, trickle_ms   send in pieces of that many bytes with a pause between
    close_without_reply   read the request, then close
    read_body     false: answer right after the header block, body left unread
    raw_b64       send exactly these bytes as the whole reply
    close_notify  false: end the TLS stream without close_notify (abrupt TCP close)

Hostile replies, made by the service itself so that no large order travels:
    generated_bytes   a body of this many bytes of letters and digits, no space, no line
                      break (used instead of body / body_b64)
    generated_words   true: that run wrapped as the one "words" value of a result
    endless_body      true: after the header block (no framing header), body bytes
                      without end until the client leaves
    gzip_transfer_bytes  the body is the gzip of this many zero bytes, announced with
                      "Transfer-Encoding: gzip" and ended by closing
    header_flood_bytes   this many bytes of extra header lines before the empty line
    generated_token   a token reply whose access_token is this many letters and digits

Replies are chosen by the request path (without the query): first a queue for that
path, then its default, then a built-in default (token and recognition paths answer
200 with a plausible JSON body, any other path 404). Before all of these, a recognition
request whose access_token (as it stands in the query) has been revoked is answered as the
real service answers a token it no longer accepts, with error_code 110 (or the code given
at revocation, e.g. 111 for an expired token); the queues are left as they are.

Control API (HTTP on control_port):
    POST /replies    {"path": p, "queue": [reply, ...], "default": reply}  (either key)
    GET  /requests   {"requests": [{"path", "target", "raw_b64", "complete",
                                    "sni", "tls_version"}, ...]}
    GET  /requests.bin  per request: "<length> <tls_version> <sni or ->\\n" + raw bytes
    POST /revoked    {"token": t, "error_code": 110}  recognition refuses token t
    POST /reset      forget replies, revoked tokens and requests
    POST /shutdown   stop

With --exit-on-stdin-eof the service also stops when its stdin closes, so a test that
dies never leaves it running.

With --image-limits a recognition request is first held to the cloud service's own limits
and refused as it refuses it, with status 200 and
{"error_code":216202,"error_msg":"image size error"}, whatever reply was queued (the queued
reply is used up): an `image` form field longer than 4 MiB as sent (after base64 and form
encoding), or a picture (BMP, PNG or JPEG, read with Pillow) whose shorter side is under
15 pixels or whose longer side is over 4096. A field that is no picture gets
{"error_code":216201,"error_msg":"image format error"}. The request is recorded with
"refused": the error code. Off by default: several tests send pictures of a few pixels.
"""

import argparse
import base64
import http.server
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import zlib

TOKEN_PATH = "/oauth/2.0/token"
# The four endpoints of service/RecognitionKinds.h.
RECOGNITION_PATHS = (
    "/rest/2.0/ocr/v1/general_basic",
    "/rest/2.0/ocr/v1/accurate_basic",
    "/rest/2.0/ocr/v1/webimage",
    "/rest/2.0/ocr/v1/handwriting",
)

REASONS = {200: "OK", 201: "Created", 204: "No Content", 301: "Moved Permanently",
           302: "Found", 400: "Bad Request", 401: "Unauthorized", 403: "Forbidden",
           404: "Not Found", 413: "Payload Too Large", 500: "Internal Server Error",
           502: "Bad Gateway", 503: "Service Unavailable"}

IMAGE_FIELD_LIMIT = 4 * 1024 * 1024
IMAGE_SIDE_RANGE = (15, 4096)
SIZE_ERROR = {"body": '{"error_code":216202,"error_msg":"image size error"}'}
FORMAT_ERROR = {"body": '{"error_code":216201,"error_msg":"image format error"}'}

HANDSHAKE_TIMEOUT = 10.0
IO_TIMEOUT = 120.0


def make_certificates(folder):
    """A CA and a server certificate for localhost / 127.0.0.1; returns the paths."""
    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *curve, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Glyphwell Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *curve, "-keyout", "server.key", "-out", "server.csr",
            "-subj", "/CN=localhost")
    with open(os.path.join(folder, "server.ext"), "w", encoding="ascii") as ext:
        ext.write("basicConstraints=CA:FALSE\n"
                  "keyUsage=critical,digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\n"
                  "subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    return (os.path.join(folder, "ca.pem"), os.path.join(folder, "server.pem"),
            os.path.join(folder, "server.key"))


def builtin_default(path):
    if path == TOKEN_PATH:
        return {"body": '{"access_token":"24.test-token-from-service","expires_in":2592000}'}
    if path in RECOGNITION_PATHS:
        return {"body": '{"log_id":1,"words_result_num":1,'
                        '"words_result":[{"words":"Glyphwell"}]}'}
    return {"status": 404, "body": ""}


GENERATED_RUN = b"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
WORDS_PREFIX = b'{"log_id":1,"words_result_num":1,"words_result":[{"words":"'
WORDS_SUFFIX = b'"}]}'


def generated_body(reply):
    count = int(reply["generated_bytes"])
    run = (GENERATED_RUN * (count // len(GENERATED_RUN) + 1))[:count]
    return WORDS_PREFIX + run + WORDS_SUFFIX if reply.get("generated_words") else run


_gzip_cache = {}


def gzip_of_zeros(count):
    """The gzip stream of count zero bytes (about a thousandth of that), made once."""
    if count not in _gzip_cache:
        packer = zlib.compressobj(9, zlib.DEFLATED, 31)
        block = bytes(1 << 20)
        pieces = []
        left = count
        while left:
            take = min(left, len(block))
            pieces.append(packer.compress(block[:take]))
            left -= take
        pieces.append(packer.flush())
        _gzip_cache[count] = b"".join(pieces)
    return _gzip_cache[count]


def image_refusal(body):
    """The error reply the cloud service gives for this recognition body, or None."""
    import io
    import urllib.parse
    fields = [part for part in body.split(b"&") if part.startswith(b"image=")]
    if len(fields) != 1:
        return FORMAT_ERROR
    field = fields[0][len(b"image="):]
    if len(field) > IMAGE_FIELD_LIMIT:
        return SIZE_ERROR
    try:
        from PIL import Image
        data = base64.b64decode(urllib.parse.unquote_to_bytes(field.replace(b"+", b" ")))
        with Image.open(io.BytesIO(data)) as picture:
            if picture.format not in ("BMP", "PNG", "JPEG"):
                return FORMAT_ERROR
            width, height = picture.size
    except Exception:  # anything Pillow cannot read is no picture to the service
        return FORMAT_ERROR
    if min(width, height) < IMAGE_SIDE_RANGE[0] or max(width, height) > IMAGE_SIDE_RANGE[1]:
        return SIZE_ERROR
    return None


def revoked_reply(error_code):
    messages = {110: "Access token invalid or no longer valid",
                111: "Access token expired"}
    return {"body": '{"error_code":%d,"error_msg":"%s"}' % (
        error_code, messages.get(error_code, "Access token invalid or no longer valid"))}


def query_token(target):
    """The access_token of a request target exactly as it was sent, or None."""
    query = target.split("?", 1)[1] if "?" in target else ""
    for field in query.split("&"):
        name, equals, value = field.partition("=")
        if name == "access_token" and equals:
            return value
    return None


def reply_body(reply):
    if "generated_token" in reply:
        token = generated_body({"generated_bytes": reply["generated_token"]})
        return b'{"access_token":"' + token + b'","expires_in":2592000}'
    if "generated_bytes" in reply:
        return generated_body(reply)
    if "gzip_transfer_bytes" in reply:
        return gzip_of_zeros(int(reply["gzip_transfer_bytes"]))
    if "body_b64" in reply:
        return base64.b64decode(reply["body_b64"])
    return reply.get("body", "").encode("utf-8")


def reply_bytes(reply):
    """The reply as it goes on the wire, or None for a reply that never comes."""
    if "raw_b64" in reply:
        return base64.b64decode(reply["raw_b64"])
    status = int(reply.get("status", 200))
    line = reply.get("status_line") or "%s %d %s" % (
        reply.get("version", "HTTP/1.1"), status, reply.get("reason", REASONS.get(status, "")))
    body = reply_body(reply)
    framing = reply.get("framing", "length")
    if reply.get("endless_body"):
        framing, body = "close", b""
    head = [line]
    if "gzip_transfer_bytes" in reply:
        framing = "close"
        head.append("Transfer-Encoding: gzip")
    if "header_flood_bytes" in reply:
        filler = "a" * 100
        for index in range(int(reply["header_flood_bytes"]) // 120 + 1):
            head.append("X-Flood-%06d: %s" % (index, filler))
    if framing == "length":
        head.append("Content-Length: %d" % len(body))
    elif framing == "chunked":
        head.append("Transfer-Encoding: chunked")
        size = int(reply.get("trickle_bytes", 0)) or max(len(body), 1)
        chunks = [body[i:i + size] for i in range(0, len(body), size)]
        body = b"".join(b"%X\r\n%s\r\n" % (len(c), c) for c in chunks) + b"0\r\n\r\n"
    head += ["%s: %s" % (name, value) for name, value in reply.get("headers", [])]
    return ("\r\n".join(head) + "\r\n\r\n").encode("latin-1") + body


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.queues = {}
        self.defaults = {}
        self.revoked = {}
        self.requests = []

    def reset(self):
        with self.lock:
            self.queues.clear()
            self.defaults.clear()
            self.revoked.clear()
            self.requests.clear()

    def revoke(self, order):
        with self.lock:
            self.revoked[str(order["token"])] = int(order.get("error_code", 110))

    def set_replies(self, order):
        path = order["path"]
        with self.lock:
            if "queue" in order:
                self.queues.setdefault(path, []).extend(order["queue"])
            if "default" in order:
                self.defaults[path] = order["default"]

    def take_reply(self, path, target):
        with self.lock:
            token = query_token(target)
            if path in RECOGNITION_PATHS and token in self.revoked:
                return revoked_reply(self.revoked[token])
            queue = self.queues.get(path)
            if queue:
                return queue.pop(0)
            return self.defaults.get(path) or builtin_default(path)

    def record(self, entry):
        with self.lock:
            self.requests.append(entry)

    def snapshot(self):
        with self.lock:
            return list(self.requests)


def read_request_head(conn):
    """Bytes up to and including the empty line, or what came before the peer left."""
    data = b""
    while b"\r\n\r\n" not in data:
        piece = conn.recv(65536)
        if not piece:
            return data, False
        data += piece
    return data, True


def content_length(head):
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            try:
                return int(value.strip())
            except ValueError:
                return 0
    return 0


def read_body(conn, start, wanted):
    """The body of wanted bytes, of which start came with the head; shorter if the peer
    leaves early."""
    body = bytearray(wanted)
    have = min(len(start), wanted)
    body[:have] = start[:have]
    view = memoryview(body)
    while have < wanted:
        got = conn.recv_into(view[have:], wanted - have)
        if not got:
            break
        have += got
    return bytes(view[:have])


def send_endless(conn, reply):
    """The header block, then body bytes until the client goes away."""
    conn.sendall(reply_bytes(reply))
    piece = (GENERATED_RUN * 1100)[:65536]
    while True:
        conn.sendall(piece)


def send_reply(conn, reply):
    if reply.get("endless_body"):
        send_endless(conn, reply)
        return
    data = reply_bytes(reply)
    piece = int(reply.get("trickle_bytes", 0))
    pause = int(reply.get("trickle_ms", 0)) / 1000.0
    if piece <= 0:
        conn.sendall(data)
        return
    for start in range(0, len(data), piece):
        if start:
            time.sleep(pause)
        conn.sendall(data[start:start + piece])


def close_tls(conn, notify):
    try:
        if notify:
            conn.unwrap().close()
            return
        # Without close_notify: drop the TLS layer and close the TCP stream.
        raw = socket.socket(fileno=conn.detach())
        raw.close()
    except (OSError, ValueError):
        conn.close()


def serve_connection(state, raw, context, image_limits=False):
    raw.settimeout(HANDSHAKE_TIMEOUT)
    try:
        conn = context.wrap_socket(raw, server_side=True)
    except (OSError, ssl.SSLError):
        raw.close()
        return
    sni = getattr(conn, "glyphwell_sni", None)
    conn.settimeout(IO_TIMEOUT)
    reply = None
    try:
        head, whole = read_request_head(conn)
        entry = {"raw": head, "complete": False, "sni": sni, "tls_version": conn.version()}
        if not whole:
            state.record(entry)
            return
        split = head.index(b"\r\n\r\n") + 4
        header_block, body = head[:split], head[split:]
        target = header_block.split(b"\r\n", 1)[0].split(b" ")
        target = target[1].decode("latin-1") if len(target) > 1 else ""
        path = target.split("?", 1)[0]
        reply = state.take_reply(path, target)
        wanted = content_length(header_block)
        if reply.get("read_body", True):
            body = read_body(conn, body, wanted)
        entry.update(raw=header_block + body, complete=len(body) >= wanted,
                     target=target, path=path)
        # A revoked token is refused before the picture is looked at.
        if (image_limits and path in RECOGNITION_PATHS and entry["complete"]
                and query_token(target) not in state.revoked):
            refusal = image_refusal(body)
            if refusal is not None:
                reply = refusal
                entry["refused"] = json.loads(refusal["body"])["error_code"]
        state.record(entry)
        if reply.get("close_without_reply"):
            return
        time.sleep(int(reply.get("delay_ms", 0)) / 1000.0)
        send_reply(conn, reply)
    except (OSError, ssl.SSLError):
        pass
    finally:
        close_tls(conn, reply is None or reply.get("close_notify", True))


def https_loop(state, listener, context, image_limits):
    while True:
        try:
            raw, _ = listener.accept()
        except OSError:
            return
        threading.Thread(target=serve_connection, args=(state, raw, context, image_limits),
                         daemon=True).start()


def control_handler(state, stop):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def answer(self, code, data, kind="application/json"):
            self.send_response(code)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_GET(self):
            requests = state.snapshot()
            if self.path == "/requests":
                listed = [{"path": r.get("path"), "target": r.get("target"),
                           "raw_b64": base64.b64encode(r["raw"]).decode("ascii"),
                           "complete": r["complete"], "sni": r["sni"],
                           "tls_version": r["tls_version"], "refused": r.get("refused")}
                          for r in requests]
                self.answer(200, json.dumps({"requests": listed}).encode("utf-8"))
            elif self.path == "/requests.bin":
                out = b"".join(b"%d %s %s\n" % (len(r["raw"]),
                                                (r["tls_version"] or "-").encode("ascii"),
                                                (r["sni"] or "-").encode("utf-8")) + r["raw"]
                               for r in requests)
                self.answer(200, out, "application/octet-stream")
            else:
                self.answer(404, b"{}")

        def do_POST(self):
            length = int(self.headers.get("Content-Length", 0))
            data = self.rfile.read(length) if length else b""
            if self.path == "/replies":
                try:
                    state.set_replies(json.loads(data))
                except (ValueError, KeyError, TypeError) as error:
                    self.answer(400, json.dumps({"error": str(error)}).encode("utf-8"))
                    return
                self.answer(200, b"{}")
            elif self.path == "/revoked":
                try:
                    state.revoke(json.loads(data))
                except (ValueError, KeyError, TypeError) as error:
                    self.answer(400, json.dumps({"error": str(error)}).encode("utf-8"))
                    return
                self.answer(200, b"{}")
            elif self.path == "/reset":
                state.reset()
                self.answer(200, b"{}")
            elif self.path == "/shutdown":
                self.answer(200, b"{}")
                stop.set()
            else:
                self.answer(404, b"{}")

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--https-port", type=int, default=0)
    parser.add_argument("--control-port", type=int, default=0)
    parser.add_argument("--exit-on-stdin-eof", action="store_true")
    parser.add_argument("--image-limits", action="store_true",
                        help="refuse pictures as the cloud service does (see above)")
    options = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="glyphwell-service-")
    try:
        ca_file, cert_file, key_file = make_certificates(folder)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(cert_file, key_file)

        def remember_sni(sock, name, _context):
            sock.glyphwell_sni = name
        context.sni_callback = remember_sni

        state = State()
        stop = threading.Event()
        listener = socket.create_server(("127.0.0.1", options.https_port), backlog=64)
        control = http.server.ThreadingHTTPServer(("127.0.0.1", options.control_port),
                                                  control_handler(state, stop))
        control.daemon_threads = True
        threading.Thread(target=https_loop, args=(state, listener, context, options.image_limits),
                         daemon=True).start()
        threading.Thread(target=control.serve_forever, daemon=True).start()
        if options.exit_on_stdin_eof:
            # A Windows test under Wine hands over sockets as stdin and stdout, and Wine
            # leaves them non-blocking: a read would return None at once.
            os.set_blocking(sys.stdin.fileno(), True)
            os.set_blocking(sys.stdout.fileno(), True)

            def watch_stdin():
                while sys.stdin.buffer.read(4096):
                    pass
                stop.set()
            threading.Thread(target=watch_stdin, daemon=True).start()

        print(json.dumps({"https_port": listener.getsockname()[1],
                          "control_port": control.server_address[1],
                          "ca_file": ca_file}), flush=True)
        signal.signal(signal.SIGTERM, lambda *_: stop.set())
        try:
            while not stop.wait(1.0):
                pass
        except KeyboardInterrupt:
            pass
        listener.close()
        control.shutdown()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()

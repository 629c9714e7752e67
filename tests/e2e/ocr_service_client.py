"""Start and drive the local HTTPS test service (ocr_test_service.py) from Python tests.

    from ocr_service_client import OcrTestService

    with OcrTestService() as service:
        service.queue_reply("/oauth/2.0/token", body='{"access_token":"24.abc"}')
        service.queue_reply("/rest/2.0/ocr/v1/general_basic", status=500)
        env = dict(os.environ, **service.environment())   # for the program under test
        ...
        first = service.requests()[0]
        assert first["raw"].startswith(b"POST /oauth/2.0/token HTTP/1.0\\r\\n")

Reply keywords are those of ocr_test_service.py (status, status_line, headers, body,
framing, delay_ms, trickle_bytes, trickle_ms, close_without_reply, read_body,
close_notify, raw, and the hostile generated_bytes, generated_words, endless_body,
gzip_transfer_bytes, header_flood_bytes); body and raw may be bytes or text.
"""

import base64
import http.client
import json
import os
import subprocess

SERVICE_SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support",
                              "ocr_test_service.py")
PYTHON = "/usr/bin/python3"


def _as_bytes(value):
    return value if isinstance(value, bytes) else value.encode("utf-8")


def reply_json(**reply):
    """The JSON object of one reply, with bytes turned into base64."""
    out = dict(reply)
    if "body" in out:
        out["body_b64"] = base64.b64encode(_as_bytes(out.pop("body"))).decode("ascii")
    if "raw" in out:
        out["raw_b64"] = base64.b64encode(_as_bytes(out.pop("raw"))).decode("ascii")
    return out


class OcrTestService:
    """The service as a child process; stopped by stop() or at the end of a with block."""

    def __init__(self, image_limits=False):
        """image_limits: refuse pictures as the cloud service does (--image-limits)."""
        self._process = subprocess.Popen(
            [PYTHON, SERVICE_SCRIPT, "--exit-on-stdin-eof"] +
            (["--image-limits"] if image_limits else []),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self._process.stdout.readline()
        if not line:
            self._process.kill()
            raise RuntimeError("the OCR test service did not start")
        start = json.loads(line)
        self.https_port = start["https_port"]
        self.control_port = start["control_port"]
        self.ca_file = start["ca_file"]

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()

    @property
    def host_and_port(self):
        return "127.0.0.1:%d" % self.https_port

    def environment(self):
        """The variables that point the program at this service."""
        return {"GLYPHWELL_SERVICE_HOST": self.host_and_port,
                "GLYPHWELL_CA_BUNDLE": self.ca_file}

    def _control(self, method, path, payload=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.control_port, timeout=30)
        try:
            body = None if payload is None else json.dumps(payload).encode("utf-8")
            connection.request(method, path, body=body,
                               headers={"Content-Type": "application/json"})
            answer = connection.getresponse()
            data = answer.read()
            if answer.status != 200:
                raise RuntimeError("test service %s %s: %d %r" % (method, path, answer.status,
                                                                  data))
            return data
        finally:
            connection.close()

    def queue_reply(self, path, **reply):
        """Answer the next request for path (query ignored) with this reply."""
        self._control("POST", "/replies", {"path": path, "queue": [reply_json(**reply)]})

    def set_default_reply(self, path, **reply):
        """Answer every request for path with this reply once its queue is empty."""
        self._control("POST", "/replies", {"path": path, "default": reply_json(**reply)})

    def revoke_token(self, token, error_code=110):
        """Recognition requests with this access token are refused with error_code."""
        self._control("POST", "/revoked", {"token": token, "error_code": error_code})

    def requests(self):
        """Recorded requests, oldest first: dicts with raw (bytes), path, target,
        complete, sni, tls_version and refused (the error code the image limits gave, or
        None)."""
        listed = json.loads(self._control("GET", "/requests"))["requests"]
        for request in listed:
            request["raw"] = base64.b64decode(request.pop("raw_b64"))
        return listed

    def reset(self):
        self._control("POST", "/reset")

    def stop(self):
        if self._process.poll() is not None:
            return
        self._process.stdin.close()  # the service cleans up and ends
        try:
            self._process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        self._process.stdout.close()

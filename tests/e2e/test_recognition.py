"""The main action end to end: the real program, a pasted picture, our HTTPS test service
standing in for the cloud service, and the result read back the way a person would."""

import base64
import io
import unittest
import urllib.parse
from email import message_from_bytes, policy

from PIL import Image

from fixtures import (API_KEY, CONFIG, GENERAL, HANDWRITING, NEW_TOKEN, SECRET_KEY, TOKEN,
                      TOKEN_PATH, Session, token_body)
from harness import wait_until

RESULT = ('{"log_id": 1, "words_result_num": 2, "words_result": '
          '[{"words": "第一行 text"}, {"words":"He said \\"hi\\""}]}')


def split_request(raw):
    head, _, body = raw.partition(b"\r\n\r\n")
    lines = head.decode("ascii").split("\r\n")
    return lines[0], lines[1:], body


class Recognition(unittest.TestCase):
    def test_token_then_recognition_sends_the_picture_and_fills_the_result(self):
        session = Session(self)
        session.service.queue_reply(TOKEN_PATH, body=token_body(expires_in=2592000))
        session.service.queue_reply(GENERAL, body=RESULT)
        session.start()
        picture = session.paste_pattern()
        session.recognise()
        session.wait_idle()

        self.assertEqual(session.result_text(), '第一行 text\nHe said "hi"')
        # A screen reader reads the lines as the copy gave them.
        memo = session.access.find("text", "识别结果")
        self.assertEqual(session.access.text(memo), '第一行 text\nHe said "hi"')
        self.assertEqual(session.program.title(session.window), "通用文字识别 接口:0")

        token_request, recognition = session.requests()
        line, headers, body = split_request(token_request["raw"])
        self.assertEqual(line, "POST /oauth/2.0/token HTTP/1.0")
        self.assertEqual([h.split(":")[0] for h in headers],
                         ["Content-Type", "Content-Length", "Host", "Accept", "User-Agent"])
        self.assertIn("Host: 127.0.0.1", headers)
        parts = message_from_bytes(
            f"{headers[0]}\r\n\r\n".encode() + body, policy=policy.default).iter_parts()
        fields = {p.get_param("name", header="content-disposition"): p.get_content() for p in parts}
        self.assertEqual(fields, {"grant_type": "client_credentials", "client_id": API_KEY,
                                  "client_secret": SECRET_KEY})

        line, headers, body = split_request(recognition["raw"])
        self.assertEqual(line, f"POST {GENERAL}?access_token={TOKEN} HTTP/1.0")
        self.assertEqual(headers, [
            "Content-Type: application/x-www-form-urlencoded",
            f"Content-Length: {len(body)}",
            "Host: 127.0.0.1",
            "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8",
            "User-Agent: Mozilla/3.0 (compatible; Indy Library)"])
        self.assertTrue(body.startswith(b"image="))
        payload = urllib.parse.unquote_to_bytes(body[len(b"image="):].decode("ascii"))
        self.assertNotIn(b"\r\n", payload[:-2].split(b"\r\n")[-1])  # CR LF only between lines
        file_image = base64.b64decode(payload.replace(b"\r\n", b""))
        with Image.open(io.BytesIO(file_image)) as sent:
            self.assertEqual(sent.format, "BMP")
            self.assertEqual(sent.size, picture.size)
            self.assertEqual(list(sent.convert("RGB").getdata()), list(picture.getdata()))

        # The token is cached in its protected form, and reused at the next start.
        cache = (session.program.folder / "set.dat").read_bytes().decode("ascii")
        self.assertRegex(cache, r"^token=[A-Za-z0-9+/=]+\r\ntime=\d+\r\n$")
        self.assertNotIn(TOKEN, cache)
        session.program.stop()
        session.service.queue_reply(GENERAL, body='{"words_result":[]}')
        session.start()
        session.paste_pattern()
        session.recognise()
        session.wait_idle()
        self.assertEqual(session.result_text(), '{"words_result":[]}')
        paths = [r["path"] for r in session.requests()]
        self.assertEqual(paths, [TOKEN_PATH, GENERAL, GENERAL])
        line, _, _ = split_request(session.requests()[-1]["raw"])
        self.assertEqual(line, f"POST {GENERAL}?access_token={TOKEN} HTTP/1.0")

    def test_handwriting_kind_names_the_caption_and_the_endpoint(self):
        session = Session(self)
        session.service.queue_reply(TOKEN_PATH, body=token_body())
        session.service.queue_reply(HANDWRITING, body='{"words_result":[{"words":"手写"}]}')
        session.start()
        session.paste_pattern()
        session.access.choose("手写文字识别", session.display)
        wait_until(lambda: session.access.find("combo box").name == "手写文字识别", 10,
                    what="the chosen kind")
        session.recognise()
        session.wait_idle()
        self.assertEqual(session.program.title(session.window), "手写文字识别 接口:3")
        self.assertEqual(session.result_text(), "手写")
        self.assertEqual([r["path"] for r in session.requests()], [TOKEN_PATH, HANDWRITING])


class Failures(unittest.TestCase):
    def test_an_error_status_is_reported_after_the_busy_state_ends(self):
        session = Session(self)
        session.service.queue_reply(TOKEN_PATH, body=token_body())
        session.service.queue_reply(GENERAL, status=404, body="gone")
        session.start()
        session.paste_pattern()
        session.recognise()
        title, labels = session.access.wait_for_dialog(timeout=30)
        self.assertEqual(title, "Glyphwell")
        self.assertIn("HTTP/1.1 404 Not Found.", labels)
        self.assertEqual(session.status(), "...")
        session.access.close_dialog("确定")
        session.wait_idle()
        self.assertEqual(session.result_text(), "")

    def test_a_stored_secret_that_can_no_longer_be_unprotected_is_never_sent(self):
        # The protected form of a secret whose per-user key is gone: the folder of keys
        # (XDG_DATA_HOME) is the program's own, and empty.
        protected = base64.b64encode(b"GWP\x01" + bytes(range(48))).decode("ascii")
        session = Session(self, files={"Config.ini": CONFIG.replace(SECRET_KEY, protected)})
        session.start()
        session.paste_pattern()
        session.recognise()
        title, labels = session.access.wait_for_dialog(timeout=30)
        self.assertEqual(title, "Glyphwell")
        self.assertTrue(any("中保存的 SecretKey" in label and
                            "在这个账户下已无法读取" in label for label in labels),
                        labels)
        session.access.close_dialog("确定")
        wait_until(lambda: not session.access.dialogs(), 10, what="the report to close")
        self.assertEqual(session.requests(), [], "nothing is sent")

    def test_no_picture_fetches_the_token_first_then_says_so(self):
        session = Session(self)
        session.service.queue_reply(TOKEN_PATH, body=token_body())
        session.start()
        session.recognise()
        title, labels = session.access.wait_for_dialog(timeout=30)
        self.assertIn("请先粘贴或者导入图片", labels)
        session.access.close_dialog("确定")
        self.assertEqual([r["path"] for r in session.requests()], [TOKEN_PATH])

    def test_a_failed_token_request_still_sends_the_recognition_with_an_empty_token(self):
        session = Session(self)
        session.service.queue_reply(TOKEN_PATH, status=401, body='{"error":"invalid_client"}')
        session.service.queue_reply(GENERAL, body='{"error_code":110,"error_msg":"Access token invalid"}')
        session.start()
        session.paste_pattern()
        session.recognise()
        session.wait_idle()
        self.assertEqual(session.result_text(), '{"error_code":110,"error_msg":"Access token invalid"}')
        line, _, _ = split_request(session.requests(GENERAL)[0]["raw"])
        self.assertEqual(line, f"POST {GENERAL}?access_token= HTTP/1.0")
        self.assertFalse((session.program.folder / "set.dat").exists())


class RevokedToken(unittest.TestCase):
    def test_a_revoked_cached_token_is_renewed_once_and_the_recognition_repeated(self):
        session = Session(self)
        session.service.queue_reply(TOKEN_PATH, body=token_body())
        session.start()
        session.paste_pattern()
        session.recognise()
        session.wait_idle()
        cache_file = session.program.folder / "set.dat"
        first_cache = cache_file.read_bytes()
        session.program.stop()

        # The keys were regenerated: the service no longer accepts the cached token.
        session.service.reset()
        session.service.revoke_token(TOKEN)
        session.service.queue_reply(TOKEN_PATH, body=token_body(NEW_TOKEN))
        session.service.queue_reply(GENERAL, body=RESULT)
        session.start()
        session.paste_pattern()
        session.recognise()
        session.wait_idle()
        self.assertEqual(session.result_text(), '第一行 text\nHe said "hi"')
        self.assertEqual([split_request(r["raw"])[0] for r in session.requests()], [
            f"POST {GENERAL}?access_token={TOKEN} HTTP/1.0",
            "POST /oauth/2.0/token HTTP/1.0",
            f"POST {GENERAL}?access_token={NEW_TOKEN} HTTP/1.0"])
        cache = cache_file.read_bytes()
        self.assertNotEqual(cache, first_cache)
        self.assertRegex(cache.decode("ascii"), r"^token=[A-Za-z0-9+/=]+\r\ntime=\d+\r\n$")
        self.assertNotIn(NEW_TOKEN.encode(), cache)

        # set.dat holds the new token: the next start sends it without asking for one.
        session.program.stop()
        session.service.reset()
        session.start()
        session.paste_pattern()
        session.recognise()
        session.wait_idle()
        self.assertEqual([split_request(r["raw"])[0] for r in session.requests()],
                         [f"POST {GENERAL}?access_token={NEW_TOKEN} HTTP/1.0"])

    def test_when_the_renewed_token_is_refused_too_its_reply_is_shown_and_nothing_more_sent(self):
        session = Session(self)
        session.service.queue_reply(TOKEN_PATH, body=token_body())
        session.service.set_default_reply(TOKEN_PATH, body=token_body(NEW_TOKEN))
        session.service.revoke_token(TOKEN)
        session.service.revoke_token(NEW_TOKEN, error_code=111)
        session.start()
        session.paste_pattern()
        session.recognise()
        session.wait_idle()
        self.assertEqual(session.result_text(),
                         '{"error_code":111,"error_msg":"Access token expired"}')
        self.assertEqual([r["path"] for r in session.requests()],
                         [TOKEN_PATH, GENERAL, TOKEN_PATH, GENERAL])


class TokenStatus(unittest.TestCase):
    def test_a_refused_connection_shows_the_failure_text_and_no_box(self):
        session = Session(self)
        session.program.extra_env["GLYPHWELL_SERVICE_HOST"] = "127.0.0.1:1"
        session.start()
        session.recognise()  # no picture: the token request runs, then the message box
        title, labels = session.access.wait_for_dialog(timeout=30)
        self.assertIn("请先粘贴或者导入图片", labels)
        self.assertTrue(session.status().startswith("获取token出错,请联系客服"))
        session.access.close_dialog("确定")


if __name__ == "__main__":
    unittest.main()

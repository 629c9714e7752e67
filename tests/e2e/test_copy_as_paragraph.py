"""复制为一段 end to end: the recognised lines in the result box, a real right-click on it,
the item picked from the menu with the keyboard, and the joined paragraph read back from
the X clipboard."""

import json
import unittest

from fixtures import GENERAL, TOKEN_PATH, Session, token_body
from harness import wait_until

LINES = ["识别结果的", "第一段，", "and the second line is hyphen-", "ated here, with", "more words."]
PARAGRAPH = "识别结果的第一段，and the second line is hyphenated here, with more words."


class CopyAsParagraph(unittest.TestCase):
    def right_click_the_result(self, session):
        """Right-clicks the middle of the result box and waits for the menu's window. A
        popup menu is not among the program's windows on the accessibility bus, so it is
        found on the X server: the one window of the program that was not there before."""
        windows = set(session.program.windows(".*"))
        memo = session.access.find("text", "识别结果")
        extents = memo.queryComponent().getExtents(session.access.pyatspi.DESKTOP_COORDS)
        session.display.xdotool("mousemove", extents.x + extents.width // 2,
                                extents.y + extents.height // 2)
        session.display.xdotool("click", "3")
        return wait_until(lambda: set(session.program.windows(".*")) - windows, 10,
                          what="the context menu")

    def test_the_item_puts_the_lines_joined_into_one_paragraph_on_the_clipboard(self):
        session = Session(self)
        session.service.queue_reply(TOKEN_PATH, body=token_body())
        session.service.queue_reply(
            GENERAL, body=json.dumps({"words_result": [{"words": line} for line in LINES]}))
        session.start()
        session.paste_pattern()
        session.recognise()
        session.wait_idle()
        self.assertEqual(session.result_text(), "\n".join(LINES))

        session.clipboard.offer(b"before")
        self.right_click_the_result(session)
        # The menu opens with no item chosen: Up chooses the last one, 复制为一段.
        session.display.xdotool("key", "Up")
        session.display.xdotool("key", "Return")
        wait_until(lambda: session.clipboard.read(check=False).decode() == PARAGRAPH, 10,
                   what="the paragraph on the clipboard")
        wait_until(lambda: len(session.program.windows(".*")) == 1, 10, what="the menu to close")
        # The result box keeps its lines.
        self.assertEqual(session.result_text(), "\n".join(LINES))


if __name__ == "__main__":
    unittest.main()

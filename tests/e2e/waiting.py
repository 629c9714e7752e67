"""The one wait of the end-to-end tools: harness.py hands it to the tests, and
window_managers.py (which harness.py imports) and the Wayland session scripts (through
wayland/session_support.py) wait with it too."""

import time


def wait_until(predicate, timeout, interval=0.05, what="condition"):
    """Polls the predicate until it gives a true value, which it returns; TimeoutError
    after `timeout` seconds. Every wait of the tests is one of these: the machine may be
    loaded, so give generous deadlines, which cost nothing when things go well."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise TimeoutError(f"timed out waiting for {what}")

"""Waits for a condition: every wait in a journey is a poll with a generous limit, never a sleep
of a fixed length."""

import time

# The default limit of a wait: long enough for a loaded two-core CI machine.
LIMIT = 60.0
_POLL = 0.1


class JourneyError(AssertionError):
    """A journey's check failed (or what it waited for did not come)."""


class OutOfTime(BaseException):
    """The journey ran out of its time. Not an Exception, so that no wait or probe that tolerates
    a failing condition swallows it; a failure even in a marked step, whose mark names what
    fails, not that the journey hangs."""


def wait_for(condition, limit=LIMIT, what="the condition"):
    """Polls `condition` until it returns a true value, which is returned; raises JourneyError
    naming `what` (and the last exception the condition raised) when the limit passes."""
    deadline = time.monotonic() + limit
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except JourneyError as e:
            last_error = e
        except Exception as e:  # noqa: BLE001 - a condition may fail while the window comes up
            last_error = e
        if time.monotonic() >= deadline:
            detail = f" (last: {last_error})" if last_error else ""
            raise JourneyError(f"waited {limit:.0f} s for {what}{detail}")
        time.sleep(_POLL)

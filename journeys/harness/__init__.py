"""The journeys' harness: the programs driven on a desktop of their own (see journeys/README.md)."""

from .journey import Journey, Program, ISSUES, ExpectedFailure, build_dir  # noqa: F401
from .waiting import JourneyError, wait_for, LIMIT  # noqa: F401
from .x11 import Window, Image, is_black  # noqa: F401
from . import a11y  # noqa: F401

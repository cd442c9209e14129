"""The exception a library failure raises, and the codes it carries."""

import enum
import re

from . import _core


def _upper_case(name):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).upper()


# The library's members in the order of their values.
_MEMBERS = sorted(_core.error_codes(), key=lambda member: member[1])
ErrorCode = enum.IntEnum("ErrorCode", [(_upper_case(name), value) for name, value in _MEMBERS],
                         module=__name__)
ErrorCode.__doc__ = """What failed: the library's ErrorCode, its names in capitals.

The value is the failure number (``ErrorCode.CANCELLED == 6607``). The arithmetic faults
(``INVALID_OPERATION_FAULT``, ``DIVISION_BY_ZERO_FAULT``, ``OVERFLOW_FAULT``) reuse numbers of
the general group and carry their number plus 10000 (16101, 16103, 16104), so that every
member is distinct.
"""


class Error(RuntimeError):
    """A failure of the VesculanOmni library.

    ``code`` is a member of ``ErrorCode`` (for example ``ErrorCode.WRITE_DENIED``, 6421, for
    a refused write); ``arithmetic`` tells the arithmetic faults from the general failures,
    ``operation`` is ``"OPEN"``, ``"READ"``, ``"WRITE"``, ``"CLOSE"``, ``"MATH"`` or ``""``,
    ``file_name`` the file concerned, ``message`` the failure's fixed text and ``detail`` what
    went wrong in this case.
    """

    def __init__(self, text, code, arithmetic=False, operation="", file_name="", message="",
                 detail=""):
        super().__init__(text)
        self.code = ErrorCode(code)
        self.arithmetic = arithmetic
        self.operation = operation
        self.file_name = file_name
        self.message = message
        self.detail = detail

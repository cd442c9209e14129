"""The exception a library failure raises."""


class Error(RuntimeError):
    """A failure of the VesculanOmni library.

    ``code`` is the failure number (for example 6421 for a refused write), ``report`` the
    exact text the console program would write to standard error for it; ``arithmetic``
    tells the arithmetic group (``M``) from the general one (``F``), ``operation`` is
    ``"OPEN"``, ``"READ"``, ``"WRITE"``, ``"CLOSE"``, ``"MATH"`` or ``""``, ``file_name`` the
    file concerned, ``message`` the failure's fixed text and ``detail`` what went wrong in
    this case.
    """

    def __init__(self, text, code=0, report="", arithmetic=False, operation="",
                 file_name="", message="", detail=""):
        super().__init__(text)
        self.code = code
        self.report = report
        self.arithmetic = arithmetic
        self.operation = operation
        self.file_name = file_name
        self.message = message
        self.detail = detail

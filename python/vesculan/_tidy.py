"""The tidy table of a result: one row for every direction, from-class, to-class and lag."""

import math
import os
import tempfile

import numpy as np

COLUMNS = ("direction", "tolerance", "from", "to", "lag", "h", "mean_distance", "distance",
           "pairs", "from_pairs", "p")


def real_text(value):
    """The shortest text that reads back as the same double, as C++ ``std::to_chars`` writes
    it: the fewer characters of fixed and scientific notation (fixed on a tie), the exponent
    with a sign and at least two digits (``1e-05``, ``0.5``, ``1``, ``1e+16``)."""
    text = repr(float(value))
    # Python's repr has the same shortest digits; it differs only in its notation. Most
    # values need no change but a dropped ".0": fractions from 0.001 on, and whole numbers
    # with fewer than five trailing zeros (from 100000 on, "1e+05" is the shorter).
    if "e" not in text and "n" not in text:
        if text.endswith(".0"):
            if not text.endswith("00000.0"):
                return text[:-2]
        elif not text.lstrip("-").startswith("0.000"):
            return text
    elif not math.isfinite(float(value)):
        return text
    return _notation_of_fewest_characters(text)


def _notation_of_fewest_characters(text):
    """The fewer characters of fixed and scientific notation for repr's digits."""
    sign = ""
    if text.startswith("-"):
        sign, text = "-", text[1:]
    mantissa, _, exponent = text.partition("e")
    whole, _, fraction = mantissa.partition(".")
    digits = whole + fraction
    point = len(whole) + (int(exponent) if exponent else 0)
    stripped = digits.lstrip("0")
    point -= len(digits) - len(stripped)
    digits = stripped.rstrip("0")
    if not digits:
        return sign + "0"
    count = len(digits)
    if point >= count:
        # A whole number in fixed notation: std::to_chars writes its exact digits, which
        # are as many as the shortest ones padded with zeros.
        fixed = str(int(float(text)))
    elif point > 0:
        fixed = digits[:point] + "." + digits[point:]
    else:
        fixed = "0." + "0" * (-point) + digits
    power = point - 1
    scientific = (digits[0] + ("." + digits[1:] if count > 1 else "") + "e" +
                  ("-" if power < 0 else "+") + "%02d" % abs(power))
    return sign + (fixed if len(fixed) <= len(scientific) else scientific)


def _is_omnidirectional(tolerance):
    return tolerance == 180


def direction_texts(directions):
    """The direction and tolerance columns' texts of each direction."""
    texts = []
    for azimuth, tolerance in directions:
        if _is_omnidirectional(tolerance):
            texts.append(("omni", ""))
        else:
            texts.append((real_text(azimuth), real_text(tolerance)))
    return texts


def tidy_columns(result, cell_size=None):
    """The table's columns as numpy arrays (and one list for ``direction``)."""
    pairs = result._directional("pairs")
    from_pairs = result._directional("from_pairs")
    probabilities = result._directional("probabilities")
    mean_distances = result._directional("mean_distances")
    directions = result._direction_list()
    count, classes, _, lags = pairs.shape
    rows_per_direction = classes * classes * lags
    direction_index = np.repeat(np.arange(count), rows_per_direction)
    lag_index = np.tile(np.arange(lags), count * classes * classes)
    mean_distance = mean_distances[direction_index, lag_index]
    columns = {
        "direction": [("omni" if _is_omnidirectional(t) else a) for a, t in directions
                      for _ in range(rows_per_direction)],
        "tolerance": np.repeat(np.array([math.nan if _is_omnidirectional(t) else t
                                         for _, t in directions], dtype=np.float64),
                               rows_per_direction),
        "from": np.tile(np.repeat(np.arange(1, classes + 1), classes * lags), count),
        "to": np.tile(np.repeat(np.arange(1, classes + 1), lags), count * classes),
        "lag": lag_index + 1,
        "h": result.lag_centres[lag_index],
        "mean_distance": mean_distance,
        "distance": (mean_distance * cell_size if cell_size is not None
                     else np.full(mean_distance.shape, math.nan)),
        "pairs": pairs.reshape(-1),
        "from_pairs": np.broadcast_to(from_pairs[:, :, None, :],
                                      (count, classes, classes, lags)).reshape(-1),
        "p": probabilities.reshape(-1),
    }
    return columns


def _optional_real(value):
    return "" if math.isnan(value) else real_text(value)


def write_tidy_csv(result, path, cell_size=None):
    """Writes the table as CSV (LF line ends) to a temporary file in the folder of ``path``
    and renames it over ``path``, so a failed write leaves no partial file."""
    if cell_size is not None:
        cell_size = float(cell_size)
    pairs = result._directional("pairs")
    from_pairs = result._directional("from_pairs")
    probabilities = result._directional("probabilities")
    mean_distances = result._directional("mean_distances")
    lag_centres = [str(int(h)) for h in result.lag_centres]
    count, classes, _, lags = pairs.shape

    lines = [",".join(COLUMNS) + "\n"]
    for direction, (direction_text, tolerance_text) in enumerate(
            direction_texts(result._direction_list())):
        lag_texts = []
        for lag in range(lags):
            mean = float(mean_distances[direction, lag])
            distance = math.nan if cell_size is None else mean * cell_size
            lag_texts.append("%d,%s,%s,%s," % (lag + 1, lag_centres[lag], _optional_real(mean),
                                               _optional_real(distance)))
        # The lag's fields, then the place of pairs and from_pairs.
        lag_parts = [text + "%d,%d," for text in lag_texts]
        for origin in range(classes):
            totals = from_pairs[direction, origin].tolist()
            for target in range(classes):
                head = "%s,%s,%d,%d," % (direction_text, tolerance_text, origin + 1, target + 1)
                counted = pairs[direction, origin, target].tolist()
                shares = probabilities[direction, origin, target].tolist()
                lines.extend(
                    head + (lag_parts[lag] % (counted[lag], totals[lag])) +
                    ("" if totals[lag] == 0 else real_text(shares[lag])) + "\n"
                    for lag in range(lags))
    replace_file(path, "".join(lines).encode("ascii"))


def replace_file(path, data):
    """Writes bytes to a temporary file beside ``path`` and renames it over ``path``, so a
    failed write leaves no partial file and an existing file stays as it was."""
    path = os.fspath(path)
    folder = os.path.dirname(os.path.abspath(path))
    descriptor, temporary = tempfile.mkstemp(dir=folder, prefix=".",
                                             suffix=".tmp")
    try:
        with os.fdopen(descriptor, "wb") as stream:
            stream.write(data)
        # The mode a newly created file gets (mkstemp makes it private).
        mask = os.umask(0)
        os.umask(mask)
        os.chmod(temporary, 0o666 & ~mask)
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise

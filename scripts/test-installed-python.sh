#!/usr/bin/env bash
# Builds the Python package with pip, installs it into a fresh virtual environment in a
# scratch folder and runs the Python tests (tests/python) against that installed copy, from
# a folder outside the repository. Argument: the CMake build with the console program the
# tests compare with (default build/release).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

/usr/bin/python3 -m venv --system-site-packages "$scratch/env"
python="$scratch/env/bin/python"
# The build's files go to the scratch folder; the repository is only read.
(cd "$root" && VESCULAN_PYTHON_BUILD_DIR="$scratch/build" \
   "$scratch/env/bin/pip" install --quiet --root-user-action=ignore --no-build-isolation --no-index "$root")

mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
"$python" - "$scratch/env" <<'PYTHON'
import pathlib
import sys

import vesculan
import vesculan.dask

installed = pathlib.Path(sys.argv[1]).resolve()
for module in (vesculan, vesculan._core, vesculan.dask):
    where = pathlib.Path(module.__file__).resolve()
    if installed not in where.parents:
        sys.exit("%s comes from %s, not from the installed package" % (module.__name__, where))
print("vesculan %s installed in %s" % (vesculan.__version__, pathlib.Path(vesculan.__file__).parent))
PYTHON
VESCULAN_OMNI_BINARY="$build/vesculan-omni" PYTHONDONTWRITEBYTECODE=1 \
  "$python" -m pytest "$root/tests/python" -q -p no:cacheprovider

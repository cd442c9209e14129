"""The Python package vesculan: the pure-Python files of python/vesculan and the extension
module vesculan._core, which CMake builds from this repository's C++ sources (the target
vesculan_python_core, linking the static library) and setuptools puts beside them.

Everything the build writes goes under one folder: $VESCULAN_PYTHON_BUILD_DIR when set,
otherwise build/python in this repository (beside the CMake builds, ignored by git).
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build import build
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py
from setuptools.command.egg_info import egg_info

ROOT = pathlib.Path(__file__).resolve().parent
BUILD_ROOT = pathlib.Path(os.environ.get("VESCULAN_PYTHON_BUILD_DIR") or ROOT / "build" / "python")


def project_version():
    """The version CMakeLists.txt gives the project, the one place it is written."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(\s*VesculanOmni\s+VERSION\s+([0-9.]+)", text).group(1)


class BuildInOneFolder(build):
    def initialize_options(self):
        super().initialize_options()
        self.build_base = str(BUILD_ROOT)


class MetadataInOneFolder(egg_info):
    def initialize_options(self):
        super().initialize_options()
        BUILD_ROOT.mkdir(parents=True, exist_ok=True)
        self.egg_base = str(BUILD_ROOT)


class FreshPurePython(build_py):
    """Copies the package afresh, so that a file removed from python/vesculan does not live
    on from an earlier build."""

    def run(self):
        shutil.rmtree(pathlib.Path(self.build_lib) / "vesculan", ignore_errors=True)
        super().run()


class CMakeExtension(Extension):
    def __init__(self, name, target):
        super().__init__(name, sources=[])
        self.target = target


class CMakeBuild(build_ext):
    def build_extension(self, extension):
        build_dir = pathlib.Path(self.build_temp).resolve() / "cmake"
        forget_other_sources(build_dir)
        subprocess.run(
            ["cmake", "-S", str(ROOT), "-B", str(build_dir),
             "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_SHARED_LIBS=OFF",
             "-DVESCULAN_BUILD_PYTHON=ON", "-DVESCULAN_BUILD_TESTS=OFF",
             "-DVESCULAN_BUILD_BENCHMARKS=OFF", "-DPython3_EXECUTABLE=" + sys.executable],
            check=True)
        command = ["cmake", "--build", str(build_dir), "--target", extension.target]
        if self.parallel:
            command += ["--parallel", str(self.parallel)]
        elif "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:
            command += ["--parallel", str(os.cpu_count() or 1)]
        subprocess.run(command, check=True)
        built, = (build_dir / "python" / "vesculan").glob("_core.*so")
        destination = pathlib.Path(self.get_ext_fullpath(extension.name))
        destination.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, destination)


def forget_other_sources(build_dir):
    """A CMake build folder left from a copy of the sources elsewhere cannot be reused."""
    cache = build_dir / "CMakeCache.txt"
    if not cache.is_file():
        return
    match = re.search(r"^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$",
                      cache.read_text(encoding="utf-8", errors="replace"), re.MULTILINE)
    if match is None or pathlib.Path(match.group(1)).resolve() != ROOT:
        shutil.rmtree(build_dir)


setup(
    version=project_version(),
    ext_modules=[CMakeExtension("vesculan._core", target="vesculan_python_core")],
    cmdclass={"build": BuildInOneFolder, "build_ext": CMakeBuild, "build_py": FreshPurePython,
              "egg_info": MetadataInOneFolder},
)

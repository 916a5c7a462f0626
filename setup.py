"""Builds the Python module kelvora with CMake (see README: Python module)."""

import os
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        output = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        args = [
            "-DCMAKE_BUILD_TYPE=Release",
            "-DKELVORA_BUILD_PYTHON=ON",
            "-DKELVORA_BUILD_GUI=OFF",
            "-DKELVORA_BUILD_TESTS=OFF",
            "-DKELVORA_BUILD_BENCH=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}",
            f"-DKELVORA_PYTHON_OUTPUT_DIR={output}",
        ]
        try:  # pybind11 from PyPI (isolated builds); Debian's is found by CMake itself
            import pybind11

            args.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass
        if shutil.which("ninja"):
            args += ["-G", "Ninja"]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 1, 4)))
        subprocess.check_call(["cmake", "-S", ROOT, "-B", build] + args)
        subprocess.check_call(["cmake", "--build", build, "--target", "_kelvora", "-j", jobs])


setup(
    packages=["kelvora"],
    package_dir={"": "python"},
    package_data={"kelvora": ["*.pyi", "py.typed"]},
    ext_modules=[CMakeExtension("kelvora._kelvora")],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": "build-python"}},
)

#pragma once
// The raster library's calls for the Python package: one band of a raster read as class
// codes, whole (vesculan.read_raster) or by windows (vesculan.dask).

#include <pybind11/pybind11.h>

namespace vesculan::python {

void bindRaster(pybind11::module_& module);

}  // namespace vesculan::python

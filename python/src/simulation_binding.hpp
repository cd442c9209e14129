#pragma once
// The simulation's calls for the Python package: vesculan.SpatialMarkovModel, the drawing of
// realizations and their class frequencies.

#include <pybind11/pybind11.h>

namespace vesculan::python {

void bindSimulation(pybind11::module_& module);

}  // namespace vesculan::python

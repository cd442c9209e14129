#pragma once
// Pickling and copying a bound class by its state: the object reduces to (class, (state,))
// and the class made with the state is the object again. This takes every pickle protocol
// and copy.copy and copy.deepcopy alike; pybind11's own pickle support would leave protocols
// 0 and 1 to object.__reduce_ex__, which cannot make a bound instance.

#include <pybind11/pybind11.h>

#include <utility>

namespace vesculan::python {

// Gives cls the constructor T(state) and __reduce__; returns cls for further definitions.
template <typename T, typename StateOf, typename FromState>
pybind11::class_<T> picklable(pybind11::class_<T> cls, StateOf stateOf, FromState fromState) {
  cls.def(pybind11::init(fromState), pybind11::arg("state"),
          "The object made again from the state its __reduce__ gives.");
  cls.def("__reduce__", [stateOf](const T& object) {
    return pybind11::make_tuple(pybind11::type::of<T>(), pybind11::make_tuple(stateOf(object)));
  });
  return cls;
}

}  // namespace vesculan::python

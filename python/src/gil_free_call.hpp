#pragma once
// Library calls that run without the GIL and stop on Ctrl-C: the progress callback the call
// gets is where the interpreter's signals are checked.

#include <pybind11/pybind11.h>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "vesculan/error.hpp"

namespace vesculan::python {

namespace py = pybind11;

// A Python exception taken out of the interpreter while the count goes on without the GIL,
// to be raised again when the count has ended.
class PendingException {
 public:
  void takeCurrent() {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* trace = nullptr;
    PyErr_Fetch(&type, &value, &trace);
    type_ = py::reinterpret_steal<py::object>(type);
    value_ = py::reinterpret_steal<py::object>(value);
    trace_ = py::reinterpret_steal<py::object>(trace);
  }
  bool holdsOne() const { return static_cast<bool>(type_); }
  [[noreturn]] void raise() {
    PyErr_Restore(type_.release().ptr(), value_.release().ptr(), trace_.release().ptr());
    throw py::error_already_set();
  }

 private:
  py::object type_;
  py::object value_;
  py::object trace_;
};
// Runs count(progress) without the GIL, with a progress callback that is always installed:
// it is where Ctrl-C is noticed. The callback runs on this thread while the GIL is
// released, so it takes the GIL for the signal check and the Python callback. A cancelled
// count comes back as KeyboardInterrupt, a Python exception of the callback as itself.
template <typename Result>
inline Result countWithoutGil(
    const py::object& progress,
    const std::function<Result(const std::function<bool(double)>&)>& count) {
  PendingException pending;
  const bool reportsProgress = !progress.is_none();
  const std::function<bool(double)> callback = [&](double share) {
    py::gil_scoped_acquire withGil;
    if (PyErr_CheckSignals() != 0) {
      pending.takeCurrent();
      return false;
    }
    if (reportsProgress) {
      try {
        progress(share);
      } catch (py::error_already_set& error) {
        error.restore();
        pending.takeCurrent();
        return false;
      }
    }
    return true;
  };
  std::optional<Result> result;
  std::exception_ptr failure;
  {
    py::gil_scoped_release withoutGil;
    try {
      result.emplace(count(callback));
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (pending.holdsOne()) pending.raise();
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const Error& error) {
      if (error.code() == ErrorCode::cancelled) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        throw py::error_already_set();
      }
      throw;
    }
  }
  return std::move(*result);
}

}  // namespace vesculan::python

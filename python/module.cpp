// restart_reader._core: the core's names, value texts, reads and replace for
// Python. The public package (restart_reader/, its modules) builds its API
// on these; everything that decides about a file or a name happens here, in
// the core's code, as in the window and in restart-tool.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "python/restart_access.h"
#include "restart/text/exact_text.h"
#include "restart/files/io_codes.h"
#include "restart/record/description_file.h"
#include "restart/record/description_table.h"
#include "restart/record/record_layout.h"
#include "restart/record/state_pools.h"
#include "restart/text/shown_field.h"
#include "restart/text/shown_text.h"
#include "restart/record/value_labels.h"
#include "restart/record/variable_names.h"
#include "restart/window/run_styles.h"

namespace py = pybind11;

namespace restart::python {
namespace {

// The exception classes of restart_reader, handed over once by its errors
// module; kept for the life of the process.
struct ErrorClasses {
  // Each class stays null until _set_error_classes runs; ClassOf, RaiseUnknownName and
  // DescribeForPython then fall back to Python's built-in exceptions.
  PyObject* file_error = nullptr;       // RestartFileError(OSError)
  PyObject* not_found = nullptr;        // ... and FileNotFoundError
  PyObject* permission = nullptr;       // ... and PermissionError
  PyObject* length_error = nullptr;     // RecordLengthError(ValueError)
  PyObject* unknown_name = nullptr;     // UnknownNameError(KeyError)
  PyObject* description = nullptr;      // DescriptionError(ValueError)
  PyObject* changed = nullptr;          // RecordChangedError(RestartFileError)
};

// A function-local static built on first use; the references it holds are never released.
ErrorClasses& Errors() {
  static ErrorClasses classes;
  return classes;
}

void SetErrorClasses(py::handle file_error, py::handle not_found, py::handle permission,
                     py::handle length_error, py::handle unknown_name, py::handle description,
                     py::handle changed) {
  ErrorClasses& classes = Errors();
  // Drops the reference to any class handed over before and takes a new one, so a repeated call
  // replaces the classes without leaking; Py_XDECREF accepts the null of the first call.
  const auto keep = [](PyObject*& kept, py::handle given) {
    Py_XDECREF(kept);
    kept = given.inc_ref().ptr();
  };
  keep(classes.file_error, file_error);
  keep(classes.not_found, not_found);
  keep(classes.permission, permission);
  keep(classes.length_error, length_error);
  keep(classes.unknown_name, unknown_name);
  keep(classes.description, description);
  keep(classes.changed, changed);
}

// Text of the system's bytes (a path, a message quoting one) as Python
// gives file names: UTF-8, any other byte kept as a lone surrogate, so that
// os.fsencode gives the bytes back.
py::str FileSystemText(const std::string& bytes) {
  // Decodes with the file system encoding and its error handler; a null result means Python has
  // already set an exception, which error_already_set carries on.
  PyObject* text =
      PyUnicode_DecodeFSDefaultAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
  if (text == nullptr) throw py::error_already_set();
  // Takes ownership of the new reference that the decode call returned.
  return py::reinterpret_steal<py::str>(text);
}

// The errno that Python's own file functions would give for an I/O code,
// so that `except FileNotFoundError` and `e.errno` work as with open().
int ErrnoOfIoCode(std::uint16_t code) {
  // A code with no mapping gives 0, which ExceptionOf shows as errno None while io_code still
  // holds the core's number.
  switch (code) {
    case io_code::kFileNotFound:
    case io_code::kInvalidFilename:  // also a missing folder on the way
      return ENOENT;
    case io_code::kAccessDenied:
      return EACCES;
    case io_code::kDiskFull:
      return ENOSPC;
    default:
      return 0;
  }
}

// kLength and kMemory pick their class directly; kChanged uses RecordChangedError when handed
// over, otherwise it falls through to the file path. For a file failure the errno decides, e.g.
// kAccessDenied gives EACCES and so the PermissionError subclass.
PyObject* ClassOf(const Failure& failure) {
  const ErrorClasses& classes = Errors();
  switch (failure.Kind()) {
    case FailureKind::kLength:
      return classes.length_error != nullptr ? classes.length_error : PyExc_ValueError;
    case FailureKind::kMemory:
      return PyExc_MemoryError;
    case FailureKind::kChanged:
      if (classes.changed != nullptr) return classes.changed;
      break;
    case FailureKind::kFile:
      break;
  }
  // Until the classes are handed over, every file failure is a plain OSError.
  if (classes.file_error == nullptr) return PyExc_OSError;
  switch (ErrnoOfIoCode(failure.IoCode())) {
    case ENOENT:
      return classes.not_found;
    case EACCES:
      return classes.permission;
    default:
      return classes.file_error;
  }
}

// The exception for `failure`, not raised: its message as str(), and
// filename, strerror (the reason alone), errno and io_code for a file
// failure.
py::object ExceptionOf(const Failure& failure) {
  // Borrowed, since the class objects are owned by Errors() or by Python itself.
  const auto type = py::reinterpret_borrow<py::object>(ClassOf(failure));
  py::object error = type(FileSystemText(failure.Message()));
  // A memory failure gets only its message; every other kind also gets filename and strerror.
  if (failure.Kind() == FailureKind::kMemory) return error;
  error.attr("filename") = FileSystemText(failure.Path());
  error.attr("strerror") = FileSystemText(failure.Reason());
  // errno and io_code are set only for kFile and kChanged failures; a kLength failure has no
  // system error behind it.
  if (failure.Kind() == FailureKind::kFile || failure.Kind() == FailureKind::kChanged) {
    const int number = ErrnoOfIoCode(failure.IoCode());
    error.attr("errno") = number != 0 ? py::object(py::int_(number)) : py::object(py::none());
    error.attr("io_code") = failure.IoCode();
  }
  return error;
}

void Raise(const py::object& error) {
  // Sets the pending exception to this very object, keeping the attributes set on it; the caller
  // must then return to Python or throw error_already_set.
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
}

// UnknownNameError with the core's message ("unknown name \"soilw11\" (did
// you mean soilw1 or soilw10?)"), and the name or pattern as given.
void RaiseUnknownName(const EUnknownName& failure) {
  PyObject* const kept = Errors().unknown_name;
  const auto type = py::reinterpret_borrow<py::object>(kept != nullptr ? kept : PyExc_KeyError);
  py::object error = type(FileSystemText(failure.Message()));
  // The name is shown as given, and is_pattern tells whether it was matched as a pattern or looked
  // up as a name.
  error.attr("name") = FileSystemText(failure.Name());
  error.attr("is_pattern") = failure.IsPattern();
  Raise(error);
}

using ValueArray = py::array_t<double, py::array::c_style>;

ValueArray ReadOnlyArray(const std::vector<double>& values) {
  // Copies the values into a new one-dimensional array, so the result no longer depends on the
  // vector.
  ValueArray array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  // Clears the array's WRITEABLE flag, so writing to it from Python raises an error.
  array.attr("setflags")(false);
  return array;
}

py::tuple ReadRecordForPython(const std::string& path, bool allow_partial) {
  RestartValues read;
  {
    // The interpreter lock is released only around the core's read, which touches no Python
    // object; the array is built after the lock is taken again.
    py::gil_scoped_release released;
    read = ReadRecord(path, allow_partial);
  }
  return py::make_tuple(ReadOnlyArray(read.values), read.fragment_bytes);
}

// The checks of a record handed over for writing, with `what` naming it in
// the message: one row of exactly kValueCount values.
void RequireRecordShape(const ValueArray& values, std::string_view what) {
  // ndim is checked first so that shape(0) is meaningful; a 2 by 361 array reads "not an array of
  // shape (2, 361)".
  if (values.ndim() != 1) {
    std::string shape;
    for (py::ssize_t d = 0; d < values.ndim(); ++d) {
      if (d > 0) shape += ", ";
      shape += std::to_string(values.shape(d));
    }
    throw py::value_error(std::string(what) + "a restart record is one row of exactly " +
                          std::to_string(kValueCount) + " values, not an array of shape (" +
                          shape + ")");
  }
  // E.g. 360 values give "holds exactly 361 values, not 360"; `what` prefixes the message, as
  // "as_read: " does.
  if (values.shape(0) != kValueCount) {
    throw py::value_error(std::string(what) + "a restart record holds exactly " +
                          std::to_string(kValueCount) + " values, not " +
                          std::to_string(values.size()));
  }
}

void WriteRecordForPython(const std::string& path, const ValueArray& values) {
  // The binding passes values with noconvert, so only an array that is already float64 and
  // C-contiguous gets here, and data() points at its own buffer.
  RequireRecordShape(values, "");
  const std::span<const double> record(values.data(), static_cast<std::size_t>(kValueCount));
  // Released only after every check that can raise a Python error; `values` outlives the call, so
  // the span stays valid.
  py::gil_scoped_release released;
  WriteRecord(path, record);
}

void WriteRecordIfUnchangedForPython(const std::string& path, const ValueArray& as_read,
                                     const ValueArray& values) {
  RequireRecordShape(as_read, "as_read: ");
  RequireRecordShape(values, "");
  const auto count = static_cast<std::size_t>(kValueCount);
  const std::span<const double> read(as_read.data(), count);
  const std::span<const double> record(values.data(), count);
  py::gil_scoped_release released;
  WriteRecordIfUnchanged(path, read, record);
}

py::tuple ReadTableForPython(const std::vector<std::string>& paths, const std::vector<int>& columns,
                             bool stop_at_failure, bool partial) {
  // greater_equal finds the first pair that is not strictly rising, so {3,3} or {5,2} fail, as do
  // repeats.
  const bool ascending =
      std::adjacent_find(columns.begin(), columns.end(), std::greater_equal<>()) == columns.end();
  // With a strictly ascending list, bounding the first and last column bounds all of them.
  if (columns.empty() || !ascending || columns.front() < 0 || columns.back() >= kValueCount) {
    throw py::value_error("columns: value numbers, each once, in record order");
  }
  const auto width = static_cast<py::ssize_t>(columns.size());
  // Sized for every path; ReadTable fills the rows from the top with no gaps, so failed files
  // leave only unused rows at the end.
  ValueArray values({static_cast<py::ssize_t>(paths.size()), width});
  const std::span<double> cells(values.mutable_data(), paths.size() * columns.size());
  TableRead table;
  {
    py::gil_scoped_release released;
    table = ReadTable(paths, columns, cells, stop_at_failure, partial);
  }
  // Cuts off the unused rows, so row r of the result belongs to paths[rows[r]].
  if (table.rows.size() < paths.size()) {
    values.resize({static_cast<py::ssize_t>(table.rows.size()), width});
  }
  py::list failures;
  // The failures are built as exception objects but not raised, in the order of `paths`.
  for (const Failure& failure : table.failures) failures.append(ExceptionOf(failure));
  return py::make_tuple(std::move(values), table.rows, std::move(failures));
}

// Builds the str from the bytes and their length, decoded as UTF-8.
py::str NameText(std::string_view name) { return py::str(name.data(), name.size()); }

py::tuple VariableNames() {
  py::tuple names(kValueCount);
  for (int k = 0; k < kValueCount; ++k) names[k] = NameText(kVariableNames[k]);
  return names;
}

// The names of value numbers `first` to `end` - 1 as listings show them.
py::tuple DisplayNames(std::uint64_t first, std::uint64_t end) {
  // Testing end < first first keeps end - first from wrapping around; the count is capped at
  // kMaxWholeValues.
  if (end < first || end - first > kMaxWholeValues) throw py::value_error("first, end");
  py::tuple names(static_cast<py::ssize_t>(end - first));
  for (std::uint64_t k = first; k < end; ++k) {
    names[static_cast<py::ssize_t>(k - first)] = py::str(DisplayName(k));
  }
  return names;
}

// {stem: (value numbers of its elements 1 to 10)}, in file order.
py::dict GroupIndices() {
  py::dict groups;
  for (const NameGroup& group : NameGroups()) {
    py::tuple indices(kGroupSize);
    for (int n = 0; n < kGroupSize; ++n) indices[n] = group.indices[n];
    groups[NameText(group.stem)] = indices;
  }
  return groups;
}

// ((name, element, (value numbers)), ...), in the core's order of pools.
py::tuple Pools() {
  const std::span<const restart::StatePool> pools = restart::StatePools();
  py::tuple all(pools.size());
  for (std::size_t p = 0; p < pools.size(); ++p) {
    // Any element other than carbon or nitrogen is named "water".
    const char* element = pools[p].element == restart::PoolElement::kCarbon     ? "carbon"
                          : pools[p].element == restart::PoolElement::kNitrogen ? "nitrogen"
                                                                                  : "water";
    all[p] = py::make_tuple(NameText(pools[p].name), element, py::tuple(py::cast(pools[p].indices)));
  }
  return all;
}

// The runs' colours as (red, green, blue) and their markers' and lines'
// names, each in the order the runs take them.
py::tuple RunColours() {
  py::tuple all(restart::kRunColours.size());
  for (std::size_t c = 0; c < restart::kRunColours.size(); ++c) {
    const restart::RunColour colour = restart::kRunColours[c];
    all[c] = py::make_tuple(colour.red, colour.green, colour.blue);
  }
  return all;
}

// Count is taken from the std::array, and `name` turns each style into the text the tuple holds.
template <typename Style, std::size_t count>
py::tuple StyleNames(const std::array<Style, count>& styles, std::string_view (*name)(Style)) {
  py::tuple all(count);
  for (std::size_t s = 0; s < count; ++s) all[s] = NameText(name(styles[s]));
  return all;
}

// The totals of every pool over `values` (the 361 values in record order),
// added as the window adds them.
py::array_t<double> PoolTotalsForPython(py::array_t<double, py::array::c_style | py::array::forcecast> values) {
  if (values.ndim() != 1 || values.shape(0) != kValueCount) {
    throw py::value_error("pool totals need the " + std::to_string(kValueCount) + " values of a record");
  }
  const std::span<const double> all(values.data(), static_cast<std::size_t>(kValueCount));
  const std::span<const restart::StatePool> pools = restart::StatePools();
  py::array_t<double> totals(static_cast<py::ssize_t>(pools.size()));
  // The totals come in StatePools order, the same order as POOLS, so totals[p] belongs to
  // POOLS[p].
  for (std::size_t p = 0; p < pools.size(); ++p) totals.mutable_at(static_cast<py::ssize_t>(p)) = restart::PoolTotal(pools[p], all);
  return totals;
}

std::vector<int> ValueIndicesForPython(const std::vector<std::string>& names) {
  return ValueIndicesOfNames(names);
}

py::object MissingValueError(const std::string& path, std::size_t count, int value_index) {
  // Checked before the failure text is built from value_index.
  if (value_index < 0 || value_index >= kValueCount) throw py::index_error("value_index");
  return ExceptionOf(MissingValueFailure(path, count, value_index));
}

py::object IncompleteRecordError(const std::string& path, std::uint64_t count,
                                 std::uint64_t fragment_bytes) {
  // Rebuilds a byte size from the value count and the fragment, since IncompleteRecordFailure
  // takes the file's size.
  return ExceptionOf(IncompleteRecordFailure(path, count * kRecordSize + fragment_bytes));
}

// A description cell as Python has it: None, str, int, float or bool.
py::object CellObject(const DescriptionCell& cell) {
  // get_if matches only the exact alternative; a cell holding none of these four types gives None.
  if (const auto* text = std::get_if<std::string>(&cell)) return py::str(*text);
  if (const auto* whole = std::get_if<int>(&cell)) return py::int_(*whole);
  if (const auto* number = std::get_if<double>(&cell)) return py::float_(*number);
  if (const auto* flag = std::get_if<bool>(&cell)) return py::bool_(*flag);
  return py::none();
}

// (columns, rows): the description that `path` or RESTART_DESCRIPTION
// names, or the built-in one, as restart-tool describe gives it.
py::tuple DescribeForPython(const std::optional<std::string>& path) {
  // An empty choice leaves `description` default-constructed, and DescriptionRow gives the
  // built-in rows for it.
  const std::optional<std::string> chosen = DescriptionPath(path);
  StateDescription description;
  if (chosen) {
    // The lock is released inside the try block, so it is taken again before any handler builds
    // Python objects.
    try {
      py::gil_scoped_release released;
      description = ReadDescriptionFile(*chosen);
    } catch (const EDescriptionError& error) {
      PyObject* const kept = Errors().description;
      const auto type = py::reinterpret_borrow<py::object>(kept != nullptr ? kept : PyExc_ValueError);
      py::object raised = type(FileSystemText(error.Message()));
      raised.attr("filename") = FileSystemText(*chosen);
      raised.attr("lineno") = error.Line();
      // Raise only sets the pending error; throwing error_already_set makes pybind11 hand that
      // same object to Python.
      Raise(raised);
      throw py::error_already_set();
    } catch (const EInOutError& failure) {
      // A read failure of the description file leaves as a Failure, which the translator turns
      // into the matching file error.
      throw Failure(FailureKind::kFile, *chosen, failure.Message(),
                    static_cast<std::uint16_t>(failure.ErrorCode()));
    } catch (const Exception& failure) {
      throw Failure(FailureKind::kFile, *chosen, failure.Message());
    }
  }
  py::list columns;
  for (const std::string_view column : DescriptionColumns()) columns.append(NameText(column));
  py::list rows;
  for (int k = 0; k < kValueCount; ++k) {
    py::list row;
    for (const DescriptionCell& cell : DescriptionRow(description, k)) row.append(CellObject(cell));
    rows.append(py::tuple(row));
  }
  return py::make_tuple(py::tuple(columns), std::move(rows));
}

double ParseValueForPython(const std::string& text) {
  // On a problem the message quotes the text through ShownField and ShownText, so odd characters
  // in it are shown rather than printed raw.
  const ParsedValue parsed = ParseExactText(text);
  if (parsed.problem) {
    throw py::value_error(ShownText("value \"" + ShownField(text) + "\" is " +
                                    std::string(ProblemText(*parsed.problem))));
  }
  return parsed.value;
}

}  // namespace
}  // namespace restart::python

PYBIND11_MODULE(_core, module) {
  using namespace restart::python;
  module.doc() = "The restart file core of Restart Reader (use the restart_reader package).";

  // Only Failure and EUnknownName are handled here; any other exception passes on to pybind11's
  // own translators.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const Failure& failure) {
      Raise(ExceptionOf(failure));
    } catch (const restart::EUnknownName& failure) {
      RaiseUnknownName(failure);
    }
  });

  // Computed once at import and stored as module attributes; the Python package reads these
  // instead of calling the core again.
  module.attr("NAMES") = VariableNames();
  module.attr("GROUP_INDICES") = GroupIndices();
  module.attr("POOLS") = Pools();
  module.attr("RUN_COLOURS") = RunColours();
  module.attr("RUN_MARKERS") = StyleNames(restart::kRunMarkers, restart::RunMarkerName);
  module.attr("RUN_LINES") = StyleNames(restart::kRunLines, restart::RunLineName);
  module.attr("__version__") = RESTART_READER_VERSION;

  // Until the errors module calls this, failures are raised as Python's built-in exceptions
  // (OSError, ValueError, KeyError).
  module.def("_set_error_classes", &SetErrorClasses, py::arg("file_error"), py::arg("not_found"),
             py::arg("permission"), py::arg("length_error"), py::arg("unknown_name"),
             py::arg("description"), py::arg("changed"),
             "Hands over the exception classes that failures are raised as.");
  module.def("value_index", &restart::RequireValueIndex, py::arg("name"),
             "The value number of a name; UnknownNameError with suggestions otherwise.");
  module.def("value_indices", &ValueIndicesForPython, py::arg("names"),
             "The value numbers named or matched by names and patterns, in record order.");
  module.def("display_names", &DisplayNames, py::arg("first"), py::arg("end"),
             "The names of value numbers first to end - 1: NAMES, then \"#362\", \"#363\", ...");
  module.def("missing_value_error", &MissingValueError, py::arg("path"), py::arg("count"),
             py::arg("value_index"),
             "The RecordLengthError of a file of count values lacking value number value_index.");
  module.def("incomplete_record_error", &IncompleteRecordError, py::arg("path"), py::arg("count"),
             py::arg("fragment_bytes"),
             "The RecordLengthError of a file of count values and fragment_bytes more where a "
             "complete record is needed.");
  module.def("format_value", &restart::ExactText, py::arg("value"),
             "The exact text of a value, as restart-tool writes it.");
  module.def("parse_value", &ParseValueForPython, py::arg("text"),
             "The value of an exact text, as restart-tool reads it; ValueError otherwise.");
  module.def("read_record", &ReadRecordForPython, py::arg("path"), py::arg("allow_partial"),
             "(values, fragment_bytes) of the file at path (bytes): a read-only float64 array.");
  // noconvert makes pybind11 refuse lists and arrays of other dtypes instead of silently copying
  // them.
  module.def("write_record", &WriteRecordForPython, py::arg("path"), py::arg("values").noconvert(),
             "Replaces the file at path (bytes) with the 361 values, all or nothing.");
  module.def("write_record_if_unchanged", &WriteRecordIfUnchangedForPython, py::arg("path"),
             py::arg("as_read").noconvert(), py::arg("values").noconvert(),
             "Replaces the file at path (bytes) with the 361 values, all or nothing, only while "
             "it still holds the 361 values as_read.");
  module.def("pool_totals", &PoolTotalsForPython, py::arg("values"),
             "The total of each pool of POOLS over the 361 values of a record.");
  // The columns are checked in ReadTableForPython, before ReadTable relies on them being strictly
  // ascending and in range.
  module.def("read_table", &ReadTableForPython, py::arg("paths"), py::arg("columns"),
             py::arg("stop_at_failure"), py::arg("partial"),
             "(values, rows, failures): the chosen columns of each file that could be read.");
  module.def("describe", &DescribeForPython, py::arg("path"),
             "(columns, rows): the description that path (bytes, or None for "
             "RESTART_DESCRIPTION or the built-in one) gives, a row per variable.");
}

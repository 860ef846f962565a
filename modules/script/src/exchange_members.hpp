#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// Design's members that write exchange files and pictures and read exchange
// files into it, and the module's functions that read one as a new design.
// Paths are UTF-8 text; paths in results use "/".
namespace torv::kest::script {

// Writes by the file name's last extension, letter case aside; the count
// the format reports (0 for a picture).
[[nodiscard]] std::int64_t exportByExtension(const PyDesign& d, const std::string& path);
[[nodiscard]] pybind11::dict exportStepFile(const PyDesign& d, const std::string& path, const std::string& schema,
                                            const std::string& units, bool perComponent);
[[nodiscard]] pybind11::dict exportIgesFile(const PyDesign& d, const std::string& path, const std::string& units,
                                            bool brep);
[[nodiscard]] pybind11::dict exportStlFiles(const PyDesign& d, const std::string& path, bool binary,
                                            const std::string& scope, double deviation, double angle,
                                            const std::string& units);
[[nodiscard]] std::int64_t stlTriangles(const PyDesign& d, const std::string& scope, double deviation, double angle);
[[nodiscard]] pybind11::dict export3mfFile(const PyDesign& d, const std::string& path, double deviation, double angle,
                                           const std::string& units);
// Drawings of solids and of a flat face wait for the drawing exchange:
// they check what they can and say they are not available yet.
[[nodiscard]] pybind11::dict exportSolidsFile(const PyDesign& d, const std::string& path, const std::string& units);
[[nodiscard]] pybind11::dict exportFaceDxfFile(const PyDesign& d, const pybind11::object& face,
                                               const std::string& path, const std::string& units);

// The arguments in the order Design.render takes them; lengths in the
// design's unit, angles in its angle unit.
void renderPicture(const PyDesign& d, const std::string& path, const std::string& view, const std::string& style,
                   std::int64_t width, std::int64_t height, const pybind11::object& section,
                   const std::string& analysis, const pybind11::object& direction, const pybind11::object& angle,
                   const pybind11::object& radius, std::uint64_t exploded, bool transparent, std::int64_t quality);

// Into a new component of this design, one undo step of the core's own.
[[nodiscard]] pybind11::dict importStepInto(const PyDesign& d, const std::string& path, const pybind11::object& into,
                                            bool heal);
[[nodiscard]] pybind11::dict importIgesInto(const PyDesign& d, const std::string& path, const pybind11::object& into,
                                            bool heal);
[[nodiscard]] pybind11::dict importStlInto(const PyDesign& d, const std::string& path, const pybind11::object& into,
                                           const std::string& units);
[[nodiscard]] pybind11::dict importSolidsInto(const PyDesign& d, const std::string& path,
                                              const pybind11::object& into, const std::string& units);

// A new design beside the current one, which stays as it is; each warning
// of the import becomes one Python warning.
[[nodiscard]] PyDesign importStepDesign(const std::string& path, bool heal);
[[nodiscard]] PyDesign importIgesDesign(const std::string& path, bool heal);
[[nodiscard]] PyDesign importStlDesign(const std::string& path, const std::string& units);

}  // namespace torv::kest::script

/*
 * Declares the drawing-view operations that scripts call on a design: placing a first view on a
 * sheet, deriving projected, section, detail and auxiliary views from a parent view, changing an
 * existing view, and bringing a drawing up to date with the design. Each takes the script's design
 * wrapper first and the drawing as text. Parameters typed pybind11::object accept any Python
 * value, None included, so each definition checks their shape itself.
 */
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// Design's members that place and change views of the design on a drawing
// file. Each opens the file afresh, computes what it needs from the design
// (which it only reads) and saves the file once everything succeeded.
namespace torv::kest::script {

// Places a view of the design on the named sheet; the returned text must be used, as [[nodiscard]]
// makes unused results a compiler warning.
[[nodiscard]] std::string addDesignView(const PyDesign& self, const std::string& drawing, const std::string& sheet,
                                        const std::string& name, const std::string& orientation, double scale,
                                        const pybind11::object& at, const std::string& style,
                                        const std::string& tangent, const pybind11::object& component,
                                        const std::string& exploded, const std::string& position);
// Projects a view from an existing parent view toward `where`, set `gap` away from it.
[[nodiscard]] std::string projectDesignView(const PyDesign& self, const std::string& drawing,
                                            const std::string& parent, const std::string& where,
                                            const std::string& name, double gap);
// Cuts a section view from the parent along `line`, with `flip` turning the viewing side and the
// two object lists choosing what is cut.
[[nodiscard]] std::string sectionDesignView(const PyDesign& self, const std::string& drawing,
                                            const std::string& parent, const pybind11::object& line,
                                            const std::string& name, const std::string& label, bool flip,
                                            const pybind11::object& notSectioned, const pybind11::object& sectioned,
                                            bool byMaterial, double gap, const pybind11::object& at);
// Enlarges part of the parent view around `center`, bounded by `radius` or `size`, at its own
// scale.
[[nodiscard]] std::string detailDesignView(const PyDesign& self, const std::string& drawing,
                                           const std::string& parent, const pybind11::object& center,
                                           const pybind11::object& radius, const pybind11::object& size,
                                           double scale, const pybind11::object& at, const std::string& name,
                                           const std::string& label);
// Views the parent along an edge picked in it, placed `gap` away or at `at`.
[[nodiscard]] std::string auxiliaryDesignView(const PyDesign& self, const std::string& drawing,
                                              const std::string& parent, const pybind11::object& edge, bool flip,
                                              const std::string& name, double gap, const pybind11::object& at);
// Changes an existing view in place and returns nothing, unlike the members that make views.
void changeDesignView(const PyDesign& self, const std::string& drawing, const std::string& view,
                      const pybind11::object& crop, const pybind11::object& breaks,
                      const pybind11::object& breakOuts, const pybind11::object& scale);
// Answers with a Python dict, so a script can read what the update did.
[[nodiscard]] pybind11::dict updateDrawingFromDesign(const PyDesign& self, const std::string& drawing,
                                                     bool everything);

}  // namespace torv::kest::script

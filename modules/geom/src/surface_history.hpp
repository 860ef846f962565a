#pragma once

// Histories of kernel algorithms that are asked one input shape at a time
// what it became (sewing, thickening), or that make a sheet from chosen faces
// of one body, and the volume test with which such edits accept a solid.

#include <functional>
#include <vector>

#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include "torv/geom/history.hpp"

namespace torv::geom {

// What one input face, edge or vertex became; shapes of other types in
// either list count for nothing.
struct Became {
  std::vector<TopoDS_Shape> modified;
  std::vector<TopoDS_Shape> generated;
};

// Answers for one input sub-shape; the algorithm it asks must outlive it.
using BecameFunction = std::function<Became(const TopoDS_Shape&)>;
// The faces one input face turned into.
using FaceImagesFunction = std::function<std::vector<TopoDS_Shape>(const TopoDS_Shape&)>;

// The walk shared by every history made from answers. With `skipSelfModified`
// a modified image that is the input sub-shape itself is not noted again.
[[nodiscard]] History historyFromAnswers(const BecameFunction& became, const std::vector<TopoDS_Shape>& inputs,
                                         const TopoDS_Shape& result, bool skipSelfModified);

// As historyFromBuilder, but from a became function; an input listed among
// its own modified images gets only its Same record.
[[nodiscard]] History historyFromBecame(const BecameFunction& became, const std::vector<TopoDS_Shape>& inputs,
                                        const TopoDS_Shape& result);

// Fills `result.history` for a sheet made from the faces `chosen` (distinct,
// in first-met order) of one input whose face map is `inputFaces`: each result
// face that is an image of a chosen face gets {0, face, Generated, face}, once
// per time it is reported. Edges and vertices stay untraced.
void historyFromFaceImages(TracedBody& result, const std::vector<int>& chosen,
                           const TopTools_IndexedMapOfShape& inputFaces, const FaceImagesFunction& images);

}  // namespace torv::geom

namespace torv::geom::occt {

// The volume of the shape's solids in mm³ (no triangulation, shared parts
// counted). Callers accept a solid only above 1e-12.
[[nodiscard]] double volumeOf(const TopoDS_Shape& shape);

}  // namespace torv::geom::occt

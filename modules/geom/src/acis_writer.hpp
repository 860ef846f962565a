#pragma once

// The SAT writer: a body's topology walked from solids down to vertices, one
// text record per line, every record numbered when it is made. Private to
// the geometry module; fromBody in torv/geom/acis.hpp is its public face.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Surface.hxx>
#include <NCollection_DataMap.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>
#include <gp_XYZ.hxx>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"

namespace torv::geom::acis::detail {

class Writer {
 public:
  // How a face's surface was written, and so how the face writer treats it.
  struct SurfaceRec {
    std::string text;
    // The written surface's normal is the kernel surface's (Du x Dv).
    bool direct = true;
    // A cone: degenerate edges become apex loops.
    bool apex = false;
    // Written as a spline: loops follow the wires, every coedge gets a pcurve.
    bool spline = false;
    // The written spline, non-periodic; pcurves are projected onto it.
    Handle(Geom_BSplineSurface) bspline;
    // The kernel surface already is that spline, so the face's own 2D curves fit.
    bool exactPcurves = false;
    // The sub-record a pcurve embeds; planes only.
    std::string pcurveSurface;
  };

  struct EdgeRec {
    std::int32_t record = -1;
    // FORWARD; null for the curveless edge at a cone's apex.
    TopoDS_Edge edge;
    // Positions in Writer::coedges, in creation order.
    std::vector<std::size_t> coedges;
    // 0 for an exact edge.
    double tolerance = 0;
    double first = 0;
    double last = 0;
  };

  struct CoedgeRec {
    std::int32_t record = -1;
    std::int32_t next = -1;
    std::int32_t previous = -1;
    std::int32_t edge = -1;
    std::int32_t loop = -1;
    std::int32_t pcurve = -1;
    bool reversed = false;
  };

  struct VertexRec {
    std::int32_t record = -1;
    std::int32_t point = -1;
    // The edge whose writing made the vertex, and which end of it (0 or 1).
    std::int32_t edge = -1;
    std::int32_t endIndex = 0;
    double tolerance = 0;
  };

  Writer(const std::vector<SubshapeTag>& faceTags, const std::vector<SubshapeTag>& edgeTags,
         const std::vector<std::int32_t>& noMergeEdges)
      : faceTags(faceTags), edgeTags(edgeTags), noMergeEdges(noMergeEdges) {}

  [[nodiscard]] core::Result<std::vector<std::string>> run(const TopoDS_Shape& shape);

  // The geometry records; they need nothing of a writer's state.
  [[nodiscard]] static core::Result<std::string> curve(const TopoDS_Edge& edge);
  // `face` may be null; it bounds a swept surface before conversion.
  [[nodiscard]] static core::Result<SurfaceRec> surface(const Handle(Geom_Surface)& surface, const TopoDS_Face* face);
  [[nodiscard]] static core::Error unsupported(const std::string& what);

 private:
  std::int32_t append(std::string text);
  std::int32_t newRecord();
  void fill(std::int32_t record, std::string text);

  // One use of an edge by a loop; no edge for the apex of a cone.
  struct CoedgeUse {
    EdgeRec* rec = nullptr;
    bool reversed = false;
    TopoDS_Edge edge;
  };

  [[nodiscard]] core::Result<bool> shell(const TopoDS_Shape& entry, std::int32_t record, std::int32_t next,
                                         std::int32_t lump, bool sheet);
  [[nodiscard]] core::Result<std::int32_t> face(const TopoDS_Face& face, std::int32_t record, std::int32_t next,
                                                std::int32_t shell, bool sheet);
  void coedge(const CoedgeUse& use, std::int32_t loop, const TopoDS_Face& face, const SurfaceRec& rec,
              std::int32_t surfaceRecord);
  [[nodiscard]] core::Result<EdgeRec*> edge(const TopoDS_Edge& edge);
  EdgeRec* apexEdge(const TopoDS_Vertex& vertex);
  std::int32_t vertex(const TopoDS_Vertex& vertex, std::int32_t edge, std::int32_t endIndex);
  std::int32_t faceColour(const TopoDS_Face& face, std::int32_t owner);
  std::int32_t edgeAttributes(const TopoDS_Edge& edge, std::int32_t owner);
  std::int32_t colourAttributes(const SubshapeColor& tag, std::int32_t owner, std::int32_t previous);
  void finishRecords();
  void resolveSubrecordRefs();

  std::vector<std::string> records;
  const std::vector<SubshapeTag>& faceTags;
  const std::vector<SubshapeTag>& edgeTags;
  const std::vector<std::int32_t>& noMergeEdges;
  TopTools_IndexedMapOfShape edgeIndex;
  TopTools_IndexedMapOfShape faceIndex;
  std::vector<CoedgeRec> coedges;
  // A deque, so that the EdgeRec pointers handed out stay valid as more come.
  std::deque<EdgeRec> edges;
  NCollection_DataMap<TopoDS_Shape, std::size_t, TopTools_ShapeMapHasher> edgeSlots;
  NCollection_DataMap<TopoDS_Shape, std::size_t, TopTools_ShapeMapHasher> apexSlots;
  std::vector<VertexRec> vertices;
  NCollection_DataMap<TopoDS_Shape, std::size_t, TopTools_ShapeMapHasher> vertexSlots;
};

// "$" and the record number; "$-1" for none.
[[nodiscard]] std::string pointerTo(std::int32_t record);
// 17 significant digits, a zero of either sign as "0"; never the locale.
[[nodiscard]] std::string satNumber(double value);
[[nodiscard]] std::string satVector(const gp_XYZ& value);

[[nodiscard]] std::string ellipseCurveText(const gp_Ax2& position, double majorRadius, double ratio);
[[nodiscard]] std::string coneSurfaceText(const gp_XYZ& origin, const gp_XYZ& axis, const gp_XYZ& majorAxis,
                                          double ratio, double sine, double cosine);
// The "exact_int_cur" sub-record, from "{" to "}".
[[nodiscard]] std::string intCurveText(const Handle(Geom_BSplineCurve)& curve);
// The "exact_spl_sur" sub-record, from "{" to "}".
[[nodiscard]] std::string splineSurfaceText(const Handle(Geom_BSplineSurface)& surface);
// With an empty `subrecord`, the pcurve refers to the spline sub-record that
// record `surfaceRecord` defines, through a placeholder the writer resolves.
[[nodiscard]] std::string pcurveText(Handle(Geom2d_BSplineCurve) curve, bool reverse, std::int32_t surfaceRecord,
                                     const std::string& subrecord);
[[nodiscard]] std::string knotsText(const TColStd_Array1OfReal& knots, const TColStd_Array1OfInteger& multiplicities);
[[nodiscard]] std::string discontinuitiesText(const TColStd_Array1OfReal& knots,
                                              const TColStd_Array1OfInteger& multiplicities, int degree);
[[nodiscard]] Handle(Geom_BSplineSurface) nonPeriodicCopy(const Handle(Geom_BSplineSurface)& surface);
// Null when the edge has no 2D curve to give on the face.
[[nodiscard]] Handle(Geom2d_BSplineCurve) pcurveOf(const TopoDS_Edge& edge, const TopoDS_Face& face,
                                                   const Writer::SurfaceRec& rec);

}  // namespace torv::geom::acis::detail

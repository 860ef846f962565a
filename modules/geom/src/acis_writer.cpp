/*
 * Writes an OpenCASCADE shape as the lines of an ACIS text model. run lays out the body, lumps and
 * shells; shell, face, coedge, edge and vertex append their records beneath. Edges and vertices go
 * through slot maps, so shared topology gets one record, and each edge collects the coedges that
 * use it. Coedge and vertex text, and each edge's coedge pointer, are written by finishRecords
 * only once every face is done. resolveSubrecordRefs then fills in the subrecord numbers.
 */
#include "acis_writer.hpp"

#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>

#include "occt_bridge.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/geom/acis.hpp"

// Records are numbered by their position; a record that must point to one
// made after it is reserved empty first and filled once that number exists.
namespace torv::geom::acis {

namespace detail {

namespace {

const char* const kAcisVersion = "232.0.1.65535";

struct Lump {
  std::vector<TopoDS_Shape> shells;
  // Set for shells and faces outside any solid; their faces are written double-sided.
  bool sheet = false;
};

// One edge of a loop, with its ends as the face's orientation of it has them.
struct EdgeUse {
  TopoDS_Edge edge;
  TopoDS_Vertex first;
  TopoDS_Vertex last;
};

// Solids come first, each with its direct shells. Shells outside any solid each form a sheet lump,
// then faces outside any shell do too.
std::vector<Lump> lumpsOf(const TopoDS_Shape& shape) {
  std::vector<Lump> lumps;
  for (TopExp_Explorer solids(shape, TopAbs_SOLID); solids.More(); solids.Next()) {
    Lump lump;
    for (TopoDS_Iterator it(solids.Current(), true, true); it.More(); it.Next())
      if (it.Value().ShapeType() == TopAbs_SHELL) lump.shells.push_back(it.Value());
    if (!lump.shells.empty()) lumps.push_back(std::move(lump));
  }
  for (TopExp_Explorer shells(shape, TopAbs_SHELL, TopAbs_SOLID); shells.More(); shells.Next())
    lumps.push_back({{shells.Current()}, true});
  for (TopExp_Explorer faces(shape, TopAbs_FACE, TopAbs_SHELL); faces.More(); faces.Next())
    lumps.push_back({{faces.Current()}, true});
  return lumps;
}

std::vector<TopoDS_Face> facesOf(const TopoDS_Shape& entry) {
  if (entry.ShapeType() == TopAbs_FACE) return {TopoDS::Face(entry)};
  std::vector<TopoDS_Face> faces;
  for (TopExp_Explorer it(entry, TopAbs_FACE); it.More(); it.Next()) faces.push_back(TopoDS::Face(it.Current()));
  return faces;
}

// Seams (an edge met twice in the face) are left out unless every edge is
// kept, as a spline face's loops need them.
std::vector<EdgeUse> edgeUses(const TopoDS_Face& face, bool keepSeams, bool apex,
                              std::vector<TopoDS_Vertex>& apexVertices) {
  // A seam is met twice when the face's edges are explored, so each edge's count is taken first.
  NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher> seen;
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
    if (int* n = seen.ChangeSeek(it.Current())) ++*n;
    else seen.Bind(it.Current(), 1);
  }
  std::vector<EdgeUse> uses;
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(it.Current());
    // Degenerate edges never become uses; when the surface has an apex, each distinct vertex of
    // one is kept once to get a loop of its own.
    if (BRep_Tool::Degenerated(e)) {
      if (!apex) continue;
      const TopoDS_Vertex v = TopExp::FirstVertex(e);
      bool known = false;
      for (const TopoDS_Vertex& a : apexVertices) known = known || a.IsSame(v);
      if (!known) apexVertices.push_back(v);
      continue;
    }
    // The ends are taken with the edge's orientation in the face, so chaining follows the face's
    // direction.
    if (seen.Find(e) <= 1 || keepSeams) uses.push_back({e, TopExp::FirstVertex(e, true), TopExp::LastVertex(e, true)});
  }
  return uses;
}

// The wire explorer yields edges in connected order along each wire; degenerate edges and empty
// wires are dropped.
std::vector<std::vector<EdgeUse>> wireLoops(const TopoDS_Face& face) {
  std::vector<std::vector<EdgeUse>> loops;
  for (TopExp_Explorer wires(face, TopAbs_WIRE); wires.More(); wires.Next()) {
    std::vector<EdgeUse> loop;
    for (BRepTools_WireExplorer it(TopoDS::Wire(wires.Current()), face); it.More(); it.Next()) {
      const TopoDS_Edge& e = it.Current();
      if (!BRep_Tool::Degenerated(e)) loop.push_back({e, TopExp::FirstVertex(e, true), TopExp::LastVertex(e, true)});
    }
    if (!loop.empty()) loops.push_back(std::move(loop));
  }
  return loops;
}

// Greedy: from the first untaken use, keep taking an untaken use whose first vertex is the current
// end until the loop returns to its start. A(v1→v2) and B(v2→v1) make [A, B], and an edge closed
// on itself forms a loop alone.
core::Result<std::vector<std::vector<EdgeUse>>> chainedLoops(const std::vector<EdgeUse>& uses) {
  std::vector<bool> taken(uses.size(), false);
  std::vector<std::vector<EdgeUse>> loops;
  for (std::size_t start = 0; start < uses.size(); ++start) {
    if (taken[start]) continue;
    taken[start] = true;
    std::vector<EdgeUse> loop{uses[start]};
    TopoDS_Vertex current = uses[start].last;
    while (!current.IsSame(loop.front().first)) {
      std::size_t i = 0;
      while (i < uses.size() && (taken[i] || !uses[i].first.IsSame(current))) ++i;
      // When no untaken use continues the chain, the whole face fails.
      if (i == uses.size()) return core::Error(core::code::kernel, "a face boundary that does not close");
      taken[i] = true;
      loop.push_back(uses[i]);
      current = uses[i].last;
    }
    loops.push_back(std::move(loop));
  }
  return loops;
}

}  // namespace

// -1 gives "$-1", the null pointer in the records written here.
std::string pointerTo(std::int32_t record) { return "$" + std::to_string(record); }

std::int32_t Writer::append(std::string text) {
  records.push_back(std::move(text));
  // The returned index is the record's number in every pointer to it.
  return static_cast<std::int32_t>(records.size() - 1);
}

std::int32_t Writer::newRecord() { return append({}); }

void Writer::fill(std::int32_t record, std::string text) { records[static_cast<std::size_t>(record)] = std::move(text); }

// The face and edge indexes are built only when tags or no-merge marks were given.
core::Result<std::vector<std::string>> Writer::run(const TopoDS_Shape& shape) {
  if (!faceTags.empty()) faceIndex = occt::indexedFaces(shape);
  if (!edgeTags.empty() || !noMergeEdges.empty()) edgeIndex = occt::indexedEdges(shape);
  append(std::string("asmheader $-1 -1 @13 ") + kAcisVersion + " #");
  const std::int32_t body = newRecord();
  const std::vector<Lump> lumps = lumpsOf(shape);
  if (lumps.empty()) return core::refused("an ACIS model needs a solid or a surface");
  const std::int32_t firstLump = static_cast<std::int32_t>(records.size());
  // Lump slots are reserved in a row, so lump l is firstLump + l and its next lump is one more.
  for (std::size_t i = 0; i < lumps.size(); ++i) newRecord();
  fill(body, "body $-1 -1 $-1 " + pointerTo(firstLump) + " $-1 $-1 #");
  for (std::size_t l = 0; l < lumps.size(); ++l) {
    const Lump& lump = lumps[l];
    const auto lumpRecord = static_cast<std::int32_t>(firstLump + l);
    const auto firstShell = static_cast<std::int32_t>(records.size());
    for (std::size_t i = 0; i < lump.shells.size(); ++i) newRecord();
    const std::int32_t nextLump = l + 1 < lumps.size() ? lumpRecord + 1 : -1;
    fill(lumpRecord, "lump $-1 -1 $-1 " + pointerTo(nextLump) + " " + pointerTo(firstShell) + " " + pointerTo(body) + " #");
    for (std::size_t s = 0; s < lump.shells.size(); ++s) {
      const auto shellRecord = static_cast<std::int32_t>(firstShell + s);
      const std::int32_t nextShell = s + 1 < lump.shells.size() ? shellRecord + 1 : -1;
      auto written = shell(lump.shells[s], shellRecord, nextShell, lumpRecord, lump.sheet);
      if (core::isError(written)) return core::errorOf(written);
    }
  }
  // Coedge and vertex text must be final before subrecords are counted, so this runs first.
  finishRecords();
  resolveSubrecordRefs();
  std::vector<std::string> lines;
  lines.reserve(records.size() + 3);
  // The record count is written only after every record exists; the reserve above leaves room for
  // these three header lines.
  lines.push_back("21200 " + std::to_string(records.size()) + " 2 26");
  lines.push_back(std::string("7 Skelmar 20 ASM ") + kAcisVersion + " NT 0");
  lines.push_back("25.39999999999999858 9.999999999999999547e-07 1.000000000000000036e-10");
  for (std::string& r : records) lines.push_back(std::move(r));
  return lines;
}

core::Result<bool> Writer::shell(const TopoDS_Shape& entry, std::int32_t record, std::int32_t next, std::int32_t lump,
                                 bool sheet) {
  const std::vector<TopoDS_Face> faces = facesOf(entry);
  if (faces.empty()) return core::refused("an empty shell");
  // Face slots follow the shell's other reserved records in a row, so each face's next face is one
  // more.
  const auto firstFace = static_cast<std::int32_t>(records.size());
  for (std::size_t i = 0; i < faces.size(); ++i) newRecord();
  fill(record, "shell $-1 -1 $-1 " + pointerTo(next) + " $-1 " + pointerTo(firstFace) + " $-1 " + pointerTo(lump) +
                   " #");
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const auto faceRecord = static_cast<std::int32_t>(firstFace + f);
    const std::int32_t nextFace = f + 1 < faces.size() ? faceRecord + 1 : -1;
    auto written = face(faces[f], faceRecord, nextFace, record, sheet);
    if (core::isError(written)) return core::errorOf(written);
  }
  return true;
}

core::Result<std::int32_t> Writer::face(const TopoDS_Face& face, std::int32_t record, std::int32_t next,
                                        std::int32_t shell, bool sheet) {
  // The surface record comes after all face slots of this shell, so those numbers stay contiguous.
  auto surfaceRec = surface(BRep_Tool::Surface(face), &face);
  if (core::isError(surfaceRec)) return core::errorOf(surfaceRec);
  const SurfaceRec& rec = core::valueOf(surfaceRec);
  const std::int32_t surfaceRecord = append(rec.text);

  std::vector<TopoDS_Vertex> apexVertices;
  std::vector<EdgeUse> uses = edgeUses(face, rec.spline, rec.apex, apexVertices);
  std::vector<std::vector<EdgeUse>> loops;
  if (rec.spline) {
    loops = wireLoops(face);
  } else {
    auto chained = chainedLoops(uses);
    if (core::isError(chained)) return core::errorOf(chained);
    loops = std::move(core::valueOf(chained));
  }
  // One extra loop for each apex vertex.
  const std::size_t loopCount = loops.size() + apexVertices.size();
  const auto firstLoop = static_cast<std::int32_t>(records.size());
  for (std::size_t i = 0; i < loopCount; ++i) newRecord();

  const std::int32_t attribute = faceColour(face, record);
  const bool reversed = face.Orientation() == TopAbs_REVERSED;
  // Sense: a forward face on a surface whose direct flag is false is written "reversed", and on a
  // direct surface "forward"; a reversed face is the other way round.
  fill(record, "face " + pointerTo(attribute) + " -1 $-1 " + pointerTo(next) + " " +
                   pointerTo(loopCount == 0 ? -1 : firstLoop) + " " + pointerTo(shell) + " $-1 " +
                   pointerTo(surfaceRecord) + (reversed == rec.direct ? " reversed " : " forward ") +
                   (sheet ? "double out #" : "single #"));

  for (std::size_t l = 0; l < loopCount; ++l) {
    std::vector<CoedgeUse> coedgeUses;
    if (l < loops.size()) {
      for (const EdgeUse& use : loops[l]) {
        // Edges are shared: a second use of the same edge returns its existing record.
        auto made = edge(use.edge);
        if (core::isError(made)) return core::errorOf(made);
        coedgeUses.push_back({core::valueOf(made), use.edge.Orientation() == TopAbs_REVERSED, use.edge});
      }
    } else {
      // An apex loop has one coedge on the apex edge, marked reversed, with no kernel edge and so
      // no pcurve.
      coedgeUses.push_back({apexEdge(apexVertices[l - loops.size()]), true, {}});
    }
    const auto loopRecord = static_cast<std::int32_t>(firstLoop + l);
    const std::size_t firstCoedge = coedges.size();
    for (const CoedgeUse& use : coedgeUses) coedge(use, loopRecord, face, rec, surfaceRecord);
    // The loop's coedges form a ring in creation order.
    const std::size_t count = coedges.size() - firstCoedge;
    // With three coedges r0, r1, r2: r0's next is r1 and its previous r2; a single coedge is its
    // own next and previous.
    for (std::size_t i = 0; i < count; ++i) {
      CoedgeRec& c = coedges[firstCoedge + i];
      c.next = coedges[firstCoedge + (i + 1) % count].record;
      c.previous = coedges[firstCoedge + (i + count - 1) % count].record;
    }
    const std::int32_t nextLoop = l + 1 < loopCount ? loopRecord + 1 : -1;
    fill(loopRecord, "loop $-1 -1 $-1 " + pointerTo(nextLoop) + " " + pointerTo(coedges[firstCoedge].record) + " " +
                         pointerTo(record) + " #");
  }
  return record;
}

// A parameter curve goes with every coedge of a spline face, and with the
// coedges of tolerant edges on a plane, where the edge may stray from it.
void Writer::coedge(const CoedgeUse& use, std::int32_t loop, const TopoDS_Face& face, const SurfaceRec& rec,
                    std::int32_t surfaceRecord) {
  // The coedge's number is reserved now and its text filled in finishRecords, once its partners
  // are known.
  const std::int32_t record = newRecord();
  std::int32_t pcurve = -1;
  if (!use.edge.IsNull()) {
    Handle(Geom2d_BSplineCurve) c;
    std::string subrecord;
    if (rec.spline) {
      c = pcurveOf(use.edge, face, rec);
    } else if (!rec.pcurveSurface.empty() && use.rec->tolerance > 0) {
      SurfaceRec exact = rec;
      exact.exactPcurves = true;
      c = pcurveOf(use.edge, face, exact);
      subrecord = rec.pcurveSurface;
    }
    if (!c.IsNull()) pcurve = append(pcurveText(c, use.reversed, surfaceRecord, subrecord));
  }
  // Listed on its edge so finishRecords can ring the edge's coedges as partners.
  use.rec->coedges.push_back(coedges.size());
  coedges.push_back({record, -1, -1, use.rec->record, loop, pcurve, use.reversed});
}

core::Result<Writer::EdgeRec*> Writer::edge(const TopoDS_Edge& edge) {
  // Keyed forward, so both orientations of one edge share a record.
  const TopoDS_Edge key = TopoDS::Edge(edge.Oriented(TopAbs_FORWARD));
  if (const std::size_t* slot = edgeSlots.Seek(key)) return &edges[*slot];
  EdgeRec rec;
  rec.edge = key;
  // The edge number is reserved before its curve, vertices and points are appended after it.
  rec.record = newRecord();
  auto curveText = curve(key);
  if (core::isError(curveText)) return core::errorOf(curveText);
  const std::int32_t curveRecord = append(std::move(core::valueOf(curveText)));
  TopoDS_Vertex v1;
  TopoDS_Vertex v2;
  TopExp::Vertices(key, v1, v2);
  if (v1.IsNull() || v2.IsNull()) return core::Error(core::code::kernel, "an edge without its vertices");
  // The parameter range is written on the edge, and again on tolerant coedges.
  BRep_Tool::Range(key, rec.first, rec.last);
  const std::int32_t start = vertex(v1, rec.record, 0);
  // An edge closed on one vertex gets a single vertex record for both ends.
  const std::int32_t end = v2.IsSame(v1) ? start : vertex(v2, rec.record, 1);
  // Kernel edges are built to about 1e-7; only a clearly looser edge is
  // worth the tolerant forms.
  const double t = BRep_Tool::Tolerance(key);
  if (t > 2e-5) {
    rec.tolerance = t;
    for (const TopoDS_Vertex& v : {v1, v2}) {
      // Both vertices were just recorded above, so the lookup finds them; each takes the largest
      // of its tolerance, its own kernel tolerance and the edge's.
      VertexRec& vr = vertices[vertexSlots.Find(v)];
      vr.tolerance = std::max({vr.tolerance, t, BRep_Tool::Tolerance(v)});
    }
  }
  const std::int32_t attribute = edgeAttributes(key, rec.record);
  const bool tolerant = rec.tolerance > 0;
  // "@COEDGE" is a placeholder that finishRecords replaces with the edge's first coedge.
  fill(rec.record, std::string(tolerant ? "tedge-edge " : "edge ") + pointerTo(attribute) + " -1 $-1 " +
                       pointerTo(start) + " " + satNumber(rec.first) + " " + pointerTo(end) + " " +
                       satNumber(rec.last) + " @COEDGE " + pointerTo(curveRecord) + " forward @7 unknown" +
                       (tolerant ? " " + satNumber(rec.tolerance) : std::string()) + " #");
  edgeSlots.Bind(key, edges.size());
  edges.push_back(std::move(rec));
  return &edges.back();
}

Writer::EdgeRec* Writer::apexEdge(const TopoDS_Vertex& vertex) {
  // Keyed by vertex, so all loops around one apex share an edge record; it has no curve ($-1).
  if (const std::size_t* slot = apexSlots.Seek(vertex)) return &edges[*slot];
  EdgeRec rec;
  rec.record = newRecord();
  const std::int32_t v = this->vertex(vertex, rec.record, 0);
  fill(rec.record, "edge $-1 -1 $-1 " + pointerTo(v) + " 1 " + pointerTo(v) + " 0 @COEDGE $-1 forward @7 unknown #");
  apexSlots.Bind(vertex, edges.size());
  edges.push_back(std::move(rec));
  return &edges.back();
}

std::int32_t Writer::vertex(const TopoDS_Vertex& vertex, std::int32_t edge, std::int32_t endIndex) {
  // A vertex reached again keeps the edge and end index of the first edge that reached it.
  if (const std::size_t* slot = vertexSlots.Seek(vertex)) return vertices[*slot].record;
  VertexRec rec;
  rec.record = newRecord();
  rec.point = append("point $-1 -1 $-1 " + satVector(BRep_Tool::Pnt(vertex).XYZ()) + " #");
  rec.edge = edge;
  rec.endIndex = endIndex;
  vertexSlots.Bind(vertex, vertices.size());
  vertices.push_back(rec);
  return rec.record;
}

void Writer::finishRecords() {
  for (const EdgeRec& e : edges) {
    const bool tolerant = e.tolerance > 0;
    for (std::size_t i = 0; i < e.coedges.size(); ++i) {
      const CoedgeRec& c = coedges[e.coedges[i]];
      // Partners ring through the edge's coedges in order: with c0 and c1, c0 points to c1 and c1
      // to c0; a lone coedge gets -1.
      const std::int32_t partner = e.coedges.size() == 1 ? -1 : coedges[e.coedges[(i + 1) % e.coedges.size()]].record;
      std::string tail;
      if (tolerant)
        tail = c.reversed ? " " + satNumber(-e.last) + " " + satNumber(-e.first) + " $-1"
                          : " " + satNumber(e.first) + " " + satNumber(e.last) + " $-1";
      fill(c.record, std::string(tolerant ? "tcoedge-coedge" : "coedge") + " $-1 -1 $-1 " + pointerTo(c.next) + " " +
                         pointerTo(c.previous) + " " + pointerTo(partner) + " " + pointerTo(c.edge) +
                         (c.reversed ? " reversed " : " forward ") + pointerTo(c.loop) + " " + pointerTo(c.pcurve) +
                         tail + " #");
    }
    std::string& text = records[static_cast<std::size_t>(e.record)];
    const std::size_t at = text.find("@COEDGE");
    // Every written edge has a coedge: edges are made only for coedge uses.
    if (at != std::string::npos && !e.coedges.empty())
      text.replace(at, 7, pointerTo(coedges[e.coedges.front()].record));
  }
  for (const VertexRec& v : vertices) {
    // Set when edge() raised the tolerance above zero; such vertices are written in the tolerant
    // form.
    const bool tolerant = v.tolerance > 0;
    fill(v.record, std::string(tolerant ? "tvertex-vertex" : "vertex") + " $-1 -1 $-1 " + pointerTo(v.edge) + " " +
                       std::to_string(v.endIndex) + " " + pointerTo(v.point) +
                       (tolerant ? " " + satNumber(v.tolerance) : std::string()) + " #");
  }
}

void Writer::resolveSubrecordRefs() {
  // Subrecords are numbered in order across all records, skipping "{ ref ", and firstDefined holds
  // each record's first number: two in record 4 and one in record 7 give 0, 1 and 2, so "@S7@"
  // becomes "2".
  std::vector<std::int64_t> firstDefined(records.size(), -1);
  std::int64_t counter = 0;
  bool anyPlaceholder = false;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::string& text = records[r];
    for (std::size_t at = text.find("{ "); at != std::string::npos; at = text.find("{ ", at + 2)) {
      if (text.compare(at + 2, 4, "ref ") == 0) continue;
      if (firstDefined[r] < 0) firstDefined[r] = counter;
      ++counter;
    }
    anyPlaceholder = anyPlaceholder || text.find("@S") != std::string::npos;
  }
  // With no placeholders the second pass is skipped.
  if (!anyPlaceholder) return;
  for (std::string& text : records) {
    for (std::size_t at = text.find("@S"); at != std::string::npos; at = text.find("@S", at)) {
      const std::size_t close = text.find('@', at + 2);
      if (close == std::string::npos) break;
      const auto r = static_cast<std::size_t>(std::stoll(text.substr(at + 2, close - at - 2)));
      // A record number out of range, or a record defining no subrecord, gives -1.
      const std::string number = std::to_string(r < firstDefined.size() ? firstDefined[r] : -1);
      text.replace(at, close + 1 - at, number);
      // The search resumes after the inserted number.
      at += number.size();
    }
  }
}

}  // namespace detail

core::Result<std::vector<std::string>> fromBody(const Body& body) {
  // An empty body is refused before any writing starts.
  if (body.isEmpty()) return core::refused("an empty body has no ACIS model");
  return occt::guarded<std::vector<std::string>>("Writing the ACIS model", [&]() {
    detail::Writer writer(body.faceTags(), body.edgeTags(), body.markers());
    return writer.run(body.shape());
  });
}

}  // namespace torv::geom::acis

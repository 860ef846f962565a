#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include "torv/model/design.hpp"
#include "torv/model/subshape_query.hpp"

// The keyword filters of edges() and faces(), read into the core's queries.
namespace torv::kest::script {

// (text, value) pairs, looked up in this order both ways.
using NameTable = std::vector<std::pair<std::string, std::int32_t>>;

extern const NameTable curveKinds;
extern const NameTable surfaceKinds;
extern const NameTable convexities;

// The value named exactly by `text`; refused with `what` and the table's texts.
[[nodiscard]] std::int32_t nameFromTable(const std::string& text, const NameTable& table, const std::string& what);
// The text of `value` in the table, or `otherwise` when it has none.
[[nodiscard]] std::string tableName(std::int32_t value, const NameTable& table, const std::string& otherwise);

[[nodiscard]] model::EdgeQuery edgeFilterFrom(const model::Design& design, model::BodyId body,
                                              const pybind11::dict& filters);
[[nodiscard]] model::FaceQuery faceFilterFrom(const model::Design& design, const pybind11::dict& filters);
// The indices on `body` of the faces named by one Name or a list of them; a
// name found on no face of the body gives -1, which no edge has.
[[nodiscard]] std::vector<std::int32_t> facesOnBody(const model::Design& design, model::BodyId body,
                                                    const pybind11::handle& value, const std::string& key);
// The same for names of one kind (face or edge); names of other kinds are
// passed over.
[[nodiscard]] std::vector<std::int32_t> subshapeIndicesArg(const model::Design& design, model::BodyId body,
                                                           const pybind11::handle& value, const std::string& key,
                                                           std::int32_t kind);
// False, leaving the query alone, for a key other than made_by, role and of.
bool readMadeByRoleOf(const std::string& key, const pybind11::handle& value, model::EdgeQuery& query);
bool readMadeByRoleOf(const std::string& key, const pybind11::handle& value, model::FaceQuery& query);

}  // namespace torv::kest::script

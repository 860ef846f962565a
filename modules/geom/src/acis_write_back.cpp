#include "torv/geom/acis.hpp"

// Placeholder until the rewriter lands in this series.
namespace torv::geom::acis {
bool Model::applyTransform(const math::Matrix4&) { return false; }
std::vector<std::uint8_t> Model::sabBytes() const { return {}; }
std::vector<std::string> Model::satLines() const { return {}; }
std::vector<std::uint8_t> Model::spliced() const { return bytes; }
std::vector<std::uint8_t> transformRecord(const Transform&, int, bool) { return {}; }
std::vector<std::uint8_t> withPointer(const Model&, const Record&, std::size_t, std::int64_t) { return {}; }
double determinant3(const std::array<std::array<double, 3>, 3>&) noexcept { return 0; }
}  // namespace torv::geom::acis

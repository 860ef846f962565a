#pragma once

// The iterations of a drag: projected steps along the motions that keep the
// dragged entity's group solved, each followed by a short settle back onto
// the constraints, their lengths searched by doubling and halving or reused
// once the steps grow small. Module-private.

#include <cstdint>
#include <functional>
#include <vector>

#include <Eigen/Dense>

#include "system.hpp"
#include "torv/sketch/numeric_dual.hpp"
#include "torv/sketch/numeric_settle.hpp"

namespace torv::kest::sketch {

// Fills the pulls (driven to zero) and the holds (kept as small as the pulls
// allow) for the System's present values; both lists are cleared first.
using Pull = std::function<void(const System&, std::vector<numeric::Dual>& pulls, std::vector<numeric::Dual>& holds)>;

// One drag of one group, over a System of the solved work copy; it changes
// only the group's variables in the System.
class Dragger {
 public:
  Dragger(System& system, const Group& group, const Pull& pull, double tolerance, double size);
  ~Dragger();
  Dragger(const Dragger&) = delete;
  Dragger& operator=(const Dragger&) = delete;

  // At most `iterations` iterations, none once the pull is within `stop`.
  void run(std::int32_t iterations, double stop);

  // What the iterations decided, for those who check them: the last length
  // that improved the pull (0 while none has), whether a step reused it,
  // and whether a line search that found nothing forced the next step to.
  [[nodiscard]] double goodLength() const { return goodLength_; }
  [[nodiscard]] bool reused() const { return reused_; }
  [[nodiscard]] bool forced() const { return forced_; }

 private:
  enum class Trial { rejected, noBetter, better };

  double pullSum();
  void markAngles();
  [[nodiscard]] std::vector<double> groupValues() const;
  void setGroup(const std::vector<double>& base, const Eigen::VectorXd& delta, double alpha);
  bool project();
  bool iterate();
  bool reuse(const Eigen::VectorXd& delta, double largest);
  bool lineSearch(const Eigen::VectorXd& delta, double kappa);
  Trial trial(const std::vector<double>& base, const Eigen::VectorXd& delta, double alpha);

  System& system_;
  const Group& group_;
  const Pull& pull_;
  double tolerance_;
  double size_;
  std::vector<std::int32_t> columnMap_;
  std::vector<bool> angle_;
  std::vector<numeric::Dual> pulls_, holds_, constraints_, residuals_;
  std::vector<std::uint64_t> owners_;
  numeric::SettleScratch scratch_;
  double sum_ = 0;
  bool reused_ = false;
  bool forced_ = false;
  double goodLength_ = 0;  // α*, the last length that improved
  double reusedSize_ = 0;  // the step size of the last reuse
  std::vector<double> beforeReuse_;
  double best_ = 0;
  std::vector<double> bestValues_;
};

// Writes the dragged values into the work copy's entities and measures its
// driven dimensions again; false, changing nothing, when the dragged geometry
// would be degenerate, so that the work copy keeps its solved state. The
// System, built on `work`, must not be used afterwards.
bool keepDragged(Sketch& work, const System& system);

}  // namespace torv::kest::sketch

/*
 * Checks `stlExportOptionsFrom`, which turns the binary flag, scope word, deviation, angle and
 * unit into export options. The three scope words map to their scopes, numbers and unit pass
 * through unchecked, and any other word is refused.
 */
#include "fixtures.hpp"
#include "stl_export_options.hpp"

namespace torv::kest::script {
namespace {

using testing::failure;

TEST(ReadersTwoStlOptions, ScopeWordsAndValuesPassAsGiven) {
  const struct {
    const char* word;
    interop::StlScope scope;
  } cases[] = {{"whole", interop::StlScope::whole},
               {"body", interop::StlScope::body},
               {"component", interop::StlScope::component}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    auto options = stlExportOptionsFrom(false, c.word, 0, 95, "in");
    EXPECT_EQ(options.scope, c.scope);
    EXPECT_EQ(options.deviation, 0);  // automatic, left for the exporter
    EXPECT_EQ(options.angle, 95);     // out of range, left for the exporter to refuse
    EXPECT_EQ(options.unit, "in");
    EXPECT_FALSE(options.binary);
  }
  // Component is the third scope, 2 counting from 0.
  EXPECT_EQ(static_cast<int>(stlExportOptionsFrom(true, "component", 0.1, 20, "mm").scope), 2);
  EXPECT_TRUE(stlExportOptionsFrom(true, "whole", 0.1, 20, "mm").binary);
}

TEST(ReadersTwoStlOptions, ScopeIsCaseSensitive) {
  // Only the exact lower-case words match. A capital, a plural or empty text is refused with the
  // word quoted.
  for (const char* word : {"Body", "bodies", ""}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(failure([&] { return stlExportOptionsFrom(true, word, 0, 20, "mm"); }),
              std::string("Error: \"") + word + "\" is not what an STL export holds: whole, body or component.");
  }
}

}  // namespace
}  // namespace torv::kest::script

#pragma once

#include <sstream>

#include <gtest/gtest.h>

#include "dxf_sections.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read_state.hpp"

namespace torv::io::dxf::testing {

// Reads what `w` holds as the body of an OBJECTS section on a fresh reader
// state, which is cleared again after each test.
class DxfObjectsReading : public ::testing::Test {
 protected:
  void TearDown() override { resetReadState(); }
  const DxfReadState& read(bool endSection = true) {
    resetReadState();
    if (endSection) w.endSection();
    std::istringstream in(w.text());
    readObjectsSection(in, drawing);
    return readState();
  }
  engine::Drawing drawing;
  DxfTextWriter w;
};

}  // namespace torv::io::dxf::testing

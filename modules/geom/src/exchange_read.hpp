#pragma once

// Reading STEP and IGES files: the kernel's reading itself, which runs in the
// reader program (and in this process only for files it wrote itself), and
// the reading through that program.

#include <filesystem>
#include <string>

#include "torv/core/result.hpp"
#include "torv/geom/step_model.hpp"

namespace torv::geom::step {

enum class Exchange { step, iges };

// "STEP" or "IGES".
[[nodiscard]] const char* kindName(Exchange format);
// "STEP read" or "IGES read".
[[nodiscard]] std::string operationName(Exchange format);
// "Cannot read STEP file P.": the answer to any read that did not finish.
[[nodiscard]] core::Error cannotRead(Exchange format, const std::filesystem::path& file);

// The kernel reads the file in this process. Only for the reader program and
// for files this process has just written: the kernel's parser can crash or
// recurse without end on a damaged file.
[[nodiscard]] core::Result<Model> readHere(Exchange format, const std::filesystem::path& file,
                                           const ReadOptions& options);

// Notes a file that this process's writer has just written in the format;
// `isJustWritten` holds while the file's bytes stay those written. Only the
// last few files are kept.
void rememberWritten(Exchange format, const std::filesystem::path& file) noexcept;
[[nodiscard]] bool isJustWritten(Exchange format, const std::filesystem::path& file);

// Runs the reader program on the file and loads its answer. A child that
// dies, overruns its limits or answers with bytes that do not load gives
// `cannotRead`; a cancel through the options' Progress kills it (code 13).
// A file that `isJustWritten` is read here instead.
[[nodiscard]] core::Result<Model> readInChild(Exchange format, const std::filesystem::path& file,
                                              const ReadOptions& options);

}  // namespace torv::geom::step

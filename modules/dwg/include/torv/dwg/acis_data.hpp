#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

// ACIS models as DWG files carry them: the end markers that complete a model,
// the test for the binary form, and the AcDs data store that maps entity
// handles to binary models.
namespace kdraw::dwg {

// True when the bytes end with the binary or text end marker of an ACIS or
// ASM model (text markers followed by LF or CR LF).
[[nodiscard]] bool endsWithAcisEndMarker(const std::vector<std::uint8_t>& bytes);

// True when the bytes begin with "ACIS BinaryFile" or "ASM BinaryFile".
[[nodiscard]] bool isSabData(const std::vector<std::uint8_t>& bytes);

// The binary models of an AcDs store by handle. Whatever cannot be used is
// skipped; a store holding one handle twice keeps the later blob.
[[nodiscard]] std::map<std::uint64_t, std::vector<std::uint8_t>> readAcDsData(const std::uint8_t* data,
                                                                              std::size_t size);

using AcDsModel = std::pair<std::uint64_t, std::reference_wrapper<const std::vector<std::uint8_t>>>;

// The bytes of a whole store holding the models in the order given.
[[nodiscard]] std::vector<std::uint8_t> writeAcDsData(const std::vector<AcDsModel>& models);

}  // namespace kdraw::dwg

/*
 * Stores and reads an entity's loft, primitive, revolve and sweep records as extended data lists,
 * each kept under its own application name. A getter finds the list under that name and lets the
 * matching parse function turn it into a record. A setter turns the record into a value list and
 * stores it under that name. A parse failure and a missing list both give std::nullopt.
 */
#include <optional>

#include "torv/engine/entity.hpp"
#include "torv/engine/procedural_records.hpp"

// An entity's procedural records live in its xdata under their application
// names; a list that does not parse is no record.
namespace torv::engine {

std::optional<LoftRecord> Entity::loftRecord() const {
  const auto* values = xdata(kLoftApplication);
  // xdata returns null when no list is stored under the name, and in that case parsing is skipped.
  return values ? parseLoftRecord(*values) : std::nullopt;
}

std::optional<PrimitiveRecord> Entity::primitiveRecord() const {
  const auto* values = xdata(kPrimitiveApplication);
  return values ? parsePrimitiveRecord(*values) : std::nullopt;
}

std::optional<RevolveRecord> Entity::revolveRecord() const {
  const auto* values = xdata(kRevolveApplication);
  return values ? parseRevolveRecord(*values) : std::nullopt;
}

std::optional<SweepRecord> Entity::sweepRecord() const {
  const auto* values = xdata(kSweepApplication);
  return values ? parseSweepRecord(*values) : std::nullopt;
}

// The record replaces any list already stored under the loft name, so each entity holds at most
// one record of each kind.
void Entity::setLoftRecord(const LoftRecord& record) { setXdata(kLoftApplication, loftValues(record)); }

void Entity::setPrimitiveRecord(const PrimitiveRecord& record) {
  setXdata(kPrimitiveApplication, primitiveValues(record));
}

void Entity::setRevolveRecord(const RevolveRecord& record) { setXdata(kRevolveApplication, revolveValues(record)); }

void Entity::setSweepRecord(const SweepRecord& record) { setXdata(kSweepApplication, sweepValues(record)); }

}  // namespace torv::engine

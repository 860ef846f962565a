#pragma once

#include "recipe_internal.hpp"

// design.json's assembly relations. Each writer adds its member only when
// the design's list is not empty; each reader reads its member only when the
// document has it, and hands every record to the design's adopt operation,
// whose refusal ends the load with its message.
namespace torv::kest::model::file_detail {

void writeContactSet(const Design& design, Json& document);
void writeRigidGroups(const Design& design, Json& document);
void writeMotionLinks(const Design& design, Json& document);
void writeComponentPatterns(const Design& design, Json& document);
void writeExplodedViews(const Design& design, Json& document);
void writePositions(const Design& design, Json& document);
void writeJoints(const Design& design, Json& document);

void readJoints(RecipeReading& r);
void readContactSet(RecipeReading& r);
void readRigidGroups(RecipeReading& r);
void readMotionLinks(RecipeReading& r);
void readExplodedViews(RecipeReading& r);
void readPositions(RecipeReading& r);
void readComponentPatterns(RecipeReading& r);

// Turns the design's refusal into the load's.
void adopted(const core::Result<bool>& result);

// Each record of the member, when the document has it.
template <class Read>
void readEachRecord(RecipeReading& r, std::string_view key, Read read) {
  if (!findMember(r.document, key)) return;
  for (const Json& element : listMember(r.document, key, "design.json")) read(r, element);
}

}  // namespace torv::kest::model::file_detail

#pragma once

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// One member table per class: each defines the class's members in their
// order, right after the class itself is registered.
namespace torv::kest::script {

template <class Record>
using Class = pybind11::class_<Record>;

void defineShapeMembers(Class<PyShape>& c);
void defineReferenceMembers(Class<PyReference>& c);
void defineNameMembers(Class<PyName>& c);
void defineParameterMembers(Class<PyParameter>& c);
void defineParametersMembers(Class<PyParameters>& c);
void defineBodyMembers(Class<PyBody>& c);
void defineFeatureMembers(Class<PyFeature>& c);
void defineJointOriginMembers(Class<PyJointOrigin>& c);
void defineJointMembers(Class<PyJoint>& c);
void defineOccurrenceMembers(Class<PyOccurrence>& c);
void defineComponentMembers(Class<PyComponent>& c);
void defineEntityMembers(Class<PyEntity>& c);
void definePointMembers(Class<PyPoint>& c);
void definePatternMembers(Class<PyPattern>& c);
void defineProfileMembers(Class<PyProfile>& c);
void defineConstraintMembers(Class<PyConstraint>& c);
void defineSketchMembers(Class<PySketch>& c);
void defineTransactionMembers(Class<PyTransaction>& c);
void defineGroupMembers(Class<PyGroup>& c);
void defineDesignMembers(Class<PyDesign>& c);

// Parts of the tables above, kept with the readers they reach.
void defineNameGeometry(Class<PyName>& c);
void defineFeatureFaces(Class<PyFeature>& c);
void defineComponentAddFeature(Class<PyComponent>& c);
void defineDesignAddFeature(Class<PyDesign>& c);
// Design's own members up to save, then __eq__ and __repr__; the members
// of joints, drawings and exchange come between the two.
void defineDesignDocumentMembers(Class<PyDesign>& c);
void defineDesignProtocolMembers(Class<PyDesign>& c);
// Design's removals of assembly relations by id, and its edits that place
// or drag the assembly.
void defineDesignRelationEdits(Class<PyDesign>& c);

// Raises the module's Error saying that `what` ("Body.volume",
// "quorvane.open") comes in a later version of the module.
[[noreturn]] void notAvailableYet(const char* what);

}  // namespace torv::kest::script

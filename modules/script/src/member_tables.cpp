#include "member_tables.hpp"

#include "torv/script/script_error.hpp"

// The classes' members arrive class by class; until then each table is empty
// and the classes offer only what every Python object has.
namespace torv::kest::script {

void notAvailableYet(const char* what) { raiseScriptError(std::string(what) + " is not available yet."); }

void defineShapeMembers(Class<PyShape>&) {}
void defineReferenceMembers(Class<PyReference>&) {}
void defineNameMembers(Class<PyName>& c) { defineNameGeometry(c); }
void defineParameterMembers(Class<PyParameter>&) {}
void defineParametersMembers(Class<PyParameters>&) {}
void defineBodyMembers(Class<PyBody>&) {}
void defineFeatureMembers(Class<PyFeature>& c) { defineFeatureFaces(c); }
void defineJointOriginMembers(Class<PyJointOrigin>&) {}
void defineJointMembers(Class<PyJoint>&) {}
void defineOccurrenceMembers(Class<PyOccurrence>&) {}
void defineComponentMembers(Class<PyComponent>& c) { defineComponentAddFeature(c); }
void defineEntityMembers(Class<PyEntity>&) {}
void definePointMembers(Class<PyPoint>&) {}
void definePatternMembers(Class<PyPattern>&) {}
void defineProfileMembers(Class<PyProfile>&) {}
void defineConstraintMembers(Class<PyConstraint>&) {}
void defineSketchMembers(Class<PySketch>&) {}
void defineTransactionMembers(Class<PyTransaction>&) {}
void defineGroupMembers(Class<PyGroup>&) {}
void defineDesignMembers(Class<PyDesign>& c) { defineDesignAddFeature(c); }

}  // namespace torv::kest::script

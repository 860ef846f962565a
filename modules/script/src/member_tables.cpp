#include "member_tables.hpp"

#include "torv/script/script_error.hpp"

// The classes' members arrive class by class; until then each table is empty
// and the classes offer only what every Python object has.
namespace torv::kest::script {

void notAvailableYet(const char* what) { raiseScriptError(std::string(what) + " is not available yet."); }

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
void defineDesignMembers(Class<PyDesign>& c) {
  defineDesignDocumentMembers(c);
  defineDesignRelationEdits(c);
  // Joints and assembly, drawings, exchange and pictures come here.
  defineDesignProtocolMembers(c);
}

}  // namespace torv::kest::script

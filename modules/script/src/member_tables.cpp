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
void defineTransactionMembers(Class<PyTransaction>&) {}
void defineGroupMembers(Class<PyGroup>&) {}
void defineDesignMembers(Class<PyDesign>& c) {
  defineDesignAddFeature(c);
  defineDesignAssemblyMembers(c);
}

}  // namespace torv::kest::script

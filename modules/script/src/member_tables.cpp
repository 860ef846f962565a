#include "member_tables.hpp"

#include "torv/script/script_error.hpp"

// Design's table is made of its parts in their order: its own members up
// to save, those of the assembly, drawings and exchange, then its protocol.
namespace torv::kest::script {

void notAvailableYet(const char* what) { raiseScriptError(std::string(what) + " is not available yet."); }

void defineDesignMembers(Class<PyDesign>& c) {
  defineDesignDocumentMembers(c);
  defineDesignAssemblyMembers(c);
  defineDesignProtocolMembers(c);
}

}  // namespace torv::kest::script

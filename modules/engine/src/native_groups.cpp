#include "native_groups.hpp"

#include <optional>
#include <unordered_map>

#include "torv/engine/layout.hpp"

namespace torv::engine {

// Ids that name no entity, and entities without a handle, are left out.
Json groupToJson(const Group& group, const Drawing& drawing) {
  Json handles = Json::array();
  for (const std::uint64_t id : group.members) {
    const Entity* entity = drawing.entityById(id);
    if (!entity) entity = findLayoutEntity(drawing.layouts, id);
    if (entity && entity->handle != 0) handles.push_back(entity->handle);
  }
  return {{"name", group.name},
          {"description", group.description},
          {"selectable", group.selectable},
          {"memberHandles", std::move(handles)}};
}

}  // namespace torv::engine

namespace torv::io::native {

using HandleIds = std::unordered_map<std::uint64_t, std::uint64_t>;

// The handle map is built once, when the first group needs it: only the
// entities of model space and of the layouts are found, not those of blocks.
void readGroups(const Json& value, LoadContext& c) {
  std::optional<HandleIds> ids;
  for (const Json& element : value) {
    const std::string name = engine::memberOr<std::string>(element, "name", "");
    if (name.empty()) continue;
    engine::Group* group = c.drawing.groups.add(name);
    if (!group) continue;
    group->description = engine::memberOr<std::string>(element, "description", "");
    group->selectable = engine::memberOr<bool>(element, "selectable", true);
    if (element.contains("memberHandles")) {
      if (!ids) {
        ids.emplace();
        c.drawing.collectHandles(*ids);
        c.drawing.layouts.collectHandles(*ids);
      }
      for (const Json& handle : element["memberHandles"]) {
        const auto found = ids->find(engine::jsonAs<std::uint64_t>(handle, "memberHandles"));
        if (found != ids->end()) group->addMember(found->second);
      }
    } else if (element.contains("members")) {
      for (const Json& id : element["members"]) group->addMember(engine::jsonAs<std::uint64_t>(id, "members"));
    }
  }
}

void writeGroups(const engine::Drawing& drawing, Json& root) {
  Json groups = Json::array();
  for (const auto& [name, group] : drawing.groups.groups) groups.push_back(engine::groupToJson(*group, drawing));
  root["groups"] = std::move(groups);
}

}  // namespace torv::io::native

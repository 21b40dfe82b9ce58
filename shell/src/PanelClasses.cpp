#include "shell/PanelClasses.h"

#include <map>

namespace shell {

namespace {

std::map<unsigned, TemplateClasses>& registry() {
  static std::map<unsigned, TemplateClasses> classes;
  return classes;
}

}  // namespace

void RegisterPanelClasses(unsigned templateId, TemplateClasses classes) {
  registry()[templateId] = std::move(classes);
}

TemplateClasses RegisteredPanelClasses(unsigned templateId) {
  const auto it = registry().find(templateId);
  return it == registry().end() ? TemplateClasses{} : it->second;
}

}  // namespace shell

#include "shell/TemplateRegistry.h"

#include <map>

namespace shell {

namespace {

// Filled before start-up on the UI thread, read by start-up.
std::map<unsigned, TemplateClasses>& registry() {
  static std::map<unsigned, TemplateClasses> classes;
  return classes;
}

}  // namespace

void RegisterTemplateClasses(unsigned templateId, TemplateClasses classes) {
  registry()[templateId] = std::move(classes);
}

TemplateClasses RegisteredTemplateClasses(unsigned templateId) {
  const auto found = registry().find(templateId);
  return found == registry().end() ? TemplateClasses{} : found->second;
}

}  // namespace shell

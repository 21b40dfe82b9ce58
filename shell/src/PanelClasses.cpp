#include "shell/PanelClasses.h"

#include <map>

namespace shell {

namespace {

std::map<unsigned, TemplateClasses>& registry() {
  static std::map<unsigned, TemplateClasses> classes;
  return classes;
}

std::map<int, PanelDialog>& dialogs() {
  static std::map<int, PanelDialog> registered;
  return registered;
}

}  // namespace

void RegisterPanelDialog(int commandId, PanelDialog run) { dialogs()[commandId] = std::move(run); }

bool RunPanelDialog(int commandId, QWidget* parent, int argument) {
  const auto it = dialogs().find(commandId);
  if (it == dialogs().end() || !it->second) return false;
  // A copy: the dialog may run for long, and a registration meanwhile must
  // not pull its code away.
  const PanelDialog run = it->second;
  run(parent, argument);
  return true;
}

void RegisterPanelClasses(unsigned templateId, TemplateClasses classes) {
  registry()[templateId] = std::move(classes);
}

TemplateClasses RegisteredPanelClasses(unsigned templateId) {
  const auto it = registry().find(templateId);
  return it == registry().end() ? TemplateClasses{} : it->second;
}

}  // namespace shell

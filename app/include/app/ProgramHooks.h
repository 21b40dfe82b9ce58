#pragma once
// The program's hooks: the engines' and, above them, the document and panel
// classes of the libraries on top of the shell, asked in turn.

#include "transfer/EngineHooks.h"

namespace program {

class ProgramHooks : public transfer::EngineHooks {
 public:
  shell::TemplateClasses ClassesFor(unsigned templateId) override;
};

}  // namespace program

/*
 * Hands out factories for the designer's document and view for IDR_HMI_DESIGNER, and an empty
 * TemplateClasses for other template ids.
 */
#include "screendesigner/DesignerClasses.h"

#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/HMIDesigner.h"

namespace screendesigner {
shell::TemplateClasses ScreenDesignerClassesFor(unsigned templateId) {
  if (templateId != IDR_HMI_DESIGNER) return {};
  return {[] { return std::make_unique<CHMIDesignerDoc>(); }, [] { return new CHMIDesigner; }};
}

}  // namespace screendesigner

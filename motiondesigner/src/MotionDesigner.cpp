/*
 * Gives the shell the factories for a motion document and its view under IDR_MOTION, and empty
 * classes for any other template id.
 */
#include "motiondesigner/MotionDesigner.h"

#include "motiondesigner/MotionDoc.h"
#include "motiondesigner/VuvuruZoredad.h"
#include "shell/ShellIds.h"

namespace motiondesigner {

shell::TemplateClasses MotionDesignerClassesFor(unsigned templateId) {
  if (templateId != shell::IDR_MOTION) return {};
  return {[]() -> std::unique_ptr<platform::Document> { return std::make_unique<CMotionDoc>(); },
          [] { return static_cast<platform::View*>(new CVuvuruZoredad); }};
}

}  // namespace motiondesigner

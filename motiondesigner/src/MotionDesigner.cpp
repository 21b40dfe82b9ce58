#include "motiondesigner/MotionDesigner.h"

#include "motiondesigner/MotionDoc.h"
#include "motiondesigner/VuvuruZoredad.h"
#include "shell/ShellIds.h"
#include "shell/TemplateRegistry.h"

namespace motiondesigner {

shell::TemplateClasses MotionDesignerClasses() {
  return {[]() -> std::unique_ptr<platform::Document> { return std::make_unique<CMotionDoc>(); },
          [] { return static_cast<platform::View*>(new CVuvuruZoredad); }};
}

void RegisterMotionDesigner() { shell::RegisterTemplateClasses(shell::IDR_MOTION, MotionDesignerClasses()); }

}  // namespace motiondesigner

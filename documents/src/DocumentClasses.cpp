#include "documents/DocumentClasses.h"

#include "documents/ProgramDoc.h"
#include "documents/ProgramView.h"

namespace documents {

shell::TemplateClasses DocumentClassesFor(unsigned templateId) {
  switch (templateId) {
    case 105:
      return {[]() -> std::unique_ptr<platform::Document> { return std::make_unique<CTavriloCommDoc>(); },
              [] { return static_cast<platform::View*>(new CTavriloCommView); }};
    default:
      return {};
  }
}

}  // namespace documents

#include "documents/DocumentClasses.h"

namespace documents {

shell::TemplateClasses DocumentClassesFor(unsigned templateId) {
  switch (templateId) {
    default:
      return {};
  }
}

}  // namespace documents

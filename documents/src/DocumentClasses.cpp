/*
 * Maps a document template id to the two factories that make its document and its view. The lookup
 * builds nothing itself; each call of a factory makes a new object. Documents come in a
 * unique_ptr, but views are plain pointers from new, so whoever calls that factory has to give the
 * view an owner.
 */
#include "documents/DocumentClasses.h"

#include "documents/ProgramDoc.h"
#include "documents/ProgramView.h"
#include "documents/ParameterDoc.h"
#include "documents/ParameterView.h"
#include "documents/RegisterDoc.h"
#include "documents/RegisterView.h"
#include "documents/TextRegisterDoc.h"
#include "documents/TextRegisterView.h"
#include "documents/WxpEditorDoc.h"
#include "documents/WxpEditorView.h"
#include "documents/WxpParameterDoc.h"
#include "documents/WxpParameterView.h"

namespace documents {

shell::TemplateClasses DocumentClassesFor(unsigned templateId) {
  switch (templateId) {
    case 103:
      return {[] { return std::make_unique<CWXPEditorDoc>(); }, [] { return new CWXPEditorView; }};
    case 104:
      return {[] { return std::make_unique<CWXPParameterDoc>(); }, [] { return new CWXPParameterView; }};
    case 105:
      return {[]() -> std::unique_ptr<platform::Document> { return std::make_unique<CTavriloCommDoc>(); },
              [] { return static_cast<platform::View*>(new CTavriloCommView); }};
    case 106:
      return {[] { return std::make_unique<CParameterDoc>(); }, [] { return new CParameterView; }};
    case 107:
      return {[] { return std::make_unique<CRegisterDoc>(); }, [] { return new CRegisterView; }};
    case 108:
      return {[] { return std::make_unique<CTextRegisterDoc>(); }, [] { return new CTextRegisterView; }};
    // An id outside 103 to 108 gives a default-made TemplateClasses instead of an error.
    default:
      return {};
  }
}

}  // namespace documents

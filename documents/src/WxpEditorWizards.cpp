// The WXP editor's function-block commands: each wizard runs modal and, when
// it ends with OK, its text goes in at the caret.

#include "documents/FunctionBlockWizards.h"
#include "documents/WxpEditorView.h"
#include "platform/StringTable.h"

namespace {

constexpr unsigned IDS_INTERPOLATION_SHEET = 12012;
constexpr unsigned IDS_INPUTS_SHEET = 12040;

template <class Wizard>
QByteArray RunDialog(QWidget* parent) {
  Wizard dialog(parent);
  return dialog.exec() == QDialog::Accepted ? dialog.m_strResult : QByteArray();
}

// Runs a sheet of two pages; the text of the page shown last (the view's
// m_nWizardPage) when it ends with OK.
template <class First, class Second>
QByteArray RunSheet(CWXPEditorView* view, unsigned caption, const QString& firstTitle,
                    const QString& secondTitle) {
  CFBSheet sheet(platform::LoadResString(caption), view);
  auto* first = new First(view);
  auto* second = new Second(view);
  sheet.AddPage(first, firstTitle);
  sheet.AddPage(second, secondTitle);
  if (sheet.exec() != QDialog::Accepted) return {};
  return view->m_nWizardPage == 0 ? first->m_strResult : second->m_strResult;
}

void Insert(CWXPEditorView* view, const QByteArray& text) {
  if (!text.isEmpty()) view->AddText(text);
}

}  // namespace

void CWXPEditorView::OnFbPositioning() { Insert(this, RunDialog<CFBPositionieren>(this)); }

void CWXPEditorView::OnFbHoming() { Insert(this, RunDialog<CFBReferenz>(this)); }

void CWXPEditorView::OnFbParameter() { Insert(this, RunDialog<CFBParameter>(this)); }

void CWXPEditorView::OnFbRegister() { Insert(this, RunDialog<CFBRegister>(this)); }

void CWXPEditorView::OnFbInterpolation() {
  Insert(this, RunSheet<CFBInterpolation, CFBIntCircular>(this, IDS_INTERPOLATION_SHEET, QStringLiteral("Linear"),
                                                     QStringLiteral("Circular")));
}

void CWXPEditorView::OnFbInputs() {
  Insert(this, RunSheet<CFBDigitalIn, CFBAnalogIn>(this, IDS_INPUTS_SHEET, QStringLiteral("Digital Input"),
                                              QStringLiteral("Analog Input")));
}

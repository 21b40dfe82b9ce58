/*
 * Supplies the WXP transfers with what the active MDI child holds: the program text of an editor
 * or screen preview, the rows of a parameter grid, or those of a register grid. The view is looked
 * up anew on each call, and a view of another class gives nullopt, upon which CWxp lets the user
 * choose files instead. The remaining functions ask for a name and pass two values to and from the
 * application object.
 */
#include "transfer/QtWxpSources.h"

#include "documents/DlgProgName.h"
#include "documents/RegisterView.h"
#include "documents/TextRegisterView.h"
#include "documents/WxpEditorView.h"
#include "documents/WxpParameterView.h"
#include "grid/GridCtrl.h"
#include "platform/UserDialogs.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/View.h"
#include "shell/MainFrame.h"
#include "shell/TavriloCommApp.h"

namespace transfer {
namespace {

// The view's own class, not one derived from it, as the run-time class
// name decides.
template <class ViewClass>
ViewClass* exactly(platform::View* view) {
  // A null view gives null, so callers can pass on a missing child unchecked. The static_cast is
  // sound because equal meta objects have already settled the class.
  return view && view->metaObject() == &ViewClass::staticMetaObject ? static_cast<ViewClass*>(view) : nullptr;
}

}  // namespace

std::optional<WxpProgramSource> QtWxpSources::ActiveProgram(bool ignoreDesigner) {
  platform::MdiChildFrame* child = m_frame ? m_frame->MDIGetActive() : nullptr;
  platform::View* view = child ? child->GetActiveView() : nullptr;
  if (const auto* editor = exactly<CWXPEditorView>(view)) {
    return WxpProgramSource{ProgramNameOf(child->windowTitle()), editor->GetProgramText(), false};
  }
  // Unlike the editor test, this accepts whatever view implements the interface.
  if (const auto* designer = dynamic_cast<const ScreenPreviewSource*>(view); designer && !ignoreDesigner) {
    return WxpProgramSource{kPreviewProgramName, PreviewProgramText(designer->PreviewScreenText()), true};
  }
  return std::nullopt;
}

std::optional<ApmFile> QtWxpSources::ActiveParameters() {
  platform::MdiChildFrame* child = m_frame ? m_frame->MDIGetActive() : nullptr;
  auto* view = exactly<documents::CWXPParameterView>(child ? child->GetActiveView() : nullptr);
  if (!view || !view->m_pGrid) return std::nullopt;
  // Ends an edit in progress before the cells are read.
  view->m_pGrid->EndEditing();
  ApmFile source;
  source.setCheckCount = view->m_nParameterSets;
  // Row 0 is skipped; a grid with no further row gives an empty command list, which SendParameters
  // does not send.
  for (int row = 1; row < view->m_pGrid->GetRowCount(); ++row) {
    source.commands.append(ParameterSetCommand(view->m_pGrid->GetItemText(row, 0), view->m_pGrid->GetItemText(row, 1)));
  }
  return source;
}

std::optional<RegisterContent> QtWxpSources::ActiveRegisters(bool textRegisters) {
  platform::MdiChildFrame* child = m_frame ? m_frame->MDIGetActive() : nullptr;
  platform::View* view = child ? child->GetActiveView() : nullptr;
  const grid::CGridCtrl* grid = nullptr;
  if (textRegisters) {
    if (auto* texts = exactly<documents::CTextRegisterView>(view)) grid = texts->m_pGrid;
  } else if (auto* registers = exactly<documents::CRegisterView>(view)) {
    grid = registers->m_pGrid;
  }
  if (!grid) return std::nullopt;
  RegisterContent content;
  content.name = RegisterNameOf(child->windowTitle(), textRegisters);
  // toInt yields 0 for a cell that holds no number.
  content.firstRegister = grid->GetRowCount() > 1 ? grid->GetItemText(1, 0).trimmed().toInt() : 1;
  for (int row = 1; row < grid->GetRowCount(); ++row) content.values.append(grid->GetItemText(row, 1));
  return content;
}

std::optional<QString> QtWxpSources::AskName(const QString& proposed, bool registerWording) {
  CDlgProgName dialog(m_frame);
  dialog.m_strName = proposed;
  dialog.m_bRegister = registerWording;
  if (dialog.DoModal() != platform::IDOK) return std::nullopt;
  return dialog.m_strName;
}

int QtWxpSources::ParametersPerSet() const { return m_app.m_nParametersPerSet; }

// Zero-based: a flash block starting at register 17 is stored as 16.
void QtWxpSources::SetFirstRegister(int offset) { m_app.m_nFirstRegister = offset; }

}  // namespace transfer

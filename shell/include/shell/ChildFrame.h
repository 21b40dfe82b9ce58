#pragma once
// The frames of documents and device panels, and the panels' document.

#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/MdiChildFrame.h"

#include <QObject>
#include <QPointer>

// The frame of every document and of the position panel. A view that must
// hear of its frame's closing stores itself in m_hNotifyWnd and receives
// UM_FRAME_CLOSING (as a platform::WindowMessage) before the save question.
class CChildFrame : public platform::MdiChildFrame {
  Q_OBJECT
 public:
  explicit CChildFrame(QWidget* parent = nullptr);

  QPointer<QObject> m_hNotifyWnd;

 protected:
  bool OnClose() override;
};

// The frame of the device panels: fixed size and no maximize box, unless
// the application asks for a resizable panel frame (the direct mode).
class CFormViewChild : public platform::MdiChildFrame {
  Q_OBJECT
 public:
  explicit CFormViewChild(QWidget* parent = nullptr);
  void PreCreateWindow(platform::FrameStyle& style) override;
};

// The document of every device panel: no data, a localised title and the
// panels' menu. It is never saved.
class CFormViewDoc : public platform::Document {
  Q_OBJECT
 public:
  // A panel has nothing to save: File > Save and Save As stay disabled
  // (menu, tool bar and Ctrl+S alike), so no empty file is written and the
  // panel keeps the title it is found by.
  CFormViewDoc();
  void SetTitle(const QString& title) override;
  platform::MenuDefinition GetDefaultMenu() override;
  bool SaveModified() override { return true; }
};

namespace shell {

// The title of a panel for the title the library proposes (the template's
// document name, with a number for untitled documents).
QString PanelTitle(const QString& proposed, const QString& modulePanelTitle);

// The view factory of a template whose window is not built yet: it tells the
// user so, and nothing opens.
platform::DocTemplate::ViewFactory UnavailableViewFactory();

}  // namespace shell

#pragma once
// CHMIBar: the content of the main window's design bar (the docking bar
// 0xE822, CMainFrame::m_wndHmiBar): the Generate button, the Preview
// button (stays pressed while the preview runs), the palette of the pointer
// and the eight widget kinds, and the property grid. It is made the first
// time a designer view needs it and lives as long as the main window; it
// also holds the main window's widget clipboard, which every designer view
// in it shares.

#include "screendesigner/PropGrid.h"
#include "screendesigner/WidgetClipboard.h"

#include <QWidget>

class CMainFrame;
class QListWidget;
class QPushButton;
class QSplitter;

namespace screendesigner {

class CHMIBar : public QWidget {
  Q_OBJECT
 public:
  explicit CHMIBar(QWidget* parent = nullptr);

  // The design bar of the main window, made and put into its docking bar
  // when needed; null without a main window or docking bar.
  static CHMIBar* Of(CMainFrame* frame);

  // The palette's marked entry: 0 pointer, 1-8 WidgetKind, -1 none.
  int SelectionMark() const;
  void SetSelectionMark(int entry);

  CMyPropGrid* m_wndPropGrid = nullptr;
  QListWidget* m_wndPalette = nullptr;
  QPushButton* m_btnGenerate = nullptr;
  QPushButton* m_btnPreview = nullptr;
  CWidgetClipboard m_widgetClipboard;

 private:
  void retranslate();

  QSplitter* m_splitter = nullptr;
};

}  // namespace screendesigner

#pragma once
// The operator-screen document (template 110, ".vnHmi"): one fixed array of
// widget records per kind, the zoom of the designer's drawing surface and
// the layout grid. Its file is the screen text wrapped in one tagged block;
// further blocks read from a file stay with the document and are written
// back after the first.

#include "platform/docview/Document.h"
#include "shell/DisplayView.h"
#include "screendesigner/SnapTracker.h"
#include "screendesigner/Widgets.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

namespace screendesigner {

class WidgetLayer;

inline constexpr unsigned IDR_HMI_DESIGNER = 110;
// The item-picture layout of the document's menu.
inline constexpr int kHmiMenuBitmapLayout = 8;
class CHMIDesignerDoc : public platform::Document, public shell::ScreenSource {
  Q_OBJECT
 public:
  CHMIDesignerDoc();
  ~CHMIDesignerDoc() override;

  // The screen text of the placed widgets (see ScreenText.h).
  QString GenerateScreenText(bool withComments) const;
  // Reads screen text into the records; always true.
  bool ParseScreenText(QString text);

  platform::MenuDefinition GetDefaultMenu() override;
  int GetMenuBitmapLayout() const override { return kHmiMenuBitmapLayout; }
  bool OnOpenDocument(const QString& path) override;

  // What the display view draws in mode 2: the widgets, and the tracker's
  // frame while a widget is selected.
  void DrawWidgets(QPainter& painter, const QRect& client) const override;
  void DrawSelectionFrame(QPainter& painter) const override;

  // Exchanges red and blue and clears the top byte: COLORREF <-> widget
  // colour.
  static std::uint32_t SwapRedBlue(std::uint32_t colour);
  // The document of the main window's active child's active view, or null.
  static CHMIDesignerDoc* GetActiveDoc();

  // The further blocks of the file read last, each as its bytes in the file
  // from its opening line to its closing line's end.
  const QByteArrayList& ExtraBlocks() const { return m_extraBlocks; }

  std::array<CWdgButton, 32> m_aButtons;
  std::array<CWdgTgButton, 32> m_aTgButtons;
  std::array<CWdgLabel, 50> m_aLabels;
  std::array<CWdgEdit, 50> m_aEdits;
  std::array<CWdgCombo, 50> m_aCombos;
  std::array<CWdgProgress, 50> m_aProgress;
  std::array<CWdgSlider, 50> m_aSliders;
  std::array<CWdgImage, 50> m_aImages;
  bool m_bSelected = false;
  float m_fZoomX = 1.0f;
  float m_fZoomY = 1.0f;
  // The tracker of the selection; the layout grid step (5) is its
  // m_nGridStep: the screen text's vertical coordinate is the widget's top
  // less this step.
  CRTSnap m_snap{this};
  // The next drop-down item the parser reads replaces the list.
  bool m_bComboListStart = false;

 protected:
  bool ReadFile(const QByteArray& bytes, QString* errorText) override;
  std::optional<QByteArray> WriteFile(QString* errorText) override;

 private:
  QByteArrayList m_extraBlocks;
  // The drawn widgets, kept between repaints.
  std::unique_ptr<WidgetLayer> m_widgetLayer;
};

}  // namespace screendesigner

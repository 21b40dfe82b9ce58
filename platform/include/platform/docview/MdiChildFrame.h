#pragma once
// The frame of one view inside the main window's MDI area. Closing it asks
// the document whether it may close (the last frame asks to save). A frame
// without sizing border follows its view: whenever the view's content changes
// size (pages built after a reply included) the frame takes the view's size
// hint and stays inside the MDI area.

#include "platform/docview/Commands.h"

#include <QMdiSubWindow>

namespace platform {

class Document;
class View;

// What a frame may choose before it is shown.
struct FrameStyle {
  bool sizingBorder = true;
  bool maximizeBox = true;
};

class MdiChildFrame : public QMdiSubWindow, public CommandTarget {
  Q_OBJECT
 public:
  explicit MdiChildFrame(QWidget* parent = nullptr);
  // The view goes first, while the frame is still whole.
  ~MdiChildFrame() override;

  View* GetActiveView() const { return m_view; }
  Document* GetActiveDocument() const;
  // Puts the view into the frame and applies the frame's style.
  void SetView(View* view);
  // Deletes the view (and with its last view the document) while the frame
  // and every class derived from it are still whole; the frame stays.
  void DestroyView();

  // The style the frame is created with; the base keeps the defaults.
  virtual void PreCreateWindow(FrameStyle& style);
  // Titles the frame with its document's title.
  virtual void OnUpdateFrameTitle();
  bool isResizable() const { return m_style.sizingBorder; }
  // The smallest size the frame may have: its view's size hint (a frame
  // without sizing border) or minimum size hint, with the frame around it.
  QSize SmallestSize() const;
  // Moves the frame so that it lies wholly inside an area of that size (at
  // the top left corner where it is larger).
  void KeepInside(const QSize& area);

 protected:
  // The close request; false keeps the frame open.
  virtual bool OnClose();
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyStyle();
  // A frame without sizing border takes its view's size hint.
  void fitView();
  // The frame's size for a view of that size.
  QSize around(const QSize& viewSize) const;

  View* m_view = nullptr;
  FrameStyle m_style;
};

}  // namespace platform

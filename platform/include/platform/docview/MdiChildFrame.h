#pragma once
// The frame of one view inside the main window's MDI area. Closing it asks
// the document whether it may close (the last frame asks to save).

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

  View* GetActiveView() const { return m_view; }
  Document* GetActiveDocument() const;
  // Puts the view into the frame and applies the frame's style.
  void SetView(View* view);

  // The style the frame is created with; the base keeps the defaults.
  virtual void PreCreateWindow(FrameStyle& style);
  // Titles the frame with its document's title.
  virtual void OnUpdateFrameTitle();
  bool isResizable() const { return m_style.sizingBorder; }

 protected:
  // The close request; false keeps the frame open.
  virtual bool OnClose();
  void closeEvent(QCloseEvent* event) override;

 private:
  void applyStyle();

  View* m_view = nullptr;
  FrameStyle m_style;
};

}  // namespace platform

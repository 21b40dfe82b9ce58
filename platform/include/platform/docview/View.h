#pragma once
// A view: a widget that shows a document inside a child frame.

#include "platform/docview/Commands.h"

#include <QWidget>

namespace platform {

class Document;
class MdiChildFrame;

class View : public QWidget, public CommandTarget {
  Q_OBJECT
 public:
  explicit View(QWidget* parent = nullptr);
  ~View() override;

  Document* GetDocument() const { return m_document; }
  MdiChildFrame* GetParentFrame() const;

  // Once, after the document is new or read and before the frame shows.
  virtual void OnInitialUpdate();
  // The document changed (hint and sender as given to UpdateAllViews).
  virtual void OnUpdate(View* sender, int hint);

 private:
  friend class Document;
  Document* m_document = nullptr;
};

}  // namespace platform

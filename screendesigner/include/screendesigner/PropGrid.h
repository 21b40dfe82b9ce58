#pragma once
// CMyPropGrid: the design bar's property grid. A tree of groups and
// properties (name, value) over the property list of PropertyModel.h, with
// an editor per kind of property (read-only, a fixed list, a number, a
// text, a colour with "Other...") and a description pane below. Every edit
// is written back into the screen document at once; a value the screen
// file could not hold is refused with a message and the grid shows the
// widget as it is.

#include "screendesigner/PropertyModel.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace screendesigner {

class CMyPropGrid : public QWidget {
  Q_OBJECT
 public:
  explicit CMyPropGrid(QWidget* parent = nullptr);

  // Item data roles of the value column.
  static constexpr int kEditorRole = Qt::UserRole + 1;
  static constexpr int kOptionsRole = Qt::UserRole + 2;
  static constexpr int kColourRole = Qt::UserRole + 3;  // 0x00BBGGRR
  static constexpr int kDescriptionRole = Qt::UserRole + 4;

  // Shows the widget's properties (empty for none); m_nCurrentId follows it.
  void Fill(WidgetRef widget);
  void RemoveAll();
  // The values as the grid holds them now.
  GridProperties Properties() const;
  int GroupCount() const;

  // Sets the value of property index of group (as the user's edit would)
  // and writes it back; for a colour property, value is "#RRGGBB".
  void SetValue(int group, int index, const QString& value);

  QTreeView* Tree() const { return m_tree; }
  QLabel* DescriptionPane() const { return m_description; }

  // The document of the active designer view.
  QPointer<CHMIDesignerDoc> m_pScreenDoc;
  // The 1-based ID of the widget shown, -1 for none.
  int m_nCurrentId = -1;

 signals:
  // A write-back placed the widget (possibly at another slot).
  void widgetWritten(WidgetRef widget);

 protected:
  // A value changed: the write-back.
  void OnPropertyChanged();

 private:
  // The name column as wide as the longest name, the grid wide enough for
  // it and the widest value, in the interface language.
  void fitColumns();
  void showDescription(const QModelIndex& index);
  QStandardItem* valueItem(int group, int index) const;

  QTreeView* m_tree = nullptr;
  QStandardItemModel* m_model = nullptr;
  QLabel* m_description = nullptr;
  int m_nKind = -1;
  bool m_bFilling = false;
};

// A COLORREF (0x00BBGGRR) as a colour and back.
QColor ColourOfRef(std::uint32_t colourRef);
std::uint32_t RefOfColour(const QColor& colour);

}  // namespace screendesigner

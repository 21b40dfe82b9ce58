/*
 * Measures the room each text needs against the room its widget gives it, and reports every
 * shortfall as one line. CutTexts checks the window itself, then walks all its descendants and
 * hands each visible one to the check for its kind, which appends to the shared list of findings.
 * Each check works out the need in its own way: from font metrics, from the style's metrics or
 * from the item delegate's size hint.
 */
#include "support/CutTexts.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QWidget>

#include "platform/UserDialogs.h"

#include <algorithm>

namespace testsupport {
namespace {

// Gives for example QLabel#speed "Speed"; the object name is left out when it is empty.
QString nameOf(const QWidget* widget, const QString& text) {
  QString name = QString::fromLatin1(widget->metaObject()->className());
  if (!widget->objectName().isEmpty()) name += QLatin1Char('#') + widget->objectName();
  return name + QStringLiteral(" \"") + text + QLatin1Char('"');
}

QString shortOf(int need, int have) {
  return QStringLiteral(": needs %1 px, has %2").arg(need).arg(have);
}

// The width the text itself takes, as the widget draws it (a mnemonic's "&"
// takes no room). A widget's size hint may ask for more than its text (a
// status pane's set width, a style's least button width): only what the
// text needs counts.
int textWidth(const QWidget* widget, const QString& text) {
  QString shown = text;
  // A doubled ampersand is shown as one, so it is parked as \x01 while the mnemonic marks are
  // removed: "R&&D &Test" ends up as "R&D Test".
  shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
  shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  int widest = 0;
  for (const QString& line : shown.split(QLatin1Char('\n')))
    widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
  return widest;
}

void checkLabel(const QLabel* label, QStringList& found) {
  if (label->text().isEmpty() || label->textFormat() == Qt::RichText) return;
  // A wrapped label adapts to its width, so its text is cut in height: the lines it breaks into at
  // the present width have to fit.
  if (label->wordWrap()) {
    const int need = label->heightForWidth(label->width());
    if (need > label->height()) found << nameOf(label, label->text()) + shortOf(need, label->height()) + " high";
    return;
  }
  // A negative indent is Qt's mark for an automatic one and counts as 0 here.
  const int indent = std::max(label->indent(), 0);
  const int need = textWidth(label, label->text()) + 2 * label->margin() + indent;
  // contentsRect leaves out the frame but not the label's margin, which is why the margin is part
  // of the need, once for each side.
  const int have = label->contentsRect().width();
  if (need > have) found << nameOf(label, label->text()) + shortOf(need, have);
}

void checkButton(const QAbstractButton* button, QStringList& found) {
  if (button->text().isEmpty()) return;
  // Check boxes and radio buttons keep the size hint, which includes their indicator; the need of
  // push buttons is worked out anew below.
  int need = button->sizeHint().width();
  if (qobject_cast<const QPushButton*>(button)) {
    // A push button's frame and margins around its text and icon.
    const QStyle* style = button->style();
    const int iconWidth = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    // The button margin covers both sides together, so it is halved before the doubling. With a
    // margin of 6 and a frame of 2 this adds 2 * (3 + 2) = 10 pixels.
    need = textWidth(button, button->text()) + iconWidth +
           2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2 +
                style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
  }
  if (need > button->width()) found << nameOf(button, button->text()) + shortOf(need, button->width());
}

void checkGroupBox(const QGroupBox* box, QStringList& found) {
  if (box->title().isEmpty()) return;
  QStyleOptionGroupBox option;
  option.initFrom(box);
  option.text = box->title();
  option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  // The style places the title beside the check box, so without this flag the title's rectangle
  // would be wrong.
  if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
  const QRect label =
      box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
  const int need = box->fontMetrics().horizontalAdvance(box->title());
  // The title is cut when the style narrows its rectangle or when that reaches past the box. A
  // title 80 wide starting at 10 in a box 60 wide has only 60 - 10 = 50.
  if (label.width() < need || label.right() > box->width())
    found << nameOf(box, box->title()) + shortOf(need, std::min(label.width(), box->width() - label.left()));
}

void checkTreeItems(const QTreeView* tree, const QModelIndex& parent, QStringList& found) {
  const QAbstractItemModel* model = tree->model();
  const int viewWidth = tree->viewport()->width();
  // A tree that scrolls sideways lets the user reach the whole column; otherwise only the part
  // inside the viewport counts. A column 100 wide starting at 150 in a viewport of 200 then has
  // 50.
  const bool scrolls = tree->horizontalScrollBar()->maximum() > 0;
  for (int row = 0; row < model->rowCount(parent); ++row) {
    for (int column = 0; column < model->columnCount(parent); ++column) {
      if (tree->isColumnHidden(column)) continue;
      const QModelIndex index = model->index(row, column, parent);
      const QRect rect = tree->visualRect(index);
      // An item without a rectangle is not laid out, so there is nothing to measure.
      if (rect.isEmpty()) continue;
      QStyleOptionViewItem option;
      option.initFrom(tree);
      option.rect = rect;
      option.features |= QStyleOptionViewItem::HasDisplay;
      // The delegate's hint includes its margins and any icon, not just the text.
      const int need = tree->itemDelegateForIndex(index)->sizeHint(option, index).width();
      const int have = scrolls ? rect.width() : std::min(rect.width(), viewWidth - rect.left());
      if (need > have)
        found << nameOf(tree, index.data().toString()) + shortOf(need, have);
    }
    // QTreeView shows the children of column 0 only, so the descent goes through that index, and
    // only into expanded rows.
    const QModelIndex first = model->index(row, 0, parent);
    if (tree->isExpanded(first)) checkTreeItems(tree, first, found);
  }
}

// A list's rows are as wide as their texts; a row reaching past the
// list's visible width is cut, however far the list may scroll.
void checkListItems(const QListView* list, QStringList& found) {
  const QAbstractItemModel* model = list->model();
  const int viewWidth = list->viewport()->width();
  for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
    if (list->isRowHidden(row)) continue;
    const QModelIndex index = model->index(row, list->modelColumn(), list->rootIndex());
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.features |= QStyleOptionViewItem::HasDisplay;
    const QRect rect = list->visualRect(index);
    const int need = list->itemDelegateForIndex(index)->sizeHint(option, index).width();
    // visualRect moves with the scroll bar; adding its value gives the unscrolled position.
    // Scrolled by 30, a row at -30 counts as starting at 0, so the result does not depend on where
    // the list stands.
    const int left = rect.left() + list->horizontalScrollBar()->value();
    const int have = viewWidth - left;
    if (need > have) found << nameOf(list, index.data().toString()) + shortOf(need, have);
  }
}

void checkWindow(const QWidget* window, QStringList& found) {
  // A widget without a layout returns an invalid hint and so has no minimum to be held to.
  const QSize minimum = window->minimumSizeHint();
  if (minimum.isValid() && (window->width() < minimum.width() || window->height() < minimum.height()))
    found << nameOf(window, window->windowTitle()) +
                 QStringLiteral(": %1x%2, smaller than its minimum %3x%4")
                     .arg(window->width()).arg(window->height()).arg(minimum.width()).arg(minimum.height());
  // A dialog's title bar cuts a title wider than the room beside its buttons.
  if (window->isWindow() && !window->windowTitle().isEmpty() && window->width() < platform::WidthForTitle(window))
    found << nameOf(window, window->windowTitle()) +
                 shortOf(platform::WidthForTitle(window), window->width()) + QStringLiteral(" for its title");
  const QWidget* parent = window->parentWidget();
  // Applies to embedded widgets only, whose geometry is in the parent's coordinates; a top-level
  // window's is in screen coordinates.
  if (parent && !window->isWindow() && !parent->rect().contains(window->geometry()))
    found << nameOf(window, window->windowTitle()) + QStringLiteral(": lies outside its parent's area");
}

}  // namespace

QStringList CutTexts(const QWidget* window) {
  QStringList found;
  checkWindow(window, found);
  const auto children = window->findChildren<QWidget*>();
  for (const QWidget* widget : children) {
    // isVisibleTo leaves out widgets hidden themselves or by an ancestor below the window, such as
    // those on a tab page not in front.
    if (!widget->isVisibleTo(window) || widget->width() <= 0) continue;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) checkLabel(label, found);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) checkButton(button, found);
    else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) checkGroupBox(box, found);
    else if (const auto* tree = qobject_cast<const QTreeView*>(widget); tree && tree->model())
      checkTreeItems(tree, QModelIndex(), found);
    else if (const auto* list = qobject_cast<const QListView*>(widget);
             list && list->model() && list->viewMode() == QListView::ListMode && list->flow() == QListView::TopToBottom)
      checkListItems(list, found);
  }
  return found;
}

}  // namespace testsupport

/*
 * Shows the properties of one widget in a two-column tree and writes edits back to the document.
 * Fill turns the property groups of a record into model rows, with editor kind, options and colour
 * stored in item roles that the delegate reads to build the right editor. An edit raises
 * itemChanged, which leads to OnPropertyChanged; that collects the whole grid again, hands it to
 * ApplyProperties and schedules a refill. m_bFilling separates the grid's own model changes from
 * edits, and m_nKind with m_nCurrentId names the widget being shown.
 */
#include "screendesigner/PropGrid.h"

#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "screendesigner/DesignerIds.h"
#include "screendesigner/SnapRules.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace screendesigner {
namespace {

constexpr int kGroupTextColour = 0x505050;

// The colours the colour list offers before "Other...".
constexpr std::uint32_t kStandardColours[] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x0000FF,
                                              0x008000, 0x00FF00, 0x808000, 0x00FFFF, 0x800000, 0xFF0000,
                                              0x800080, 0xFF00FF, 0x008080, 0xFFFF00};

// Takes a colour with red in the low byte and gives the usual #RRGGBB text, so 0x0000FF reads
// "#FF0000".
QString colourText(std::uint32_t ref) { return ColourOfRef(ref).name(QColor::HexRgb).toUpper(); }

QIcon swatch(std::uint32_t ref) {
  QPixmap pixmap(14, 14);
  pixmap.fill(ColourOfRef(ref));
  return QIcon(pixmap);
}

// Meaningful for cells of the value column only, since Fill sets kEditorRole nowhere else.
PropertyEditor editorOf(const QModelIndex& index) {
  return static_cast<PropertyEditor>(index.data(CMyPropGrid::kEditorRole).toInt());
}

// Picks the editor widget for a value cell from its roles and moves data between the two. It
// touches the model only when the value really differs, because each model change starts a
// write-back to the document.
class PropertyDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    switch (editorOf(index)) {
      case PropertyEditor::Options: {
        auto* box = new QComboBox(parent);
        box->addItems(index.data(CMyPropGrid::kOptionsRole).toStringList());
        return box;
      }
      case PropertyEditor::Signed:
      case PropertyEditor::Unsigned: {
        auto* edit = new QLineEdit(parent);
        // The pattern limits length, not range: 9999999999 can be typed, and is refused later when
        // the write-back fails to convert it to 32 bits. It also lets the field be empty, which
        // the write-back refuses too.
        const QString pattern = editorOf(index) == PropertyEditor::Signed ? QStringLiteral("-?\\d{0,10}")
                                                                           : QStringLiteral("\\d{0,10}");
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
        return edit;
      }
      case PropertyEditor::Text: return new QLineEdit(parent);
      case PropertyEditor::Colour: return colourEditor(parent);
      // Returning no widget keeps the cell from opening an editor.
      case PropertyEditor::ReadOnly: break;
    }
    return nullptr;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      if (editorOf(index) == PropertyEditor::Colour) {
        selectColour(box, index.data(CMyPropGrid::kColourRole).toUInt());
      } else {
        // A value that is none of the options (a record read from a file)
        // shows no choice, and closing the list without a choice keeps it.
        box->setCurrentIndex(box->findText(index.data().toString()));
      }
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      edit->setText(index.data().toString());
    }
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      if (editorOf(index) == PropertyEditor::Colour) {
        // The "Other..." entry carries no data, so a list left standing on it yields an invalid
        // variant and the old colour stays.
        const QVariant ref = box->currentData();
        if (ref.isValid() && ref.toUInt() != index.data(CMyPropGrid::kColourRole).toUInt()) {
          model->setData(index, ref, CMyPropGrid::kColourRole);
        }
      } else if (box->currentIndex() >= 0 && box->currentText() != index.data().toString()) {
        model->setData(index, box->currentText());
      }
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      if (edit->text() != index.data().toString()) model->setData(index, edit->text());
    }
  }

 private:
  // Selects the entry of a colour, adding one first if the list lacks it. The new entry goes in
  // before the last, because the activated handler in colourEditor recognises "Other..." by its
  // being the last entry.
  static void selectColour(QComboBox* box, std::uint32_t ref) {
    int at = box->findData(ref);
    if (at < 0) {
      box->insertItem(box->count() - 1, swatch(ref), colourText(ref), ref);
      at = box->findData(ref);
    }
    box->setCurrentIndex(at);
  }

  static QWidget* colourEditor(QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (std::uint32_t rgb : kStandardColours) {
      // The table is written as 0xRRGGBB while the entries hold red in the low byte, so 0x0000FF
      // (blue) is stored as 0xFF0000.
      const std::uint32_t ref = RefOfColour(QColor::fromRgb(rgb));
      box->addItem(swatch(ref), colourText(ref), ref);
    }
    box->addItem(platform::LoadResString(IDS_PROP_COLOUR_OTHER));
    // activated fires on a user's choice only, so the index changes made by selectColour do not
    // open the dialog again.
    QObject::connect(box, &QComboBox::activated, box, [box](int at) {
      if (at != box->count() - 1) return;
      const QColor chosen = QColorDialog::getColor(Qt::white, box);
      if (chosen.isValid()) selectColour(box, RefOfColour(chosen));
      else box->setCurrentIndex(0);
    });
    return box;
  }
};

// The properties of a widget of every kind as a click places it, in the
// interface language: what the grid's columns are made wide enough for.
std::vector<GridProperty> sampleProperties() {
  CHMIDesignerDoc doc;
  std::vector<GridProperty> all;
  for (int kind = kFirstKind; kind <= kLastKind; ++kind) {
    WithRecord(doc, kind, 0, [&](auto& record) {
      record.m_pDoc = &doc;
      record.m_nId = 0;
      record.m_rect = {0, kGridStep, kDefaultWidgetWidth, kGridStep + kDefaultWidgetHeight};
    });
    for (const GridGroup& group : PropertiesOf(doc, {kind, 0}))
      all.insert(all.end(), group.properties.begin(), group.properties.end());
  }
  return all;
}

}  // namespace

// Red is the low byte, green the next and blue the third; RefOfColour packs them the same way, so
// the two are inverse for opaque colours.
QColor ColourOfRef(std::uint32_t ref) {
  return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF), static_cast<int>((ref >> 16) & 0xFF));
}

std::uint32_t RefOfColour(const QColor& colour) {
  return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
         (static_cast<std::uint32_t>(colour.blue()) << 16);
}

CMyPropGrid::CMyPropGrid(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(IDC_HMI_PROPGRID));
  setAccessibleName(QStringLiteral("Properties"));
  m_model = new QStandardItemModel(0, 2, this);
  m_tree = new QTreeView(this);
  m_tree->setModel(m_model);
  m_tree->setItemDelegate(new PropertyDelegate(m_tree));
  m_tree->header()->hide();
  m_tree->header()->setStretchLastSection(true);
  m_tree->header()->setSectionResizeMode(0, QHeaderView::Fixed);
  m_tree->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  m_tree->setEditTriggers(QAbstractItemView::AllEditTriggers);
  m_tree->setAccessibleName(QStringLiteral("Property grid"));
  m_description = new QLabel(this);
  m_description->setWordWrap(true);
  m_description->setFrameShape(QFrame::StyledPanel);
  m_description->setMinimumHeight(48);
  m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  m_description->setAccessibleName(QStringLiteral("Description"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(m_tree, 1);
  layout->addWidget(m_description);
  // Each edit of a value arrives here, from an editor or from SetValue. For a colour only the role
  // has changed, so text and icon are brought in line first; m_bFilling is set meanwhile, or those
  // two changes would each start a write-back of their own.
  connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    if (m_bFilling || item->column() != 1) return;
    if (editorOf(item->index()) == PropertyEditor::Colour) {
      m_bFilling = true;
      const std::uint32_t ref = item->data(kColourRole).toUInt();
      item->setText(colourText(ref));
      item->setIcon(swatch(ref));
      m_bFilling = false;
    }
    OnPropertyChanged();
  });
  // This has to follow setModel, which gives the view a new selection model.
  connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) { showDescription(index); });
  fitColumns();
  connect(&platform::StringTable::instance(), &platform::StringTable::languageChanged, this,
          [this] { fitColumns(); });
}

// Sizes the name column to its widest text and sets a minimum width for the grid so that no sample
// value is cut off. It runs again on a language change, since the texts then have other widths.
void CMyPropGrid::fitColumns() {
  // Measured as the tree draws its cells, on a scratch model: the names of
  // every kind, and the values with every option a list offers.
  QStandardItemModel scratch;
  QStyleOptionViewItem option;
  option.initFrom(m_tree);
  const auto widthOf = [&](const QString& text, const QIcon& icon = {}) {
    auto* item = new QStandardItem(icon, text);
    // An item has a valid index only once it is in a model; the scratch model also owns the items
    // and deletes them.
    scratch.appendRow(item);
    return m_tree->itemDelegate()->sizeHint(option, item->index()).width();
  };
  int names = 0;
  int values = 0;
  for (const GridProperty& p : sampleProperties()) {
    names = std::max(names, widthOf(p.name));
    if (p.editor == PropertyEditor::Colour) values = std::max(values, widthOf(colourText(p.colour), swatch(p.colour)));
    else values = std::max(values, widthOf(p.value));
    for (const QString& choice : p.options) values = std::max(values, widthOf(choice));
  }
  // The names are children of the groups: one step in, and one more for
  // the groups' own expand marks.
  const int depth = m_tree->rootIsDecorated() ? 2 : 1;
  // With an indentation of 20 pixels, decorated roots and a widest name of 100, the column becomes
  // 2 * 20 + 100 = 140 pixels.
  const int nameColumn = depth * m_tree->indentation() + names;
  m_tree->header()->resizeSection(0, nameColumn);
  // The grid is never narrower than both columns, with room for the
  // scroll bar a long list of properties brings.
  const int frame = 2 * m_tree->frameWidth();
  m_tree->setMinimumWidth(frame + nameColumn + values + m_tree->verticalScrollBar()->sizeHint().width());
}

void CMyPropGrid::RemoveAll() {
  m_bFilling = true;
  m_model->removeRows(0, m_model->rowCount());
  m_bFilling = false;
  m_description->clear();
  m_nKind = -1;
}

// Rebuilds the rows for the given widget. Without a document, or when the record yields no
// properties, the grid stays empty. m_nCurrentId holds the ID as the user sees it, which is the
// slot plus one.
void CMyPropGrid::Fill(WidgetRef widget) {
  RemoveAll();
  if (!m_pScreenDoc) return;
  const GridProperties grid = PropertiesOf(*m_pScreenDoc, widget);
  if (grid.empty()) {
    m_nCurrentId = -1;
    return;
  }
  // Changes raised while the rows are built must not be taken for edits, so the flag stays set
  // until the last group is in.
  m_bFilling = true;
  m_nKind = widget.kind;
  m_nCurrentId = widget.slot + 1;
  for (const GridGroup& group : grid) {
    auto* groupItem = new QStandardItem(group.name);
    groupItem->setEditable(false);
    groupItem->setForeground(QColor::fromRgb(kGroupTextColour));
    QFont bold = groupItem->font();
    bold.setBold(true);
    groupItem->setFont(bold);
    auto* groupFiller = new QStandardItem;
    groupFiller->setEditable(false);
    for (const GridProperty& p : group.properties) {
      auto* name = new QStandardItem(p.name);
      name->setEditable(false);
      name->setData(p.description, kDescriptionRole);
      auto* value = new QStandardItem(p.editor == PropertyEditor::Colour ? colourText(p.colour) : p.value);
      value->setEditable(p.editor != PropertyEditor::ReadOnly);
      value->setData(static_cast<int>(p.editor), kEditorRole);
      value->setData(p.options, kOptionsRole);
      value->setData(p.description, kDescriptionRole);
      if (p.editor == PropertyEditor::Colour) {
        value->setData(p.colour, kColourRole);
        value->setIcon(swatch(p.colour));
      }
      groupItem->appendRow({name, value});
    }
    m_model->appendRow({groupItem, groupFiller});
    // Spanning refers to a row by number, so the group must be in the model first.
    m_tree->setFirstColumnSpanned(m_model->rowCount() - 1, QModelIndex(), true);
  }
  m_tree->expandAll();
  m_bFilling = false;
}

int CMyPropGrid::GroupCount() const { return m_model->rowCount(); }

// Gives null when the group or the row does not exist, which SetValue relies on.
QStandardItem* CMyPropGrid::valueItem(int group, int index) const {
  QStandardItem* groupItem = m_model->item(group, 0);
  return groupItem ? groupItem->child(index, 1) : nullptr;
}

// Reads the cells back into the structure Fill received. Groups and rows keep their order, and
// must, because ApplyProperties finds each value by its position and not by its name.
GridProperties CMyPropGrid::Properties() const {
  GridProperties grid;
  for (int g = 0; g < m_model->rowCount(); ++g) {
    QStandardItem* groupItem = m_model->item(g, 0);
    GridGroup group{groupItem->text(), {}};
    for (int k = 0; k < groupItem->rowCount(); ++k) {
      const QStandardItem* name = groupItem->child(k, 0);
      const QStandardItem* value = groupItem->child(k, 1);
      GridProperty p;
      p.name = name->text();
      p.description = name->data(kDescriptionRole).toString();
      p.editor = static_cast<PropertyEditor>(value->data(kEditorRole).toInt());
      p.value = value->text();
      p.options = value->data(kOptionsRole).toStringList();
      p.colour = value->data(kColourRole).toUInt();
      group.properties.push_back(p);
    }
    grid.push_back(group);
  }
  return grid;
}

// Enters a value as an editor would: the item change runs through the itemChanged handler and on
// to the document. For a colour the text must be one that QColor can parse, such as "#FF0000".
void CMyPropGrid::SetValue(int group, int index, const QString& value) {
  QStandardItem* item = valueItem(group, index);
  if (!item) return;
  if (editorOf(item->index()) == PropertyEditor::Colour) {
    item->setData(RefOfColour(QColor::fromString(value)), kColourRole);
  } else {
    item->setText(value);
  }
}

// Writes the complete grid, not just the edited cell, to the record. On success the ID is updated
// before widgetWritten is emitted, so listeners find the grid already on the new slot; a refusal
// leaves the document unmodified and shows the reason.
void CMyPropGrid::OnPropertyChanged() {
  if (!m_pScreenDoc) return;
  const WriteBackResult result = ApplyProperties(*m_pScreenDoc, Properties(), m_nCurrentId);
  // Preset to the unchanged widget, so that after a refusal the refill brings back its stored
  // values.
  WidgetRef shown{m_nKind, m_nCurrentId - 1};
  if (!result.ok) {
    platform::AfxMessageBox(result.refusal, platform::MB_OK | platform::MB_ICONWARNING);
  } else {
    m_nCurrentId = result.newId;
    shown = result.widget;
    m_pScreenDoc->SetModifiedFlag(true);
    emit widgetWritten(shown);
    m_pScreenDoc->UpdateAllViews(nullptr);
  }
  // The grid is rebuilt after the editor has let go of its item: it then
  // shows what the record holds (a lowered position, the IDs now free, or
  // the old value of a refused one).
  QTimer::singleShot(0, this, [this, shown] {
    // Another widget may have been filled in before the timer runs; a changed m_nCurrentId then
    // cancels this refill. The timer is bound to the grid and does not fire once it is destroyed.
    if (m_nCurrentId == shown.slot + 1) Fill(shown);
  });
}

void CMyPropGrid::showDescription(const QModelIndex& index) {
  // The name cell is asked whichever column is current. Group rows carry no description and clear
  // the label.
  const QModelIndex name = index.siblingAtColumn(0);
  const QString description = name.data(kDescriptionRole).toString();
  if (description.isEmpty()) {
    m_description->clear();
    return;
  }
  // The label receives markup, so name and description are escaped to appear literally.
  m_description->setText(QStringLiteral("<b>%1</b><br>%2").arg(name.data().toString().toHtmlEscaped(),
                                                                description.toHtmlEscaped()));
}

}  // namespace screendesigner

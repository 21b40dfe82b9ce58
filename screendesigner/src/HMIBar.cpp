/*
 * Builds the design bar: Generate and Preview buttons above a splitter that holds the widget
 * palette and the property grid. Of() creates the bar inside a frame on first request and finds it
 * there afterwards. Clicks travel as command ids through the frame's OnCmdMsg, so the bar itself
 * knows nothing of the active view. The palette row doubles as the widget kind number, with row 0
 * for the pointer.
 */
#include "screendesigner/HMIBar.h"

#include "platform/StringTable.h"
#include "screendesigner/DesignerIds.h"
#include "screendesigner/ScreenSurface.h"
#include "screendesigner/WidgetArrays.h"
#include "shell/MainFrame.h"
#include "shell/SizingControlBar.h"
#include "shell/TavriloCommApp.h"

#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace screendesigner {
namespace {

constexpr int kPaletteEntries = 9;

// The palette's 16 x 16 pictures: an arrow for the pointer, and each kind
// drawn as the screen draws it, shrunk.
QIcon paletteIcon(int entry) {
  QImage image;
  if (entry == 0) {
    image = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({{3, 1}, {3, 14}, {6.5, 10.5}, {9, 15}, {11, 14}, {8.5, 9.5}, {13, 9.5}}));
  } else {
    // A temporary document supplies one default record in slot 0. The record needs m_nId 0, since
    // a record left at -1 counts as free and draws nothing. At zoom 0.25 the 64 pixel width
    // becomes 16, the full icon width, and the top of 16 becomes 4.
    CHMIDesignerDoc doc;
    doc.m_fZoomX = doc.m_fZoomY = 0.25f;
    WithRecord(doc, entry, 0, [&](auto& record) {
      record.m_pDoc = &doc;
      record.m_nId = 0;
      record.m_rect = {0, 16, 64, 48};
    });
    image = RenderScreen(doc, QRect(0, 0, 16, 16));
  }
  return QIcon(QPixmap::fromImage(image));
}

double scaleY() {
  const CTavriloCommApp* app = CTavriloCommApp::instance();
  return app ? app->m_dScaleY : 1.0;
}

}  // namespace

CHMIBar::CHMIBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(0xE822));
  // The fraction is cut off: a scale of 1.25 gives 62 pixels, not 62.5.
  const int buttonHeight = static_cast<int>(50 * scaleY());
  m_btnGenerate = new QPushButton(this);
  m_btnGenerate->setObjectName(QString::number(IDC_HMI_GENERATE));
  m_btnGenerate->setFixedHeight(buttonHeight);
  m_btnPreview = new QPushButton(this);
  m_btnPreview->setObjectName(QString::number(IDC_HMI_PREVIEW));
  m_btnPreview->setCheckable(true);
  m_btnPreview->setFixedHeight(buttonHeight);
  m_btnGenerate->setEnabled(false);
  m_btnPreview->setEnabled(false);

  m_wndPalette = new QListWidget(this);
  m_wndPalette->setObjectName(QString::number(IDC_HMI_PALETTE));
  m_wndPalette->setAccessibleName(QStringLiteral("Widget"));
  for (int entry = 0; entry < kPaletteEntries; ++entry) m_wndPalette->addItem(new QListWidgetItem(paletteIcon(entry), QString()));
  m_wndPalette->setIconSize(QSize(16, 16));
  m_wndPalette->setCurrentRow(0);
  m_wndPropGrid = new CMyPropGrid(this);

  // The palette takes about 40 % of the room below the buttons, the grid
  // the rest; the user moves the split.
  m_splitter = new QSplitter(Qt::Vertical, this);
  m_splitter->addWidget(m_wndPalette);
  m_splitter->addWidget(m_wndPropGrid);
  m_splitter->setStretchFactor(0, 4);
  m_splitter->setStretchFactor(1, 6);
  m_splitter->setChildrenCollapsible(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_btnGenerate);
  layout->addWidget(m_btnPreview);
  layout->addWidget(m_splitter, 1);
  // Must come after the palette is filled, because it dereferences the item of each row; the items
  // were added without text.
  retranslate();
  connect(&platform::StringTable::instance(), &platform::StringTable::languageChanged, this,
          [this] { retranslate(); });
}

// Returns null without a frame or its control bar. An existing CHMIBar is returned as it is, so
// the buttons are connected only once per bar.
CHMIBar* CHMIBar::Of(CMainFrame* frame) {
  if (!frame || !frame->m_wndHmiBar) return nullptr;
  if (auto* bar = qobject_cast<CHMIBar*>(frame->m_wndHmiBar->widget())) return bar;
  auto* bar = new CHMIBar(frame->m_wndHmiBar);
  frame->m_wndHmiBar->setWidget(bar);
  // The buttons reach the active designer view through the command route.
  QPointer<CMainFrame> owner(frame);
  connect(bar->m_btnGenerate, &QPushButton::clicked, bar, [owner] {
    if (owner) owner->OnCmdMsg(IDC_HMI_GENERATE);
  });
  // toggled fires on press and release of the checkable button, and also when code changes its
  // check state; the command id is the same both ways.
  connect(bar->m_btnPreview, &QPushButton::toggled, bar, [owner] {
    if (owner) owner->OnCmdMsg(IDC_HMI_PREVIEW);
  });
  return bar;
}

// Gives -1 when no row is current.
int CHMIBar::SelectionMark() const { return m_wndPalette->currentRow(); }

void CHMIBar::SetSelectionMark(int entry) { m_wndPalette->setCurrentRow(entry); }

void CHMIBar::retranslate() {
  m_btnGenerate->setText(platform::LoadResString(IDS_HMI_GENERATE));
  m_btnPreview->setText(platform::LoadResString(IDS_HMI_PREVIEW));
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    m_wndPalette->item(entry)->setText(platform::LoadResString(IDS_PALETTE_FIRST + static_cast<unsigned>(entry)));
  }
}

}  // namespace screendesigner

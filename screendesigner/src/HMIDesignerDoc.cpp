/*
 * Holds a designed screen as arrays of widget records and turns it into file bytes and back. On
 * opening, the size is checked first, then ReadFile splits the bytes, parses the screen text into
 * the arrays and keeps the blocks that follow it; WriteFile generates the text anew and hands
 * those blocks back. The view edits the same arrays and shares the zoom, the selection flag and
 * the tracker with the drawing done here.
 */
#include "screendesigner/HMIDesignerDoc.h"

#include "platform/Codec.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/MdiFrame.h"
#include "platform/docview/View.h"
#include "screendesigner/DesignerIds.h"
#include "screendesigner/ScreenFile.h"
#include "screendesigner/ScreenText.h"
#include "screendesigner/WidgetArrays.h"
#include "screendesigner/WidgetDrawing.h"
#include "shell/ShellIds.h"
#include "shell/ShellMenus.h"
#include "shell/TavriloCommApp.h"
#include "WidgetLayer.h"

#include <QFileInfo>

namespace screendesigner {
namespace {

constexpr unsigned IDS_WIDGET_KIND_FIRST = 12080;  // "Button" ... "Image View", by kind
constexpr unsigned IDS_TEXT_NOT_STORABLE = 12190;
constexpr unsigned IDS_SCREEN_FILE_TOO_LARGE = 12191;
constexpr unsigned kMenuEdit = 210101;

// Whether a text survives the file's code page.
bool storable(const QString& text) {
  for (const QChar ch : text) {
    // A question mark typed by the user is let through first, because the conversion's '?' is what
    // marks a character the code page lacks.
    if (ch != u'?' && platform::charToCp1252(ch) == '?') return false;
  }
  return true;
}

QString widgetName(int kind, size_t slot) {
  // Kinds count from 1 and slots from 0, so kind 1 in slot 0 loads string 12080 and reads "Button
  // 1".
  return platform::LoadResString(IDS_WIDGET_KIND_FIRST + static_cast<unsigned>(kind - 1)) + u' ' +
         QString::number(slot + 1);
}

template <class Records, class TextsOf>
void collectUnstorable(QStringList& names, const Records& records, int kind, TextsOf textsOf) {
  for (size_t slot = 0; slot < records.size(); ++slot) {
    // Deleting a widget only sets its id to -1 and leaves its text in the slot, so free slots must
    // be skipped or deleted widgets would be reported.
    if (records[slot].m_nId == -1) continue;
    for (const QString& text : textsOf(records[slot])) {
      if (!storable(text)) {
        names << widgetName(kind, slot);
        // One bad text is enough; going on would name a toggle button twice when both its texts
        // fail.
        break;
      }
    }
  }
}

// The placed widgets with a text that Windows-1252 cannot hold.
QStringList unstorableWidgets(const CHMIDesignerDoc& doc) {
  QStringList names;
  const auto text = [](const auto& widget) { return QStringList{widget.m_strText}; };
  collectUnstorable(names, doc.m_aButtons, kKindButton, text);
  collectUnstorable(names, doc.m_aTgButtons, kKindTgButton, [](const CWdgTgButton& widget) {
    return QStringList{widget.m_astrText[0], widget.m_astrText[1]};
  });
  collectUnstorable(names, doc.m_aLabels, kKindLabel, text);
  collectUnstorable(names, doc.m_aEdits, kKindEdit, text);
  collectUnstorable(names, doc.m_aCombos, kKindCombo, text);
  return names;
}

}  // namespace

CHMIDesignerDoc::CHMIDesignerDoc() : m_widgetLayer(std::make_unique<WidgetLayer>()) {}
// Defaulted here, where WidgetLayer is a complete type, as the unique_ptr needs to delete it.
CHMIDesignerDoc::~CHMIDesignerDoc() = default;

QString CHMIDesignerDoc::GenerateScreenText(bool withComments) const {
  return screendesigner::GenerateScreenText(*this, withComments);
}

bool CHMIDesignerDoc::ParseScreenText(QString text) {
  screendesigner::ParseScreenText(*this, text);
  // True whatever the text held; ReadFile looks for placed widgets instead of relying on this
  // result.
  return true;
}

void CHMIDesignerDoc::DrawWidgets(QPainter& painter, const QRect& client) const {
  m_widgetLayer->Draw(*this, painter, client);
}

void CHMIDesignerDoc::DrawSelectionFrame(QPainter& painter) const {
  // The tracker's rectangle is already in surface pixels with the zoom applied, so it is drawn
  // without scaling.
  if (m_bSelected) m_snap.DrawFrame(painter);
}

std::uint32_t CHMIDesignerDoc::SwapRedBlue(std::uint32_t colour) {
  // 0x112233 becomes 0x332211: the outer bytes trade places and green stays. Bits above the low 24
  // are dropped.
  return ((colour >> 16) & 0xFF) | ((colour & 0xFF) << 16) | (colour & 0xFF00);
}

CHMIDesignerDoc* CHMIDesignerDoc::GetActiveDoc() {
  CTavriloCommApp* app = CTavriloCommApp::instance();
  platform::MdiFrame* frame = app ? app->GetMainWnd() : nullptr;
  platform::MdiChildFrame* child = frame ? frame->MDIGetActive() : nullptr;
  platform::View* view = child ? child->GetActiveView() : nullptr;
  // Null also when the active child shows another type of document, so callers must check.
  return view ? qobject_cast<CHMIDesignerDoc*>(view->GetDocument()) : nullptr;
}

namespace {

// The shell's View entries, then the screen size and the zoom.
std::vector<platform::MenuEntry> viewMenu() {
  using shell::MenuItem;
  std::vector<platform::MenuEntry> items = shell::ViewMenuItems();
  items.push_back(platform::menuSeparator());
  items.push_back(platform::menuPopup(
      IDS_MENU_SIZE, {MenuItem(ID_HMI_SIZE_800), MenuItem(ID_HMI_SIZE_1024), MenuItem(ID_HMI_SIZE_USER)}));
  std::vector<platform::MenuEntry> zooms;
  // The ids must stay consecutive and in the order of kZoomFactors, since the view uses the id's
  // distance from the first as the index.
  for (int id = ID_HMI_ZOOM_FIRST; id <= ID_HMI_ZOOM_LAST; ++id) zooms.push_back(MenuItem(id));
  items.push_back(platform::menuPopup(IDS_MENU_ZOOM, zooms));
  items.push_back(platform::menuSeparator());
  items.push_back(MenuItem(ID_HMI_DESIGN_BAR));
  return items;
}

}  // namespace

// File, Edit, View, Transmission, Controller, Help: the positions the menu
// pictures of layout 8 expect.
platform::MenuDefinition CHMIDesignerDoc::GetDefaultMenu() {
  using platform::menuPopup;
  using platform::menuSeparator;
  using shell::MenuItem;
  return {menuPopup(shell::kMenuFile,
                    {shell::FileNewMenu(), MenuItem(platform::cmd::FileOpen), MenuItem(platform::cmd::FileClose),
                     MenuItem(platform::cmd::FileSave), MenuItem(platform::cmd::FileSaveAs), menuSeparator(),
                     platform::menuRecentFiles(shell::kMenuRecentFile), menuSeparator(),
                     MenuItem(platform::cmd::AppExit)}),
          menuPopup(kMenuEdit, {MenuItem(ID_HMI_COPY), MenuItem(ID_HMI_PASTE), MenuItem(ID_HMI_DELETE)}),
          menuPopup(shell::kMenuView, viewMenu()),
          shell::TransmissionMenu(),
          shell::ControllerMenu(false),
          shell::HelpMenu()};
}

bool CHMIDesignerDoc::OnOpenDocument(const QString& path) {
  const QFileInfo info(path);
  // Checked before the base class opens the file; a missing file passes on to it.
  if (info.exists() && info.size() > kMaxScreenFileBytes) {
    platform::AfxMessageBox(platform::LoadResString(IDS_SCREEN_FILE_TOO_LARGE).arg(info.absoluteFilePath()),
                            platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  return platform::Document::OnOpenDocument(path);
}

bool CHMIDesignerDoc::ReadFile(const QByteArray& bytes, QString* errorText) {
  const ScreenFileContent content = ReadScreenFile(bytes);
  if (content.hasScreen) ParseScreenText(content.screen);
  // A file that holds text but yields no widget is not taken for an empty
  // screen: saving that would overwrite what the file holds.
  const bool yieldsNothing =
      content.hasScreen ? content.screenHasEntries && !HasPlacedWidget(*this) : content.holdsText;
  // A screen block without entries still opens as an empty screen; one with entries but no placed
  // widget is refused. Without a screen block, any text is enough to refuse.
  if (yieldsNothing) {
    if (errorText) *errorText = platform::LoadResString(IDS_SCREEN_FILE_NO_SCREEN);
    return false;
  }
  // Stored only once the file is accepted, so a refused one leaves the earlier blocks as they
  // were.
  m_extraBlocks = content.laterBlocks;
  // The application has a single list, so the document read last replaces the texts of the one
  // before.
  if (CTavriloCommApp* app = CTavriloCommApp::instance()) app->m_astrScreenBlocks = content.laterBlockTexts;
  return true;
}

std::optional<QByteArray> CHMIDesignerDoc::WriteFile(QString* errorText) {
  (void)errorText;
  // Only a warning: the save goes on after the message.
  if (const QStringList names = unstorableWidgets(*this); !names.isEmpty()) {
    platform::AfxMessageBox(platform::LoadResString(IDS_TEXT_NOT_STORABLE).arg(names.join(QStringLiteral(", "))),
                            platform::MB_OK | platform::MB_ICONWARNING);
  }
  // Files carry the text with comments, as Generate does; the preview asks for it without.
  return WriteScreenFile(GenerateScreenText(true), m_extraBlocks);
}

}  // namespace screendesigner

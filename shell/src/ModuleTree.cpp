/*
 * Fills a tree with the modules a controller reports and opens panels from it. RefreshModuleTree
 * posts a job for the first slot, onModuleTreeReply passes each reply to ListingReply, and the
 * slot number returned there goes into the next job until a NAK, a link error or the last slot
 * ends the listing. Marks found in an answer decide its categories, and the category decides the
 * panel document. A double-click emits a signal that the frame passes to the application, which
 * opens the panel. The tree keeps the listing's state between replies.
 */
#include "shell/ModuleTree.h"

#include "DeferredIcon.h"
#include "platform/StringTable.h"
#include "shell/MainFrame.h"
#include "shell/SizingControlBar.h"
#include "shell/TavriloCommApp.h"

#include "link/JobProtocol.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/MdiChildFrame.h"

#include <QPainter>

#include <algorithm>

namespace shell {
namespace {

// Texts of the tree (resources/strings/controller_cmds.tsv): the root, then
// the categories in their order.
constexpr unsigned IDS_TREE_ROOT = 19041;
// Indexed by category, as are the two image tables below, so all three must keep the same order.
constexpr std::array<unsigned, kModuleCategories> kCategoryTexts = {19042, 19043, 19044, 19045, 19046};

// Images: 0 root, 1 digital, 2 analog, 3 axes, 4 axis module, 5 measure,
// 6 temperature.
constexpr std::array<int, kModuleCategories> kCategoryImages = {1, 2, 3, 5, 6};
// Differs from the category images only for axes: the category shows image 3, its modules image 4.
constexpr std::array<int, kModuleCategories> kModuleImages = {1, 2, 4, 5, 6};

QPixmap drawTreeImage(int image) {
  struct Look {
    QColor colour;
    const char* glyph;
  };
  static const std::array<Look, 7> looks = {{{QColor(0x30, 0x50, 0x90), "S"},
                                             {QColor(0x20, 0x80, 0x30), "D"},
                                             {QColor(0xA0, 0x60, 0x10), "A"},
                                             {QColor(0x60, 0x30, 0x90), "X"},
                                             {QColor(0x90, 0x40, 0xB0), "x"},
                                             {QColor(0x10, 0x80, 0x90), "M"},
                                             {QColor(0xB0, 0x20, 0x20), "T"}}};
  const Look& look = looks.at(static_cast<std::size_t>(image));
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(look.colour);
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  painter.drawText(picture.rect(), Qt::AlignCenter, QLatin1String(look.glyph));
  // Ended by hand so that nothing still paints on the pixmap when it is returned.
  painter.end();
  return picture;
}

// Drawn when first shown: the tree stays hidden for every family but WXP.
QIcon treeImage(int image) {
  return DeferredIcon({{QSize(16, 16), QIcon::Off, [image] { return drawTreeImage(image); }}});
}

}  // namespace

// One answer can belong to several categories: with both KEGM and JOZ in it, the result is digital
// and analog. The order follows the rules, not the text, and an answer without a known mark gives
// an empty list.
std::vector<ModuleCategory> ModuleCategoriesOf(const QString& answer) {
  struct Rule {
    ModuleCategory category;
    std::vector<const char*> marks;
  };
  static const std::array<Rule, kModuleCategories> rules = {{
      {kDigitalIo, {"KEGM"}},
      {kAnalogIo, {"NUVM", "QEH", "JOZ"}},
      {kAxes, {"VUH", "R4QM", "R4WM", "R5QM"}},
      {kMeasure, {"HAGM"}},
      {kTemperature, {"L9XM"}},
  }};
  std::vector<ModuleCategory> categories;
  for (const Rule& rule : rules) {
    for (const char* mark : rule.marks) {
      if (!answer.contains(QLatin1String(mark), Qt::CaseSensitive)) continue;
      categories.push_back(rule.category);
      // One mark is enough; going on could list the category twice.
      break;
    }
  }
  return categories;
}

bool IsAxisModule(const QString& answer) {
  const std::vector<ModuleCategory> categories = ModuleCategoriesOf(answer);
  return std::find(categories.begin(), categories.end(), kAxes) != categories.end();
}

// VUH is tested first and gives 4, R4QM or R5QM gives 1. R4WM counts as an axis module, yet on its
// own gives 0 like a module without axes.
int ModuleStatusAxes(const QString& answer) {
  if (!IsAxisModule(answer)) return 0;
  if (answer.contains(QLatin1String("VUH"))) return 4;
  if (answer.contains(QLatin1String("R4QM")) || answer.contains(QLatin1String("R5QM"))) return 1;
  return 0;
}

// Works on an item's text, since that holds the whole answer. The first match wins, so a title
// with both NUVM and QEH is Nuvm.
AnalogModuleType AnalogModuleTypeOf(const QString& title) {
  if (title.contains(QLatin1String("NUVM"))) return AnalogModuleType::Nuvm;
  if (title.contains(QLatin1String("JOZ"))) return AnalogModuleType::Joz;
  if (title.contains(QLatin1String("QEH"))) return AnalogModuleType::Qeh;
  return AnalogModuleType::None;
}

bool IsPidModule(const QString& title) { return title.contains(QLatin1String("HAGM")); }

QString ModulePanelDocument(ModuleCategory category) {
  switch (category) {
    case kDigitalIo: return QStringLiteral("WxpIo");
    case kAnalogIo: return QStringLiteral("WxpAioMain");
    case kAxes: return QStringLiteral("WXPFahrMain");
    // Measure and temperature modules share this panel.
    default: return QStringLiteral("WxpPwmMain");
  }
}

// Count 3 and answer KEGM give "[03] KEGM". The answer is appended after arg(), so a percent sign
// in it is not taken as a placeholder.
QString ModuleItemText(int count, const QString& answer) {
  return QStringLiteral("[%1] ").arg(count, 2, 10, QLatin1Char('0')) + answer;
}

CMyTreeCtrl::CMyTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QString::number(ID_MODULE_TREE));
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setIconSize(QSize(16, 16));
  m_root = new QTreeWidgetItem(this);
  m_root->setIcon(0, treeImage(0));
  for (int c = 0; c < kModuleCategories; ++c) {
    auto* item = new QTreeWidgetItem(m_root);
    item->setIcon(0, treeImage(kCategoryImages[static_cast<std::size_t>(c)]));
    m_categories[static_cast<std::size_t>(c)] = item;
  }
  m_root->setExpanded(true);
  // A double-click opens a panel and does nothing else to the root; a
  // category still opens and closes by it (onDoubleClick).
  setExpandsOnDoubleClick(false);
  // Comes after the loop because it writes to the root and to every category item.
  setTexts();
  connect(&platform::StringTable::instance(), &platform::StringTable::languageChanged, this,
          &CMyTreeCtrl::setTexts);
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { onDoubleClick(item); });
}

// Runs again on a language change. Module items are left alone, since their text comes from the
// controller.
void CMyTreeCtrl::setTexts() {
  m_root->setText(0, platform::LoadResString(IDS_TREE_ROOT));
  for (std::size_t c = 0; c < m_categories.size(); ++c) {
    m_categories[c]->setText(0, platform::LoadResString(kCategoryTexts[c]));
  }
}

// Deleting an item also takes it out of the tree; clearing the lists keeps no dangling pointers.
// The counter restarts at 2 because StartListing itself hands out slot 1.
void CMyTreeCtrl::DeleteModules() {
  for (auto& modules : m_modules) {
    for (QTreeWidgetItem* item : modules) delete item;
    modules.clear();
  }
  m_nNextModule = 2;
}

// Adds one item per matching category and returns the slot to ask next. The counter advances even
// when nothing matched, so an unknown module does not stop the listing.
int CMyTreeCtrl::AddModule(const QString& answer) {
  for (const ModuleCategory category : ModuleCategoriesOf(answer)) {
    std::vector<QTreeWidgetItem*>& modules = m_modules[category];
    auto* item = new QTreeWidgetItem(m_categories[category]);
    // The number is the place within the category, not the slot: the second digital module shows
    // 02 whichever slot it sits in.
    item->setText(0, ModuleItemText(static_cast<int>(modules.size()) + 1, answer));
    item->setIcon(0, treeImage(kModuleImages[category]));
    modules.push_back(item);
  }
  return m_nNextModule++;
}

void CMyTreeCtrl::EndListing() {
  for (std::size_t c = 0; c < m_categories.size(); ++c) {
    if (!m_modules[c].empty()) m_categories[c]->setExpanded(true);
  }
  m_nNextModule = 2;
}

// A listing still running has one request outstanding. Its reply is counted as stale here so that
// ListingReply drops it instead of adding it to the new listing.
int CMyTreeCtrl::StartListing() {
  if (m_bListing) ++m_nStaleReplies;
  DeleteModules();
  m_bListing = true;
  return 1;
}

std::optional<int> CMyTreeCtrl::ListingReply(unsigned char status, const QString& answer) {
  // Relies on replies arriving in the order of their requests: after one restart, the first reply
  // is dropped and the second belongs to the new listing.
  if (m_nStaleReplies > 0) {
    --m_nStaleReplies;
    return std::nullopt;
  }
  if (!m_bListing) return std::nullopt;
  // Modules found so far stay in the tree, but their categories are not opened.
  if (status == comlink::JOB_STATUS_LINK_ERROR) {
    m_bListing = false;
    return std::nullopt;
  }
  const int next = status == comlink::JOB_STATUS_NAK ? 0 : AddModule(answer);
  // A NAK arrives here as 0. The answer from slot kModuleSlots makes next one larger than the
  // limit, so that module is still added before the listing ends.
  if (next < 1 || next > kModuleSlots) {
    EndListing();
    m_bListing = false;
    return std::nullopt;
  }
  return next;
}

void CMyTreeCtrl::onDoubleClick(QTreeWidgetItem* item) {
  if (!item) return;
  if (item == m_root) {
    // Copied now, because a language change could alter the text before the queued call runs.
    const QString title = m_root->text(0);
    // Opened once the double-click has been handled, as a posted message.
    QMetaObject::invokeMethod(this, [this, title] { Q_EMIT openWxpMain(title); }, Qt::QueuedConnection);
    return;
  }
  for (int c = 0; c < kModuleCategories; ++c) {
    if (item->parent() != m_categories[static_cast<std::size_t>(c)]) continue;
    const auto& modules = m_modules[static_cast<std::size_t>(c)];
    // Zero-based, so the item numbered 03 gives index 2.
    const auto index = std::find(modules.begin(), modules.end(), item) - modules.begin();
    Q_EMIT openModule(item->text(0), ModulePanelDocument(static_cast<ModuleCategory>(c)), static_cast<int>(index));
    return;
  }
  // Reached by category items, whose parent is the root; the built-in toggle was switched off in
  // the constructor.
  if (item->childCount() > 0) item->setExpanded(!item->isExpanded());
}

}  // namespace shell

// ---------------------------------------------------------------------------
// The frame's side

void CMainFrame::createModuleTree() {
  if (!m_wndModuleBar) return;
  m_wndModuleTree = new shell::CMyTreeCtrl(m_wndModuleBar);
  m_wndModuleBar->setWidget(m_wndModuleTree);
  connect(m_wndModuleTree, &shell::CMyTreeCtrl::openWxpMain, this,
          [this](const QString& title) { m_theApp.OpenWxpMainPanel(title); });
  connect(m_wndModuleTree, &shell::CMyTreeCtrl::openModule, this,
          [this](const QString& title, const QString& documentName, int index) {
            m_theApp.OpenModulePanel(title, documentName, index);
          });
}

// Without a communication thread the old modules are removed and nothing is asked. Otherwise the
// first job carries IM1, and each further one follows from a reply.
void CMainFrame::RefreshModuleTree() {
  if (!m_pComThread) {
    if (m_wndModuleTree) m_wndModuleTree->DeleteModules();
    return;
  }
  const int first = m_wndModuleTree ? m_wndModuleTree->StartListing() : 1;
  postFrameJob({QStringLiteral("MAIN_SET_TREE"), QStringLiteral("IM") + QString::number(first)});
}

void CMainFrame::onModuleTreeReply(unsigned char status, const QStringList& reply) {
  if (!m_wndModuleTree) return;
  // value(1) yields an empty string when the reply is too short. At most one job is posted per
  // reply, so a listing has one request under way at a time.
  if (const std::optional<int> next = m_wndModuleTree->ListingReply(status, reply.value(1))) {
    postFrameJob({QStringLiteral("MAIN_SET_TREE"), QStringLiteral("IM") + QString::number(*next)});
  }
}

// ---------------------------------------------------------------------------
// Module panels

void CTavriloCommApp::OpenModulePanel(const QString& title, const QString& documentName, int index) {
  openModulePanel(title, documentName, index);
}

void CTavriloCommApp::OpenWxpMainPanel(const QString& title) {
  // Without an index, m_nModuleIndex keeps its earlier value.
  openModulePanel(title, QStringLiteral("WXPMain"), std::nullopt);
}

void CTavriloCommApp::openModulePanel(const QString& title, const QString& documentName,
                                      std::optional<int> index) {
  if (!TestLink() || activatePanelTitled(title)) return;
  // A module panel asks the module as it opens: not between a transfer's
  // commands.
  if (m_hooks->RefuseWhileTransferRuns()) return;
  if (platform::DocTemplate* docTemplate = templateNamed(documentName)) {
    // Title and index are stored before the document opens, so that code running during the
    // opening finds them set.
    m_strModulePanelTitle = title;
    if (index) m_nModuleIndex = *index;
    docTemplate->OpenDocumentFile(QString());
  }
}

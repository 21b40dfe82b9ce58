#pragma once
// The module tree of a modular WXP controller: a root item for the main
// module, five categories (Digital I/O, Analog I/O, Axes, Measure,
// Temperature) and under them the modules the controller lists, one
// "MAIN_SET_TREE" reply ("IM1", "IM2", ... until NAK) at a time. Double-
// clicking the root or a module opens its panel.

#include <QTreeWidget>

#include <array>
#include <optional>
#include <vector>

namespace shell {

inline constexpr int ID_MODULE_TREE = 1424;
// A WXP system has at most this many module slots: the listing asks no
// further ("IM1" to "IM64"), and the status report gives up there.
inline constexpr int kModuleSlots = 64;

enum ModuleCategory { kDigitalIo, kAnalogIo, kAxes, kMeasure, kTemperature, kModuleCategories };

// The categories an answer to "IM<n>" belongs to (substrings, case-sensitive;
// one answer may fall into several).
std::vector<ModuleCategory> ModuleCategoriesOf(const QString& answer);
// How many axes' status words the status report lists for a module the
// tree files under Axes: 4 for a "VUH" module, 1 for "R4QM" and "R5QM", 0
// for other axis modules (they still count in the axis-module numbering).
int ModuleStatusAxes(const QString& answer);
// Whether the tree files a module under Axes (the axis-module panels and the
// status report number axis modules by this test alone).
bool IsAxisModule(const QString& answer);

// The type of an analog module by its title: the first of "NUVM", "JOZ",
// "QEH" the title names.
enum class AnalogModuleType { None, Nuvm, Joz, Qeh };
AnalogModuleType AnalogModuleTypeOf(const QString& title);
// A PID/PWM module ("HAGM"); every other module of its template is a
// temperature module.
bool IsPidModule(const QString& title);

// The document name of a category's panel template.
QString ModulePanelDocument(ModuleCategory category);
// The item text of the count-th (from 1) module of a category.
QString ModuleItemText(int count, const QString& answer);

class CMyTreeCtrl : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CMyTreeCtrl(QWidget* parent = nullptr);

  // Removes every module item and starts the numbering afresh.
  void DeleteModules();
  // Sorts one answer into its categories; returns the module number to
  // ask for next.
  int AddModule(const QString& answer);
  // The list ended: categories with modules are expanded, the numbering
  // starts afresh.
  void EndListing();

  // A listing ("MAIN_SET_TREE" replies, one in flight at a time). Start
  // empties the tree and returns the slot to ask first; a listing still
  // running is replaced: its one reply on the way is dropped when it comes
  // (the worker answers in the order posted). Reply takes a reply's status
  // and answer and returns the slot to ask next, or nothing when the
  // listing has ended (NAK, link error, the last slot) or the reply
  // belonged to a replaced listing.
  int StartListing();
  std::optional<int> ListingReply(unsigned char status, const QString& answer);
  bool IsListing() const { return m_bListing; }

  QTreeWidgetItem* Root() const { return m_root; }
  QTreeWidgetItem* Category(ModuleCategory category) const { return m_categories[category]; }
  // The modules listed under a category, in order.
  const std::vector<QTreeWidgetItem*>& Modules(ModuleCategory category) const { return m_modules[category]; }

 Q_SIGNALS:
  // UM_OPEN_WXP_MAIN: the root was double-clicked.
  void openWxpMain(const QString& title);
  void openModule(const QString& title, const QString& documentName, int index);

 private:
  void setTexts();
  void onDoubleClick(QTreeWidgetItem* item);

  QTreeWidgetItem* m_root = nullptr;
  std::array<QTreeWidgetItem*, kModuleCategories> m_categories{};
  std::array<std::vector<QTreeWidgetItem*>, kModuleCategories> m_modules;
  int m_nNextModule = 2;
  bool m_bListing = false;
  int m_nStaleReplies = 0;  // replies of replaced listings still to come
};

}  // namespace shell

#include "platform/UserDialogs.h"

#include "platform/ReplyHandlerScope.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QPointer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>

#include <deque>
#include <utility>

namespace platform {
namespace {

constexpr unsigned kAppNameId = 57344;

QMessageBox::Icon iconOf(unsigned type) {
  switch (type & MB_ICON_MASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

struct ButtonSet {
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton escape;
};

ButtonSet buttonsOf(unsigned type) {
  using B = QMessageBox;
  switch (type & MB_BUTTONS_MASK) {
    case MB_OKCANCEL: return {B::Ok | B::Cancel, B::Cancel};
    case MB_ABORTRETRYIGNORE: return {B::Abort | B::Retry | B::Ignore, B::Ignore};
    case MB_YESNOCANCEL: return {B::Yes | B::No | B::Cancel, B::Cancel};
    case MB_YESNO: return {B::Yes | B::No, B::No};
    case MB_RETRYCANCEL: return {B::Retry | B::Cancel, B::Cancel};
    default: return {B::Ok, B::Ok};
  }
}

int resultOf(int button) {
  switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
  }
}

class QtUserDialogs final : public UserDialogs {
 public:
  int messageBox(QWidget* parent, const QString& text, const QString& caption,
                 unsigned type) override {
    const ButtonSet set = buttonsOf(type);
    QMessageBox box(iconOf(type), caption, text, set.buttons, parent);
    box.setEscapeButton(set.escape);
    return resultOf(box.exec());
  }
  QString openFileName(QWidget* parent, const QString& caption, const QString& startPath,
                       const QString& filter) override {
    return QFileDialog::getOpenFileName(parent, caption, startPath, filter);
  }
  QStringList openFileNames(QWidget* parent, const QString& caption, const QString& startPath,
                            const QString& filter) override {
    return QFileDialog::getOpenFileNames(parent, caption, startPath, filter);
  }
  QString saveFileName(QWidget* parent, const QString& caption, const QString& startPath,
                       const QString& filter) override {
    return QFileDialog::getSaveFileName(parent, caption, startPath, filter);
  }
};

UserDialogs* g_installed = nullptr;

UserDialogs& implementation() {
  static QtUserDialogs qtDialogs;
  return g_installed ? *g_installed : qtDialogs;
}

thread_local ReplyHandlerScope* t_currentScope = nullptr;

// Boxes with OK alone asked for inside a reply handler: shown one after
// another from the event loop.
struct DeferredBox {
  QPointer<QWidget> parent;
  bool hadParent = false;
  QString text;
  QString caption;
  unsigned type = MB_OK;
};

class DeferredBoxes {
 public:
  void Add(DeferredBox box) {
    m_boxes.push_back(std::move(box));
    if (m_bScheduled || m_bShowing) return;
    m_bScheduled = true;
    QMetaObject::invokeMethod(qApp, [this] { ShowAll(); }, Qt::QueuedConnection);
  }

 private:
  void ShowAll() {
    m_bScheduled = false;
    m_bShowing = true;
    while (!m_boxes.empty()) {
      DeferredBox box = std::move(m_boxes.front());
      m_boxes.pop_front();
      QWidget* parent = box.parent ? box.parent.data() : (box.hadParent ? nullptr : QApplication::activeWindow());
      implementation().messageBox(parent, box.text, box.caption, box.type);
    }
    m_bShowing = false;
  }

  std::deque<DeferredBox> m_boxes;
  bool m_bScheduled = false;
  bool m_bShowing = false;
};

DeferredBoxes& deferredBoxes() {
  static DeferredBoxes boxes;
  return boxes;
}

// What every caller gets: the implementation in use, with the rules of a
// reply handler's scope applied in front of it.
class GuardedDialogs final : public UserDialogs {
 public:
  int messageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type) override {
    if (ReplyHandlerScope* scope = ReplyHandlerScope::Current()) {
      if ((type & MB_BUTTONS_MASK) == MB_OK) {
        deferredBoxes().Add({parent, parent != nullptr, text, caption, type});
        return IDOK;
      }
      scope->LetWorkerGoOn();
    }
    return implementation().messageBox(parent, text, caption, type);
  }
  QString openFileName(QWidget* parent, const QString& caption, const QString& startPath,
                       const QString& filter) override {
    letWorkerGoOn();
    return implementation().openFileName(parent, caption, startPath, filter);
  }
  QStringList openFileNames(QWidget* parent, const QString& caption, const QString& startPath,
                            const QString& filter) override {
    letWorkerGoOn();
    return implementation().openFileNames(parent, caption, startPath, filter);
  }
  QString saveFileName(QWidget* parent, const QString& caption, const QString& startPath,
                       const QString& filter) override {
    letWorkerGoOn();
    return implementation().saveFileName(parent, caption, startPath, filter);
  }

 private:
  static void letWorkerGoOn() {
    if (ReplyHandlerScope* scope = ReplyHandlerScope::Current()) scope->LetWorkerGoOn();
  }
};

}  // namespace

ReplyHandlerScope::ReplyHandlerScope(std::function<void()> letWorkerGoOn)
    : m_letWorkerGoOn(std::move(letWorkerGoOn)), m_outer(t_currentScope) {
  t_currentScope = this;
}

ReplyHandlerScope::~ReplyHandlerScope() { t_currentScope = m_outer; }

ReplyHandlerScope* ReplyHandlerScope::Current() { return t_currentScope; }

void ReplyHandlerScope::LetWorkerGoOn() {
  for (ReplyHandlerScope* scope = this; scope; scope = scope->m_outer) {
    if (std::function<void()> call = std::exchange(scope->m_letWorkerGoOn, nullptr)) call();
  }
}

int WidthForTitle(const QWidget* window) {
  QFont font = window->font();
  font.setBold(true);  // title bars often draw their text bold
  const int text = QFontMetrics(font).horizontalAdvance(window->windowTitle());
  // Room for the window menu, minimize, maximize and close buttons and the
  // frame's margins.
  const int buttons = 4 * QFontMetrics(font).height() * 2;
  return text + buttons;
}

void FitWidthToTitle(QWidget* window) {
  if (!window) return;
  const int wanted = WidthForTitle(window);
  if (window->minimumWidth() < wanted) window->setMinimumWidth(wanted);
  if (window->width() < wanted) window->resize(wanted, window->height());
}

UserDialogs& userDialogs() {
  static GuardedDialogs guarded;
  return guarded;
}

void setUserDialogs(UserDialogs* dialogs) { g_installed = dialogs; }

int AfxMessageBox(const QString& text, unsigned type) {
  return userDialogs().messageBox(QApplication::activeWindow(), text, LoadResString(kAppNameId),
                                  type);
}

int AfxMessageBox(unsigned stringId, unsigned type) {
  return AfxMessageBox(LoadResString(stringId), type);
}

}  // namespace platform

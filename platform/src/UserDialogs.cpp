/*
 * Shows message boxes and file dialogs, and lets the implementation behind them be replaced.
 * userDialogs() hands out a guard that applies the rules of the current ReplyHandlerScope and then
 * calls the installed implementation, or the Qt one if none is installed. The guard's message
 * boxes pass through showBox, which counts the open ones so that calls given to RunWhenNoBoxOpen
 * can wait until none is left. Scopes form a chain for each thread, while the count and the
 * waiting list are shared globals.
 */
#include "platform/UserDialogs.h"

#include "platform/ReplyHandlerScope.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QPointer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>

#include <utility>
#include <vector>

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

// The buttons of a box and the one that counts as pressed when the user closes it with Esc or the
// title bar.
struct ButtonSet {
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton escape;
};

ButtonSet buttonsOf(unsigned type) {
  using B = QMessageBox;
  switch (type & MB_BUTTONS_MASK) {
    case MB_OKCANCEL: return {B::Ok | B::Cancel, B::Cancel};
    // Closing this box answers Ignore, so the caller gets IDIGNORE and not IDABORT.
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

// Not owned: an installed object must live until another one or null is set.
UserDialogs* g_installed = nullptr;

UserDialogs& implementation() {
  static QtUserDialogs qtDialogs;
  // Looked up at each call, so a change also reaches callers that already hold the reference from
  // userDialogs().
  return g_installed ? *g_installed : qtDialogs;
}

thread_local ReplyHandlerScope* t_currentScope = nullptr;

// The message boxes open now (each runs its own loop until the user closes
// it; one may open inside another), and the calls that wait for the last of
// them to close. User-interface thread only.
int g_openBoxes = 0;
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> g_waitingForNoBox;

int showBox(QWidget* parent, const QString& text, const QString& caption, unsigned type) {
  ++g_openBoxes;
  const int result = implementation().messageBox(parent, text, caption, type);
  if (--g_openBoxes == 0) {
    // The list is emptied before the loop, so calls that come to wait later go into a fresh one.
    // Each call is queued again rather than run here, because another box may open before its
    // turn.
    for (auto& waiting : std::exchange(g_waitingForNoBox, {})) {
      // A call whose context object is gone is dropped.
      if (waiting.first) RunWhenNoBoxOpen(waiting.first, std::move(waiting.second));
    }
  }
  return result;
}

// What every caller gets: the implementation in use, with the rules of a
// reply handler's scope applied in front of it.
class GuardedDialogs final : public UserDialogs {
 public:
  int messageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type) override {
    // Only a box with a single OK button can be put off, since its answer is known beforehand.
    const bool onlyReports = (type & MB_REPORT) && (type & MB_BUTTONS_MASK) == MB_OK;
    // The flag is for this layer alone, so it is removed before the type is passed on.
    type &= ~MB_REPORT;
    if (ReplyHandlerScope* scope = ReplyHandlerScope::Current()) {
      if (onlyReports) {
        // The box is shown after this function has returned, so the texts are copied. The QPointer
        // turns null if the parent is destroyed, and hadParent tells that case from a call made
        // without a parent.
        scope->Defer([parent = QPointer<QWidget>(parent), hadParent = parent != nullptr, text, caption, type] {
          // A parent closed meanwhile (a panel that closed itself) leaves
          // the box to the active window.
          QWidget* owner = parent ? parent.data() : (hadParent ? nullptr : QApplication::activeWindow());
          showBox(owner, text, caption, type);
        });
        return IDOK;
      }
      // Shown now, with the worker free: the handler's next step waits
      // for the answer, a stop does not.
      scope->LetWorkerGoOn();
    }
    return showBox(parent, text, caption, type);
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
  // A file dialog has to return a choice, so it is not put off; the worker is released before the
  // dialog blocks.
  static void letWorkerGoOn() {
    if (ReplyHandlerScope* scope = ReplyHandlerScope::Current()) scope->LetWorkerGoOn();
  }
};

}  // namespace

// Remembers the scope that was current, which the destructor puts back. Scopes must therefore end
// on the thread that made them, in reverse order.
ReplyHandlerScope::ReplyHandlerScope(std::function<void()> letWorkerGoOn)
    : m_letWorkerGoOn(std::move(letWorkerGoOn)), m_outer(t_currentScope) {
  t_currentScope = this;
}

ReplyHandlerScope::~ReplyHandlerScope() { t_currentScope = m_outer; }

ReplyHandlerScope* ReplyHandlerScope::Current() { return t_currentScope; }

// Releases the outer scopes too, since their handlers are also held up by the open dialog.
void ReplyHandlerScope::LetWorkerGoOn() {
  for (ReplyHandlerScope* scope = this; scope; scope = scope->m_outer) {
    // The exchange clears the callback before it runs, so it is called once at most, even when
    // several dialogs follow each other in one scope.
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
  // The window is only ever widened; a width that is large enough stays.
  if (window->minimumWidth() < wanted) window->setMinimumWidth(wanted);
  if (window->width() < wanted) window->resize(wanted, window->height());
}

UserDialogs& userDialogs() {
  static GuardedDialogs guarded;
  return guarded;
}

void setUserDialogs(UserDialogs* dialogs) { g_installed = dialogs; }

// The call is queued even when no box is open, so it runs from the event loop and not inside this
// function. If a box is open by then, the call joins the waiting list, and showBox queues it again
// after the last box closes.
void RunWhenNoBoxOpen(QObject* context, std::function<void()> call) {
  QMetaObject::invokeMethod(
      context,
      [context = QPointer<QObject>(context), call = std::move(call)]() mutable {
        if (g_openBoxes == 0) call();
        else g_waitingForNoBox.emplace_back(context, std::move(call));
      },
      Qt::QueuedConnection);
}

int AfxMessageBox(const QString& text, unsigned type) {
  return userDialogs().messageBox(QApplication::activeWindow(), text, LoadResString(kAppNameId),
                                  type);
}

int AfxMessageBox(unsigned stringId, unsigned type) {
  return AfxMessageBox(LoadResString(stringId), type);
}

int AskUserToAct(unsigned stringId, unsigned icon) {
  // Only the icon bits of the argument get through, so the box keeps its single OK button and,
  // without MB_REPORT, is shown at once even inside a reply handler's scope.
  return AfxMessageBox(LoadResString(stringId), MB_OK | (icon & MB_ICON_MASK));
}

}  // namespace platform

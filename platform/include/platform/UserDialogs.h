#pragma once
// Message boxes and file dialogs go through one interface: the program shows
// real Qt dialogs, tests install a scripted implementation and answer every
// question without a screen.

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

namespace platform {

// Buttons (low nibble) and icon (next nibble) of a message box.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_BUTTONS_MASK = 0xF;
inline constexpr unsigned MB_ICON_MASK = 0xF0;
// A box with OK alone that only tells the user something: nothing the
// program does next waits for the user to act on it. Asked for inside a
// reply handler, such a box is shown once the handler has returned, so what
// the handler posts after it (a chain's closing command) goes out first.
// Without this flag every box asked for inside a reply handler is shown
// there and then, and the handler goes on only after the user's answer: a
// box that asks the user to act (press Reset, switch the controller, wait)
// comes before the step it guards. Forgetting the flag costs a report the
// wait for its OK; it never lets a step out before the user has acted.
// The flag never reaches the box itself (platform/ReplyHandlerScope.h).
inline constexpr unsigned MB_REPORT = 0x10000;

// The button the user chose.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  virtual int messageBox(QWidget* parent, const QString& text, const QString& caption,
                         unsigned type) = 0;
  // The chosen path, or an empty string when the user cancelled.
  virtual QString openFileName(QWidget* parent, const QString& caption, const QString& startPath,
                               const QString& filter) = 0;
  virtual QStringList openFileNames(QWidget* parent, const QString& caption,
                                    const QString& startPath, const QString& filter) = 0;
  virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& startPath,
                               const QString& filter) = 0;
};

// The implementation in use (the Qt one unless a test installed another).
UserDialogs& userDialogs();
// Installs an implementation (not owned); nullptr returns to the Qt one.
void setUserDialogs(UserDialogs* dialogs);

// The width a window (a dialog) needs for the window manager's title bar to
// show its whole title beside the title bar's buttons.
int WidthForTitle(const QWidget* window);
// Widens a window (a dialog) so that the window manager's title bar shows
// its whole title beside the title bar's buttons.
void FitWidthToTitle(QWidget* window);

// Runs call from the event loop once no message box is open: a step that
// must not come while the user still reads a box (a warning shown as a
// transfer ended) waits for it to close. Dropped when context is gone.
void RunWhenNoBoxOpen(QObject* context, std::function<void()> call);

// The program's message box: caption is the application's name.
int AfxMessageBox(const QString& text, unsigned type = MB_OK);
// The same with a text from the string table.
int AfxMessageBox(unsigned stringId, unsigned type = MB_OK);
// A box that asks the user to do something before the program goes on
// (press a button on the controller, switch it, wait): OK alone, and never
// kept back. Asked for inside a reply handler it is shown there and then
// with the worker free, so the step it guards, posted after it returns,
// goes out only after the user's OK, and a stop goes out at once meanwhile.
int AskUserToAct(unsigned stringId, unsigned icon = MB_ICONINFORMATION);

}  // namespace platform

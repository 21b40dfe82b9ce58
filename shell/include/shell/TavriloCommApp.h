#pragma once
// The application object: the settings every window reads (controller family,
// parameters per axis set, display scale), the fields through which data is
// handed to the next new document, the flags that tell pollers a transfer or
// a program run is going on, and the start-up that builds everything else.

#include "link/ComPort.h"
#include "platform/docview/Application.h"
#include "shell/ShellHooks.h"
#include "shell/ShellIds.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class QIcon;
class QMenuBar;
class QPrinter;

namespace comlink {
class CComThread;
}

namespace platform {
class MdiChildFrame;
}

class CTavriloCommApp : public platform::Application {
  Q_OBJECT
 public:
  explicit CTavriloCommApp(std::unique_ptr<shell::ShellHooks> hooks = nullptr);
  ~CTavriloCommApp() override;

  // The one application object of the run (nullptr before it is built).
  static CTavriloCommApp* instance();

  bool InitInstance() override;

  static QString LoadResString(unsigned id);
  static QStringList SplitString(QString text, QString separator);
  // Lets the calling thread handle the events waiting for it (long loops
  // that must keep windows alive).
  static void PumpPendingMessages();

  void OnLanguageGerman();
  void OnLanguageEnglish();
  void OnControllerZrbYkd();
  void OnControllerQtv();
  void OnControllerWxp();

  // File > New of each document type; also the hand-over point of the
  // transfer engines and designers (they fill m_astrTransfer and set the
  // matching received flag first). They return once the view exists.
  void OnFileNewProgram();
  void OnFileNewParameter();
  void OnFileNewRegister();
  void OnFileNewTextRegister();
  void OnFileNewMotion();
  void OnFileNewHmi();

  // Transmission > Send > Program; the program editors call it to send the
  // program they are about to run.
  void OnSendProgram();
  // Any Transmission command: link test where the command has one, then the
  // engine of the current family (or the deletion job).
  void OnTransmission(int commandId);

  // The device panels: an open panel is brought to the front, otherwise
  // its template opens.
  void OnDirectMode();
  void OnOperation();
  void OnIoMonitor();
  void OnShowPosition();
  void OnStatusMonitor();

  void OnAppAbout();

  // Puts the item pictures of a layout on a menu (see shell/MenuBitmaps.h).
  void SetMenuBitmaps(QMenuBar* menu, int layout);

  // The link test of the Transmission and panel commands: false (after
  // "Interface is not open") when no command can go out.
  bool TestLink();

  // A module panel of the module tree: activates the open one of that
  // title, or opens the template's panel for module index + 1.
  void OpenModulePanel(const QString& title, const QString& documentName, int index);
  // The main-module panel (the tree's root).
  void OpenWxpMainPanel(const QString& title);

  shell::ShellHooks& hooks() { return *m_hooks; }
  // The command line start-up reads (the program's arguments unless set).
  void SetCommandLine(const QStringList& arguments) { m_arguments = arguments; }

  // --- Data model ---------------------------------------------------------
  QString m_strProgramName;
  QStringList m_astrTransfer;
  QStringList m_astrSendList;
  QStringList m_astrScreenBlocks;
  bool m_bRegistersReceived = false;
  bool m_bProgramReceived = false;
  bool m_bParametersReceived = false;
  // Read by the worker thread while it steps the progress bar.
  std::atomic<bool> m_bTransferBusy{false};
  bool m_bQtvDeleteMode = false;
  // The transfer engines. The transfer layer builds on the shell, so the
  // engines are built with the hooks the application object is given and
  // live as long as it; these point at them (null without engines).
  CQtv* m_qtv = nullptr;
  CZrb* m_zrb = nullptr;
  // A second link object, never opened: a transaction through it fails as
  // on a closed link.
  comlink::CComPort m_portUi;
  comlink::CComThread* m_pComThread = nullptr;
  CWxp* m_wxp = nullptr;
  int m_nParametersPerSet = 0;
  int m_nFirstRegister = 0;
  bool m_bAddressChanged = false;
  double m_dScaleX = 1.0;
  double m_dScaleY = 1.0;
  QString m_strModulePanelTitle;
  int m_nModuleIndex = 0;
  bool m_bResizablePanelFrame = false;
  bool m_bGetComment = false;
  bool m_bExecRunning = false;
  bool m_bExecPaused = false;
  int m_nExecMode = 0;
  // The child whose view runs the program; cleared when that child closes.
  QPointer<platform::MdiChildFrame> m_pExecFrame;
  // Set only while a run's Start or Single step is inside the Send Program
  // command: that send alone belongs to the run (it may pass the program
  // transfer refusal and hands over to the run when it ends).
  bool m_bSendForRun = false;
  // Read by the worker thread.
  std::atomic<int> m_nControllerType{0};

  // The printer every print command uses; File > Print Setup sets it up.
  QPrinter& Printer();

 Q_SIGNALS:
  // The controller family was switched (after the link follows it).
  void controllerTypeChanged(int controllerType);

 private:
  void registerCommands();
  void registerMenuCommands();
  void registerDocumentTemplates();
  void registerPanelTemplates();
  bool checkEditorComponent();
  void applyControllerType(int type);
  void switchLanguage(int language);
  void openNewDocument(int fileNewCommand);
  void openPanel(int panelCommand);
  // The open panel of that title is activated; false when there is none.
  bool activatePanelTitled(const QString& title);
  platform::DocTemplate* templateNamed(const QString& documentName) const;
  void openModulePanel(const QString& title, const QString& documentName, std::optional<int> index);

  std::unique_ptr<shell::ShellHooks> m_hooks;
  std::optional<QStringList> m_arguments;
  std::unique_ptr<QPrinter> m_printer;
};

// The application object of the run.
CTavriloCommApp& theApp();

namespace shell {

// The program's own icon (windows, the desktop entry, the About box).
QIcon ProgramIcon();

// Parameters per axis set of a family; 0 for an unknown family.
int ParametersPerSet(int controllerType);
// The family's text in the controller pane; empty for an unknown family.
QString ControllerPaneText(int controllerType);

// The bus-address command that start-up runs for the stored StrgAddr: one
// hexadecimal digit (either case, blanks around it ignored) gives its
// address button 32800 + n; anything else gives -1 (no address).
int StartAddressCommand(const QString& storedAddress);
// The bus-address text of an address command ("0".."F"), empty for -1.
QString AddressTextOf(int commandId);

// The shell command of the command line: the "/dde" switch (with which the
// desktop entry starts the program for a file) and the other arguments. A
// plain file argument opens nothing; with "/dde" the files are opened.
struct ShellCommand {
  bool dde = false;
  QStringList files;
};
ShellCommand ParseCommandLine(const QStringList& arguments);

}  // namespace shell

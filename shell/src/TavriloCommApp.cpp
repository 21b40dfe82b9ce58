/*
 * Runs the application: it starts the program, holds the chosen language and controller family,
 * and turns menu commands into documents, panels and transfers. The constructor registers the
 * command handlers; InitInstance() then sets up templates, the communication thread, the main
 * frame and the stored settings, in that order. Work on the link, the frame and the engines goes
 * through m_hooks, while free functions in namespace shell decide what a command means for the
 * current family. A change of family passes through applyControllerType(), which keeps the link,
 * the status pane and the settings in step.
 */
#include "shell/TavriloCommApp.h"

#include "DeferredIcon.h"
#include "link/LinkTexts.h"
#include "platform/Settings.h"
#include "platform/SplitString.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/MdiFrame.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/Menus.h"
#include "shell/AboutDlg.h"
#include "shell/ChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "shell/ShellMenus.h"
#include "shell/PanelClasses.h"

#include <QApplication>
#include <QIcon>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>

#include <array>

namespace {

// Set by the constructor and cleared by the destructor; it does not own the object.
CTavriloCommApp* g_app = nullptr;

constexpr unsigned kPaneZrbYkd = 19010;
constexpr unsigned kPaneQtv = 19011;
constexpr unsigned kPaneWxp = 19012;

// Templates in registration order, with the frame each one uses.
struct TemplateRow {
  unsigned id;
  bool panelFrame;  // CFormViewChild and CFormViewDoc; otherwise CChildFrame
};

// The order counts: openNewDocument() opens the first template whose filter name contains its
// pattern, and these are registered before the panels.
constexpr std::array kDocumentTemplates = {
    shell::IDR_WXP_PROGRAM, shell::IDR_WXP_PARAMETER, shell::IDR_PROGRAM,
    shell::IDR_PARAMETER,   shell::IDR_REGISTER,      shell::IDR_TEXT_REGISTER,
    shell::IDR_MOTION,      shell::IDR_HMI_DESIGNER,
};

constexpr std::array kPanelTemplates = {
    TemplateRow{shell::IDR_IO_MONITOR, true},       TemplateRow{shell::IDR_IO_MON_ZRB, true},
    TemplateRow{shell::IDR_DIREKT_BETRIEB, true},   TemplateRow{shell::IDR_FAHR_BETRIEB, true},
    TemplateRow{shell::IDR_STATUS_ERWEITERT, true}, TemplateRow{shell::IDR_SHOW_POSITION, false},
    TemplateRow{shell::IDR_WXP_IO, true},           TemplateRow{shell::IDR_WXP_FAHR_MAIN, true},
    TemplateRow{shell::IDR_WXP_MAIN, true},         TemplateRow{shell::IDR_WXP_AIO_MAIN, true},
    TemplateRow{shell::IDR_WXP_PWM_MAIN, true},
};

platform::DocTemplate::FrameFactory childFrameFactory() {
  return [] { return new CChildFrame; };
}

}  // namespace

// Null hooks are replaced by the default ShellHooks, so m_hooks can be used without a check. The
// global pointer is set before the hooks are asked anything, since they find the application
// through it.
CTavriloCommApp::CTavriloCommApp(std::unique_ptr<shell::ShellHooks> hooks)
    : m_hooks(hooks ? std::move(hooks) : std::make_unique<shell::ShellHooks>()) {
  g_app = this;
  const shell::EngineSet engines = m_hooks->Engines();
  m_qtv = engines.qtv;
  m_zrb = engines.zrb;
  m_wxp = engines.wxp;
  registerCommands();
  registerMenuCommands();
  // The link's texts that say how to get a lost link back name the way as
  // the main menu shows it, in the language of the moment.
  comlink::text::SetInterfaceMenuPath(
      [] { return platform::menuPathText(shell::MainMenu(), shell::ID_INTERFACE_SETTINGS); });
  // A type that is neither QTV nor ZRB/YKD is given the path of the WXP item.
  comlink::text::SetControllerTypeMenuPath([](int controllerType) {
    const int id = controllerType == shell::CONTROLLER_QTV       ? shell::ID_CONTROLLER_QTV
                   : controllerType == shell::CONTROLLER_ZRB_YKD ? shell::ID_CONTROLLER_ZRB_YKD
                                                                 : shell::ID_CONTROLLER_WXP;
    return platform::menuPathText(shell::MainMenu(), id);
  });
}

CTavriloCommApp::~CTavriloCommApp() {
  // Frames and documents go while the object they read is still whole.
  SetMainWnd(nullptr);
  // If another application object has been created since, the pointer is that object's and stays.
  if (g_app == this) g_app = nullptr;
}

CTavriloCommApp* CTavriloCommApp::instance() { return g_app; }

// The assertion is gone in a release build, so this may be called only while an application object
// exists; instance() is the one to use where it may be null.
CTavriloCommApp& theApp() {
  Q_ASSERT(g_app);
  return *g_app;
}

void CTavriloCommApp::registerCommands() {
  using namespace shell;
  Commands().on(ID_LANGUAGE_GERMAN, [this] { OnLanguageGerman(); });
  Commands().on(ID_LANGUAGE_ENGLISH, [this] { OnLanguageEnglish(); });
  // The language items show which language is in use.
  for (const auto& [id, language] : {std::pair{ID_LANGUAGE_GERMAN, platform::LANG_GERMAN},
                                     std::pair{ID_LANGUAGE_ENGLISH, platform::LANG_ENGLISH}}) {
    // The init-capture makes a copy: before C++20 a lambda cannot capture a structured binding
    // directly, and the handler outlives the loop variable.
    Commands().onUpdate(id, [language = language](platform::CmdUI& ui) {
      ui.SetCheck(platform::StringTable::instance().language() == language);
    });
  }
  Commands().on(ID_CONTROLLER_ZRB_YKD, [this] { OnControllerZrbYkd(); });
  Commands().on(ID_CONTROLLER_QTV, [this] { OnControllerQtv(); });
  Commands().on(ID_CONTROLLER_WXP, [this] { OnControllerWxp(); });
  const std::array types = {std::pair{ID_CONTROLLER_ZRB_YKD, CONTROLLER_ZRB_YKD},
                            std::pair{ID_CONTROLLER_QTV, CONTROLLER_QTV},
                            std::pair{ID_CONTROLLER_WXP, CONTROLLER_WXP}};
  for (const auto& [id, type] : types) {
    Commands().onUpdate(id, [this, type = type](platform::CmdUI& ui) {
      // The family is read each time the menu updates, so the check mark follows a change without
      // further work.
      ui.SetCheck(m_nControllerType == type);
    });
  }
}

QString CTavriloCommApp::LoadResString(unsigned id) { return platform::LoadResString(id); }

QStringList CTavriloCommApp::SplitString(QString text, QString separator) {
  return platform::splitString(text, separator);
}

// Handlers of waiting events run inside this call, user commands among them, so a caller must be
// ready for its state to change meanwhile.
void CTavriloCommApp::PumpPendingMessages() { QCoreApplication::processEvents(); }

// ---------------------------------------------------------------------------
// Start-up

bool CTavriloCommApp::InitInstance() {
  using namespace platform;
  // Every window of the program shows the program's own icon.
  QApplication::setWindowIcon(shell::ProgramIcon());
  // Texts are in the stored language from the first window on: files given
  // on the command line open before the language command runs below.
  StringTable::instance().setLanguage(readInt(settings::Language) != 0 ? LANG_ENGLISH : LANG_GERMAN);
  LoadStdProfileSettings(RecentFileList::kMaxSize);

  registerDocumentTemplates();
  std::vector<const DocTemplate*> documentTemplates;
  // The list is taken between the two registrations, so the panel templates stay out of the
  // shell's file types. Its pointers do not own the templates.
  for (const auto& docTemplate : DocTemplates()) documentTemplates.push_back(docTemplate.get());
  m_hooks->RegisterShellFileTypes(documentTemplates);
  registerPanelTemplates();

  // A failed check ends the start here, before a thread or a window exists.
  if (!checkEditorComponent()) return false;

  // The thread and the link's family come before the frame, so a frame can already find both as it
  // is built. The stored type is assigned directly: applyControllerType() would write the setting
  // again and send its signal.
  m_pComThread = m_hooks->StartComThread();
  m_nControllerType = readInt(settings::StrgType);
  m_hooks->SetLinkControllerType(m_nControllerType);

  std::unique_ptr<MdiFrame> created = m_hooks->CreateMainFrame(*this);
  if (!created) return false;
  MdiFrame* frame = SetMainWnd(std::move(created));
  frame->setAcceptDrops(true);

  // Arguments set in m_arguments take the place of the process's own.
  const shell::ShellCommand command = shell::ParseCommandLine(m_arguments.value_or(QCoreApplication::arguments()));
  if (command.dde) {
    for (const QString& file : command.files) OpenDocumentFile(file);
  }

  // A stored "A" gives ID_ADDRESS_FIRST + 10 and then the text "A" again. An unusable value such
  // as "12" gives -1, for which the link gets an empty address.
  const int addressCommand = shell::StartAddressCommand(readString(settings::StrgAddr));
  m_hooks->SetLinkAddress(shell::AddressTextOf(addressCommand));
  m_hooks->OnControllerAddress(addressCommand);

  // A stored number that is no known family gives 0; the parameter count then keeps its earlier
  // value and the pane is not written.
  if (const int perSet = shell::ParametersPerSet(m_nControllerType); perSet != 0) {
    m_nParametersPerSet = perSet;
    m_hooks->SetStatusPaneText(shell::STATUS_PANE_CONTROLLER,
                               shell::ControllerPaneText(m_nControllerType));
  }

  frame->showMaximized();
  m_hooks->AttachEnginesToFrame(*frame);

  // The language command also builds the menus anew and writes the same setting back.
  if (readInt(settings::Language) != 0) OnLanguageEnglish();
  else OnLanguageGerman();
  m_bGetComment = readInt(settings::GetComment) != 0;

  // The pictures come after the language command, because that rebuilds the menu they belong to.
  m_hooks->SetMenuBitmaps(frame->menuBar(), 0);
  return true;
}

void CTavriloCommApp::registerDocumentTemplates() {
  for (const unsigned id : kDocumentTemplates) {
    const shell::TemplateClasses classes = m_hooks->ClassesFor(id);
    platform::DocTemplate* docTemplate = AddDocTemplate(std::make_unique<platform::DocTemplate>(
        id, classes.makeDocument, childFrameFactory(),
        classes.makeView ? classes.makeView : shell::UnavailableViewFactory()));
    // Every document window has the usual File and Edit commands; a document
    // with commands of its own gives its own menu.
    docTemplate->SetMenu(shell::DocumentMenu());
  }
}

void CTavriloCommApp::registerPanelTemplates() {
  for (const TemplateRow& row : kPanelTemplates) {
    shell::TemplateClasses classes = m_hooks->ClassesFor(row.id);
    // When the hooks give no view, the whole set is replaced, the document factory included. If
    // the registered classes have no view either, the unavailable view is used further down.
    if (!classes.makeView) classes = shell::RegisteredPanelClasses(row.id);
    platform::DocTemplate::FrameFactory frame =
        row.panelFrame ? [] { return static_cast<platform::MdiChildFrame*>(new CFormViewChild); }
                       : childFrameFactory();
    // A panel without a document class of its own gets an empty-handed CFormViewDoc, since a
    // template needs some document to open.
    platform::DocTemplate::DocumentFactory document =
        classes.makeDocument ? classes.makeDocument
                             : [] { return std::unique_ptr<platform::Document>(new CFormViewDoc); };
    AddDocTemplate(std::make_unique<platform::DocTemplate>(
        row.id, document, frame,
        classes.makeView ? classes.makeView : shell::UnavailableViewFactory()));
  }
}

// Two messages follow a failure: the general one, then the detail with the reason the hooks filled
// in. The false result makes InitInstance() give up.
bool CTavriloCommApp::checkEditorComponent() {
  QString reason;
  if (m_hooks->EditorComponentAvailable(&reason)) return true;
  platform::AfxMessageBox(shell::IDS_EDITOR_MISSING, platform::MB_OK | platform::MB_ICONERROR);
  platform::AfxMessageBox(
      QStringLiteral("%1:%2\n").arg(LoadResString(shell::IDS_EDITOR_MISSING_DETAIL), reason),
      platform::MB_OK | platform::MB_ICONERROR);
  return false;
}

// ---------------------------------------------------------------------------
// Language and controller family

void CTavriloCommApp::OnLanguageGerman() { switchLanguage(platform::LANG_GERMAN); }

void CTavriloCommApp::OnLanguageEnglish() { switchLanguage(platform::LANG_ENGLISH); }

// The string table changes first, because the menus take their texts from it as they are rebuilt.
// The setting is written as 1 for English and 0 for German, not as the language id; InitInstance()
// reads any value but 0 as English.
void CTavriloCommApp::switchLanguage(int language) {
  platform::StringTable::instance().setLanguage(language);
  // Every menu is built from the string table, the panels' menu included, so
  // rebuilding the menu bar shows the new language at once.
  if (auto* mainFrame = qobject_cast<CMainFrame*>(GetMainWnd())) mainFrame->ReloadMainMenu();
  else if (platform::MdiFrame* frame = GetMainWnd()) frame->RebuildMenuBar();
  platform::writeInt(platform::settings::Language, language == platform::LANG_ENGLISH ? 1 : 0);
}

void CTavriloCommApp::OnControllerZrbYkd() { applyControllerType(shell::CONTROLLER_ZRB_YKD); }

void CTavriloCommApp::OnControllerQtv() { applyControllerType(shell::CONTROLLER_QTV); }

void CTavriloCommApp::OnControllerWxp() { applyControllerType(shell::CONTROLLER_WXP); }

void CTavriloCommApp::applyControllerType(int type) {
  // The family decides the framing of every command: it never changes
  // between a transfer's commands, and received data open as the family
  // they came from.
  if (m_hooks->RefuseWhileTransferRuns()) return;
  // From here on all steps belong together: bars, member, link, parameter count, pane and setting
  // must name the same family. A refusal above leaves all of them as they were.
  m_hooks->ShowFamilyBars(type);
  m_nControllerType = type;
  m_hooks->SetLinkControllerType(type);
  m_nParametersPerSet = shell::ParametersPerSet(type);
  m_hooks->SetStatusPaneText(shell::STATUS_PANE_CONTROLLER, shell::ControllerPaneText(type));
  // WXP is the one family that also has the link's checksum set.
  if (type == shell::CONTROLLER_WXP) m_hooks->SetLinkChecksum();
  constexpr char ETX = 3;
  constexpr char LF = 10;
  // The link's event character is LF for ZRB/YKD and ETX for the other two.
  m_hooks->SetLinkEventChar(type == shell::CONTROLLER_ZRB_YKD ? LF : ETX);
  platform::writeInt(platform::settings::StrgType, type);
  // Sent last, so a slot that reads the application or the settings finds the new family complete.
  Q_EMIT controllerTypeChanged(type);
}

// ---------------------------------------------------------------------------
// Menu commands

void CTavriloCommApp::registerMenuCommands() {
  using namespace shell;
  for (const int id : {ID_FILE_NEW_PROGRAM, ID_FILE_NEW_PARAMETER, ID_FILE_NEW_REGISTER,
                       ID_FILE_NEW_TEXT_REGISTER, ID_FILE_NEW_MOTION, ID_FILE_NEW_HMI}) {
    // The id is captured by value, as the handler runs long after the loop has ended.
    Commands().on(id, [this, id] { openNewDocument(id); });
  }
  for (const int id : {ID_SEND_PROGRAM, ID_SEND_PARAMETER, ID_SEND_REGISTER, ID_SEND_REGISTER_FLASH,
                       ID_SEND_TEXT_REGISTER, ID_SEND_TEXT_REGISTER_FLASH, ID_RECEIVE_PROGRAM,
                       ID_RECEIVE_PARAMETER, ID_RECEIVE_REGISTER, ID_RECEIVE_REGISTER_FLASH,
                       ID_RECEIVE_TEXT_REGISTER, ID_RECEIVE_TEXT_REGISTER_FLASH, ID_DELETE_PROGRAM,
                       ID_DELETE_REGISTER, ID_DELETE_REGISTER_FLASH, ID_DELETE_TEXT_REGISTER,
                       ID_DELETE_TEXT_REGISTER_FLASH}) {
    Commands().on(id, [this, id] { OnTransmission(id); });
    // The items go grey or active by the family at the time the menu updates, so a change of
    // family needs no new registration.
    Commands().onUpdate(id, [this, id](platform::CmdUI& ui) {
      ui.Enable(IsEnabledForFamily(id, m_nControllerType));
    });
  }
  for (const int id : {ID_DIRECT_MODE, ID_OPERATION, ID_IO_MONITOR, ID_SHOW_POSITION, ID_STATUS_MONITOR}) {
    Commands().on(id, [this, id] { openPanel(id); });
    Commands().onUpdate(id, [this, id](platform::CmdUI& ui) {
      ui.Enable(IsEnabledForFamily(id, m_nControllerType));
    });
  }
  Commands().on(ID_APP_ABOUT, [this] { OnAppAbout(); });
  // The dialog works on the shared printer, so the page setup chosen here holds for whatever
  // prints through Printer() later.
  Commands().on(platform::cmd::FilePrintSetup, [this] {
    QPageSetupDialog dialog(&Printer(), GetMainWnd());
    dialog.exec();
  });
}

// The printer is made on first use, so the start does not wait for the print system, and is then
// kept, with its settings, as long as the application object.
QPrinter& CTavriloCommApp::Printer() {
  if (!m_printer) m_printer = std::make_unique<QPrinter>();
  return *m_printer;
}

void CTavriloCommApp::OnFileNewProgram() { openNewDocument(shell::ID_FILE_NEW_PROGRAM); }
void CTavriloCommApp::OnFileNewParameter() { openNewDocument(shell::ID_FILE_NEW_PARAMETER); }
void CTavriloCommApp::OnFileNewRegister() { openNewDocument(shell::ID_FILE_NEW_REGISTER); }
void CTavriloCommApp::OnFileNewTextRegister() { openNewDocument(shell::ID_FILE_NEW_TEXT_REGISTER); }
void CTavriloCommApp::OnFileNewMotion() { openNewDocument(shell::ID_FILE_NEW_MOTION); }
void CTavriloCommApp::OnFileNewHmi() { openNewDocument(shell::ID_FILE_NEW_HMI); }

// Opens the first template whose filter name contains the pattern for this command and family;
// without a match nothing happens. The pattern must not be empty, because contains() is true for
// an empty string and the first template would open.
void CTavriloCommApp::openNewDocument(int fileNewCommand) {
  const QString pattern = shell::FileNewPattern(fileNewCommand, m_nControllerType);
  for (const auto& docTemplate : DocTemplates()) {
    if (!docTemplate->GetDocString(platform::DocTemplate::filterName).contains(pattern)) continue;
    // An empty file name asks the template for a new document.
    docTemplate->OpenDocumentFile(QString());
    return;
  }
}

// Tells the user when the link cannot be used, so a caller simply stops on false and adds no
// message of its own.
bool CTavriloCommApp::TestLink() {
  if (m_hooks->IsLinkUsable()) return true;
  platform::AfxMessageBox(shell::IDS_INTERFACE_NOT_OPEN,
                          platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  return false;
}

void CTavriloCommApp::OnSendProgram() { OnTransmission(shell::ID_SEND_PROGRAM); }

// Handles each send, receive and delete command in two ways. A command with a delete job asks the
// user and posts the job to the frame; the others become a transfer call for the current family.
// The link test comes first, so no question is asked that could lead to nothing.
void CTavriloCommApp::OnTransmission(int commandId) {
  if (shell::NeedsLinkTest(commandId) && !TestLink()) return;
  if (const auto job = shell::DeleteJobFor(commandId)) {
    // Its job would land between the commands of a running transfer.
    if (m_hooks->RefuseWhileTransferRuns()) return;
    const int answer = platform::AfxMessageBox(shell::IDS_DELETE_ALL_REGISTERS,
                                               platform::MB_YESNO);
    // The job is a list of two strings, its name and then the command for the controller. Any
    // answer but yes posts nothing.
    if (answer == platform::IDYES) m_hooks->PostFrameJob({job->name, job->command});
    return;
  }
  const auto call = shell::TransferCallFor(commandId, m_nControllerType);
  // No call means the current family has no such transfer, and the command ends without a message.
  if (!call) return;
  // The name has to be cleared before the transfer starts, or the old one would still be there
  // while it runs.
  if (shell::ClearsProgramName(commandId)) m_strProgramName.clear();
  m_hooks->RunTransfer(*call);
}

void CTavriloCommApp::OnDirectMode() { openPanel(shell::ID_DIRECT_MODE); }
void CTavriloCommApp::OnOperation() { openPanel(shell::ID_OPERATION); }
void CTavriloCommApp::OnIoMonitor() { openPanel(shell::ID_IO_MONITOR); }
void CTavriloCommApp::OnShowPosition() { openPanel(shell::ID_SHOW_POSITION); }
void CTavriloCommApp::OnStatusMonitor() { openPanel(shell::ID_STATUS_MONITOR); }

// Brings the panel of the current family to the front, or opens it when it is not there yet. The
// search for an open one comes before the transfer check, so a panel can still be activated while
// a transfer runs.
void CTavriloCommApp::openPanel(int panelCommand) {
  const auto panel = shell::PanelFor(panelCommand, m_nControllerType);
  // A command without a panel for this family returns before the link test, so no link message
  // appears for it.
  if (!panel || !TestLink()) return;
  if (activatePanelTitled(LoadResString(panel->titleId))) return;
  // A panel asks the controller as it opens: not between a transfer's
  // commands.
  if (m_hooks->RefuseWhileTransferRuns()) return;
  if (platform::DocTemplate* docTemplate = templateNamed(panel->documentName)) {
    if (panelCommand == shell::ID_DIRECT_MODE) m_bResizablePanelFrame = true;
    docTemplate->OpenDocumentFile(QString());
    // The panel clears the flag itself; when it did not open, no later
    // panel frame may inherit the sizing border.
    m_bResizablePanelFrame = false;
  }
}

// Compares the whole caption, so the text of titleId has to be exactly the title the panel gives
// its window. With no main window there is nothing to activate and the answer is false.
bool CTavriloCommApp::activatePanelTitled(const QString& title) {
  platform::MdiFrame* frame = GetMainWnd();
  if (!frame) return false;
  for (platform::MdiChildFrame* child : frame->MdiChildren()) {
    if (child->windowTitle() != title) continue;
    frame->ActivateChild(child);
    return true;
  }
  return false;
}

// Gives the first template with this document name, or null. The application keeps ownership, so
// the pointer must not be deleted.
platform::DocTemplate* CTavriloCommApp::templateNamed(const QString& documentName) const {
  for (const auto& docTemplate : DocTemplates()) {
    if (docTemplate->GetDocString(platform::DocTemplate::docName) == documentName) return docTemplate.get();
  }
  return nullptr;
}

void CTavriloCommApp::OnAppAbout() {
  CAboutDlg about(GetMainWnd());
  about.exec();
}

void CTavriloCommApp::SetMenuBitmaps(QMenuBar* menu, int layout) { m_hooks->SetMenuBitmaps(menu, layout); }

// ---------------------------------------------------------------------------

namespace shell {

QIcon ProgramIcon() {
  // Pictures rendered from the drawing when the program was built, each
  // read when a desktop first shows its size.
  std::vector<shell::DeferredPicture> pictures;
  for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
    const QString file = QStringLiteral(":/icons/program/kalvorin-%1.png").arg(side);
    // The function keeps its own copy of the file name, because it is called after the loop has
    // moved on.
    pictures.push_back({QSize(side, side), QIcon::Off, [file] { return QPixmap(file); }});
  }
  return shell::DeferredIcon(std::move(pictures));
}

// The 0 for an unknown family is a signal as well: InitInstance() tests for it before it uses the
// stored type.
int ParametersPerSet(int controllerType) {
  switch (controllerType) {
    case CONTROLLER_ZRB_YKD: return kParametersZrbYkd;
    case CONTROLLER_QTV: return kParametersQtv;
    case CONTROLLER_WXP: return kParametersWxp;
    default: return 0;
  }
}

QString ControllerPaneText(int controllerType) {
  switch (controllerType) {
    case CONTROLLER_ZRB_YKD: return platform::LoadResString(kPaneZrbYkd);
    case CONTROLLER_QTV: return platform::LoadResString(kPaneQtv);
    case CONTROLLER_WXP: return platform::LoadResString(kPaneWxp);
    default: return {};
  }
}

// Turns the stored address into the id of its menu command, or -1. " b " is trimmed to "b", read
// as 11 and gives ID_ADDRESS_FIRST + 11. "0x3" reads as 3 but has three characters and is refused,
// and an empty string fails the conversion.
int StartAddressCommand(const QString& storedAddress) {
  const QString digit = storedAddress.trimmed();
  bool ok = false;
  const int value = digit.toInt(&ok, 16);
  // More than one digit would put several address characters on the wire.
  if (!ok || digit.size() != 1 || value < 0 || value > 15) return -1;
  return ID_ADDRESS_FIRST + value;
}

// The way back from StartAddressCommand(), whose -1 ends in the empty text. The sixteen address
// ids must be consecutive, since the distance from the first one is the index into the digits: 10
// gives "A".
QString AddressTextOf(int commandId) {
  if (commandId < ID_ADDRESS_FIRST || commandId > ID_ADDRESS_LAST) return {};
  return QString(QLatin1Char("0123456789ABCDEF"[commandId - ID_ADDRESS_FIRST]));
}

ShellCommand ParseCommandLine(const QStringList& arguments) {
  ShellCommand command;
  // Index 0 is the program itself. The switch may stand anywhere and in either case; whatever else
  // is given counts as a file name, other switches included, and the order of the files is kept.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument.compare(QLatin1String("/dde"), Qt::CaseInsensitive) == 0 ||
        argument.compare(QLatin1String("-dde"), Qt::CaseInsensitive) == 0) {
      command.dde = true;
    } else {
      command.files << argument;
    }
  }
  return command;
}

}  // namespace shell

#pragma once
// What start-up and the application's commands need of parts that are built
// elsewhere: the communication worker and its link object, the main frame
// with its bars and status bar, the transfer engines, the classes behind the
// document and panel templates, and the menu pictures. The program wires the
// real parts in; the defaults give a working shell without a link (a plain
// main frame, no worker), and tests substitute fakes.

#include "link/JobProtocol.h"
#include "platform/docview/DocTemplate.h"
#include "shell/AppCommands.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CQtv;
class CZrb;
class CWxp;
class CTavriloCommApp;
class QMenuBar;

namespace comlink {
class CComThread;
}

namespace platform {
class MdiFrame;
}

namespace shell {

// The document and view classes of one template; empty factories mean the
// window is not available in this build.
struct TemplateClasses {
  platform::DocTemplate::DocumentFactory makeDocument;
  platform::DocTemplate::ViewFactory makeView;
};

// The transfer engines, owned with the hooks (the transfer layer builds on
// the shell, so the shell knows them only by name).
struct EngineSet {
  CQtv* qtv = nullptr;
  CZrb* zrb = nullptr;
  CWxp* wxp = nullptr;
};

class ShellHooks {
 public:
  virtual ~ShellHooks() = default;

  // Registers the document types with the desktop (per user); failures
  // are silent.
  virtual void RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>& templates);
  // Whether the code editor component can be created; reason says why not.
  virtual bool EditorComponentAvailable(QString* reason);
  // Starts the communication worker before any window exists.
  virtual comlink::CComThread* StartComThread() { return nullptr; }
  // The main frame (its creation builds the bars and opens the link);
  // nullptr ends the start. The default is a plain main window.
  virtual std::unique_ptr<platform::MdiFrame> CreateMainFrame(CTavriloCommApp& app);
  // Hands the main frame to the transfer engines.
  virtual void AttachEnginesToFrame(platform::MdiFrame& frame) { (void)frame; }

  // The transfer engines; asked once, when the application object is built.
  virtual EngineSet Engines() { return {}; }
  // The WXP engine's last received parameters as (label, value) pairs in
  // the controller's order; the WXP parameter view reads them through here
  // because the engines build on the documents.
  virtual QList<QPair<QString, QString>> ReceivedWxpParameters() const { return {}; }
  // Runs one engine operation (a Transmission command).
  virtual void RunTransfer(const TransferCall& call) { (void)call; }
  // A transfer runs (the worker's one rule: the busy flag is set or a
  // transfer's request awaits its reply): the user is told so and true
  // comes back; a command whose jobs would land in the middle of that
  // transfer, or that would change the line under it, then does nothing.
  virtual bool RefuseWhileTransferRuns();
  // Quitting while a transfer runs: its name for the question ("The
  // program send").
  virtual QString RunningTransferName() const;
  // Ends the transfer under way as its family ends a cancelled one (the
  // job on the wire stops after the command being answered, a write is
  // closed); returns what that leaves on the controller, told to the user
  // once the transfer has ended.
  virtual QString CancelRunningTransfer();
  // Once the ended transfer's last command is through: what it left, as
  // its answers tell by then (leftAtCancel: what CancelRunningTransfer said).
  virtual QString EndedTransferLeft(const QString& leftAtCancel) const { return leftAtCancel; }
  // Passes a job reply to an engine; the reply is valid only during the call.
  // The reply carries each answer's status byte besides the answers.
  virtual void PassJobResult(Engine engine, const comlink::JobReply& reply, unsigned char status) {
    (void)engine;
    (void)reply;
    (void)status;
  }
  // Controller > Autorun program: the controller's program list in autorun
  // mode. False when this build has no such dialog.
  virtual bool RunAutorunDialog() { return false; }
  // Controller > Firmware update: the firmware dialog. False when this build
  // has no such dialog.
  virtual bool RunFirmwareDialog() { return false; }

  // The serial ports the system lists (device paths); the first is the
  // port of a fresh profile.
  virtual QStringList SystemSerialPorts();

  // Whether a command can go out: the worker's serial port is open or its
  // link is not serial.
  virtual bool IsLinkUsable();
  // Posts a job to the worker with the main frame as answering window.
  virtual void PostFrameJob(const QStringList& job);

  // The bus-address text of the worker's link object ("" or "0".."F").
  virtual void SetLinkAddress(const QString& address) { (void)address; }
  // The main frame's bus-address command (32800-32815, or -1 for none).
  virtual void OnControllerAddress(int commandId) { (void)commandId; }
  // Sets the link's checksum switch (the WXP family always uses it).
  virtual void SetLinkChecksum() {}
  // The event character that ends a controller's answer.
  virtual void SetLinkEventChar(char eventChar) { (void)eventChar; }
  // The controller family the link frames its commands for.
  virtual void SetLinkControllerType(int controllerType) { (void)controllerType; }

  // A text in one pane of the main frame's status bar.
  virtual void SetStatusPaneText(int pane, const QString& text) {
    (void)pane;
    (void)text;
  }
  // Shows the module-tree bar and WXP editor bar for WXP, hides them
  // otherwise, and docks the bars of the family's row.
  virtual void ShowFamilyBars(int controllerType) { (void)controllerType; }
  // Puts the item pictures on a menu of the given layout.
  // The default reads them from the pictures folder; on the main frame's
  // own menu they stay until the language changes.
  virtual void SetMenuBitmaps(QMenuBar* menu, int layout);

  // The classes of a document or panel template.
  virtual TemplateClasses ClassesFor(unsigned templateId) {
    (void)templateId;
    return {};
  }
};

}  // namespace shell

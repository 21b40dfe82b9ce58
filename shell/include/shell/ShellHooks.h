#pragma once
// What start-up and the application's commands need of parts that are built
// elsewhere: the communication worker and its link object, the main frame
// with its bars and status bar, the transfer engines, the classes behind the
// document and panel templates, and the menu pictures. The program wires the
// real parts in; the defaults give a working shell without a link (a plain
// main frame, no worker), and tests substitute fakes.

#include "platform/docview/DocTemplate.h"

#include <QString>

#include <memory>
#include <vector>

class CComThread;
class CTavriloCommApp;
class QMenuBar;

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

class ShellHooks {
 public:
  virtual ~ShellHooks() = default;

  // Registers the document types with the desktop (per user); failures
  // are silent.
  virtual void RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>& templates);
  // Whether the code editor component can be created; reason says why not.
  virtual bool EditorComponentAvailable(QString* reason);
  // Starts the communication worker before any window exists.
  virtual CComThread* StartComThread() { return nullptr; }
  // The main frame (its creation builds the bars and opens the link);
  // nullptr ends the start. The default is a plain main window.
  virtual std::unique_ptr<platform::MdiFrame> CreateMainFrame(CTavriloCommApp& app);
  // Hands the main frame to the transfer engines.
  virtual void AttachEnginesToFrame(platform::MdiFrame& frame) { (void)frame; }

  // The bus-address text of the worker's link object ("" or "0".."F").
  virtual void SetLinkAddress(const QString& address) { (void)address; }
  // The main frame's bus-address command (32800-32815, or -1 for none).
  virtual void OnControllerAddress(int commandId) { (void)commandId; }
  // Sets the link's checksum switch (the WXP family always uses it).
  virtual void SetLinkChecksum() {}
  // The event character that ends a controller's answer.
  virtual void SetLinkEventChar(char eventChar) { (void)eventChar; }

  // A text in one pane of the main frame's status bar.
  virtual void SetStatusPaneText(int pane, const QString& text) {
    (void)pane;
    (void)text;
  }
  // Shows the module-tree bar and WXP editor bar for WXP, hides them
  // otherwise, and docks the bars of the family's row.
  virtual void ShowFamilyBars(int controllerType) { (void)controllerType; }
  // Puts the item pictures on a menu of the given layout.
  virtual void SetMenuBitmaps(QMenuBar* menu, int layout) {
    (void)menu;
    (void)layout;
  }

  // The classes of a document or panel template.
  virtual TemplateClasses ClassesFor(unsigned templateId) {
    (void)templateId;
    return {};
  }
};

}  // namespace shell

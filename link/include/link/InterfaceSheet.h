#pragma once
// The "Interface parameters" sheet: the serial page, and for QTV and WXP the
// network page. Showing a page switches the link kind to its own; OK applies
// every page that has been shown. The sheet's owner fills the pages before
// it runs and acts on them afterwards.

#include "link/UdpSetup.h"

#include <QDialog>

#include <set>

class QTabWidget;

namespace comlink {

class CComThread;
class CDlgInterface;
class CSheetPage;
class CTCPSettingsStrg;

class CInterfaceSheet : public QDialog {
  Q_OBJECT
 public:
  CInterfaceSheet(CComThread& comThread, int controllerType, QWidget* parent = nullptr,
                  UdpSetupTarget udpTarget = {});

  CDlgInterface& SerialPage() const { return *m_serial; }
  // Null for ZRB/YKD, which has no network page.
  CTCPSettingsStrg* NetworkPage() const { return m_network; }

  // Before the sheet is shown: initialises the pages and activates the
  // network page (when there is one and asked for) or the serial page.
  void Prepare(bool startOnNetworkPage);
  // The page shown last is the network page.
  bool NetworkPageShown() const;

  void accept() override;

 private:
  void activate(int index);
  CSheetPage* page(int index) const;

  QTabWidget* m_tabs = nullptr;
  CDlgInterface* m_serial = nullptr;
  CTCPSettingsStrg* m_network = nullptr;
  std::set<CSheetPage*> m_shown;
};

}  // namespace comlink

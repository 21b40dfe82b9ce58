/*
 * Shows the interface settings as a dialog with a serial page and, for controller types other than
 * CONTROLLER_ZRB_YKD, a network page. Prepare initialises the pages and activates the starting
 * one, so it has to run before the dialog is used. Each page activated is remembered in m_shown,
 * and accepting the dialog applies just those pages.
 */
#include "link/InterfaceSheet.h"

#include "link/DlgInterface.h"
#include "link/JobProtocol.h"
#include "link/LinkUiTexts.h"
#include "link/TcpSettingsPage.h"
#include "platform/StringTable.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace comlink {

CInterfaceSheet::CInterfaceSheet(CComThread& comThread, int controllerType, QWidget* parent,
                                 UdpSetupTarget udpTarget)
    : QDialog(parent) {
  using platform::LoadResString;
  setWindowTitle(LoadResString(uitext::kSheetTitle));
  auto* layout = new QVBoxLayout(this);
  m_tabs = new QTabWidget(this);
  m_serial = new CDlgInterface(comThread, controllerType, m_tabs);
  m_tabs->addTab(m_serial, LoadResString(uitext::kSerialPageTitle));
  if (controllerType != CONTROLLER_ZRB_YKD) {
    m_network = new CTCPSettingsStrg(comThread, udpTarget, m_tabs);
    m_tabs->addTab(m_network, LoadResString(controllerType == CONTROLLER_QTV ? uitext::kEthQtvPageTitle
                                                                             : uitext::kEthWxpPageTitle));
  }
  layout->addWidget(m_tabs);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CInterfaceSheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CInterfaceSheet::reject);
  for (CSheetPage* sheetPage : {static_cast<CSheetPage*>(m_serial), static_cast<CSheetPage*>(m_network)}) {
    if (!sheetPage) continue;
    // A page can close the whole sheet itself; it takes the same path as the buttons, so accepting
    // from a page also applies the shown pages.
    connect(sheetPage, &CSheetPage::endSheet, this, [this](bool accepted) {
      if (accepted)
        accept();
      else
        reject();
    });
  }
}

void CInterfaceSheet::Prepare(bool startOnNetworkPage) {
  m_serial->OnInitDialog();
  if (m_network) m_network->OnInitDialog();
  const int start = startOnNetworkPage && m_network ? 1 : 0;
  {
    // On a repeated Prepare the signal is already connected. Without the blocker a change of tab
    // would activate the page here and again below.
    const QSignalBlocker quiet(m_tabs);
    m_tabs->setCurrentIndex(start);
  }
  activate(start);
  // The unique connection keeps repeated calls of Prepare from activating a page several times per
  // tab change.
  connect(m_tabs, &QTabWidget::currentChanged, this, &CInterfaceSheet::activate, Qt::UniqueConnection);
}

bool CInterfaceSheet::NetworkPageShown() const { return m_network && m_tabs->currentWidget() == m_network; }

CSheetPage* CInterfaceSheet::page(int index) const {
  return qobject_cast<CSheetPage*>(m_tabs->widget(index));
}

void CInterfaceSheet::activate(int index) {
  if (CSheetPage* shown = page(index)) {
    m_shown.insert(shown);
    shown->OnSetActive();
  }
}

void CInterfaceSheet::accept() {
  // A page the user has not been shown is left out, so its settings are not applied unseen.
  for (CSheetPage* shown : m_shown) shown->OnApply();
  QDialog::accept();
}

}  // namespace comlink

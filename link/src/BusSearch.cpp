// The bus search of the worker: every bus address, and at each one every
// baud rate, until a controller answers the identification command.

#include "link/ComThread.h"

#include "StopLine.h"

#include "platform/Settings.h"

namespace comlink {
namespace {

// The address command of a bus address ("" or "0" to "F"); no address
// clears it.
int addressCommandOf(const QByteArray& address) {
  const qsizetype index = address.size() == 1 ? QByteArray("0123456789ABCDEF").indexOf(address.at(0)) : -1;
  return index >= 0 ? ID_CONTROLLER_ADDRESS_0 + static_cast<int>(index) : kClearAddressCommand;
}

}  // namespace

struct CComThread::SearchHit {
  QString rate;
  QString answer;
  bool settingsChanged = false;  // found with other port settings than at the start
};

void CComThread::OnSearchController(const ReplyTarget& target) {
  if (!m_port.m_bOpen) return;
  const QByteArray identify = m_port.m_nControllerType == CONTROLLER_WXP ? "IV0" : "IVR";
  const unsigned previousTimeout = m_port.m_nTimeoutMs;
  const QString startSettings = m_port.m_strSettings;
  const QByteArray startAddress = m_port.m_strAddress;
  const bool startChecksum = m_port.m_bChecksum;
  m_port.m_nTimeoutMs = m_nSearchTimeoutMs;
  // The first try at each address repeats the last one: an answer that
  // comes late to that one answers it as well.
  m_port.SetRepeatTakesLateAnswer(true);
  // A try on the wire gives way to a stop at once (StopLine).
  m_stops->SetSearching(true);
  const std::optional<SearchHit> hit = SearchBus(identify);
  m_stops->SetSearching(false);
  // An answer taken on such a repeat may have been the late one, with its
  // own still to come: the line settles now, at the search's time-out.
  if (hit) m_port.SettleLine();
  m_port.SetRepeatTakesLateAnswer(false);
  m_port.m_nTimeoutMs = previousTimeout;

  if (!hit) {
    // Nothing found: the port goes back to the settings it had, so that it
    // runs at the rate the settings and the status bar name. A search ended
    // before it had tried every address (a stop waiting to go out, the
    // user's cancel) found out nothing: the address goes back as well, and a
    // stop goes out to the address it was meant for. A search that tried
    // every address leaves none selected.
    const bool stopWaits = StopQueued();
    const bool endedEarly = stopWaits || SearchAborted() || IsClosing();
    m_bSearchEndedForStop = stopWaits;
    m_bSearchCancelled = endedEarly && !stopWaits;
    if (m_port.m_strSettings != startSettings) ReopenPort(startSettings);
    m_port.m_bChecksum = startChecksum;
    if (endedEarly) m_port.m_strAddress = startAddress;
    PublishState();
    Deliver(target, [](JobReplyReceiver& receiver) {
      receiver.OnSearchReply(false, QStringList{QString(), QString()});
    });
    if (!endedEarly) m_port.m_strAddress.clear();
    Q_EMIT busAddressSelected(endedEarly ? addressCommandOf(startAddress) : kClearAddressCommand);
    return;
  }
  m_bSearchEndedForStop = false;
  m_bSearchCancelled = false;
  if (hit->settingsChanged && m_port.m_nControllerType == CONTROLLER_WXP) {
    // Opened once more as the WXP link is opened everywhere else.
    ReopenPort(m_port.m_strSettings);
  }
  PublishState();
  const QStringList result{hit->rate, hit->answer};
  Deliver(target, [result](JobReplyReceiver& receiver) { receiver.OnSearchReply(true, result); });
  if (hit->settingsChanged) {
    using namespace platform;
    writeString(settings::ComParameter, m_port.m_strSettings);
    writeString(settings::StrgAddr, QString::fromLatin1(m_port.m_strAddress));
  }
}

// The user cancelled, a stop waits to go out (a stop comes before a search:
// the search ends at its next try), or the program is closing.
bool CComThread::SearchStopped() const { return SearchAborted() || StopQueued() || IsClosing(); }

// Each address first gets one try with the port as the previous address
// left it, then one per rate.
std::optional<CComThread::SearchHit> CComThread::SearchBus(const QByteArray& identify) {
  const QString startSettings = m_port.m_strSettings;
  for (int address = 0; address < 16; ++address) {
    if (SearchStopped()) return std::nullopt;
    if (std::optional<QString> answer = TryIdentify(identify))
      return SearchHit{CurrentRateText(), *answer, m_port.m_strSettings != startSettings};
    SelectSearchAddress(address);
    for (const QString& rate : SearchBaudRates()) {
      Q_EMIT progressStep();
      if (SearchStopped()) return std::nullopt;
      ReopenPort(SearchSettingsText(rate));
      if (std::optional<QString> answer = TryIdentify(identify))
        return SearchHit{rate, *answer, true};
    }
  }
  return std::nullopt;
}

// The identification command at the current address and rate; a controller
// that answers NAK is asked once more with the checksum, which stays on when
// it then identifies itself.
std::optional<QString> CComThread::TryIdentify(const QByteArray& identify) {
  QString answer;
  const bool answered = m_port.Transact(identify, &answer, false);
  if (answered && ContainsFamilyMark(answer)) return answer;
  if (!answered || m_port.m_nStatus != JOB_STATUS_NAK || SearchStopped()) return std::nullopt;
  m_port.m_bChecksum = true;
  if (m_port.Transact(identify, &answer, false) && ContainsFamilyMark(answer)) return answer;
  m_port.m_bChecksum = false;
  return std::nullopt;
}

// The search always selects the address it tries (an address command on
// the UI side toggles a pressed button off instead).
void CComThread::SelectSearchAddress(int address) {
  m_port.m_strAddress = QByteArray(1, "0123456789ABCDEF"[address]);
  PublishState();
  Q_EMIT busAddressSelected(ID_CONTROLLER_ADDRESS_0 + address);
}

void CComThread::ReopenPort(const QString& settings) {
  const QString portName = m_port.m_strPortName;
  const char eventChar = m_port.m_nControllerType == CONTROLLER_ZRB_YKD ? LF : ETX;
  if (m_port.m_bOpen) m_port.OpenClose(portName, settings, false, eventChar);
  m_port.OpenClose(portName, settings, false, eventChar);
}

QString CComThread::CurrentRateText() const {
  return m_port.m_bOpen ? QString::number(m_port.SerialBaudRate()) : QString();
}

}  // namespace comlink

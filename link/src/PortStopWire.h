#pragma once
// The worker's link object as a stop sees it.

#include "StopLine.h"
#include "link/ComPort.h"

#include <functional>

namespace comlink::detail {

class PortStopWire final : public StopWire {
 public:
  // tell: shows the user a text (the worker queues it to the UI thread);
  // ask: asks a yes/no question the same way, the answer coming back to
  // the worker.
  using AskFunction = std::function<void(const QString&, Answered)>;
  PortStopWire(CComPort& port, std::function<void(const QString&)> tell, AskFunction ask)
      : m_port(port), m_tell(std::move(tell)), m_ask(std::move(ask)) {}

  StopLink Link() const override;
  bool LinkUp() const override { return m_port.LinkUp(); }
  QByteArray Address() const override { return m_port.m_strAddress; }
  unsigned TimeoutMs() const override { return m_port.m_nTimeoutMs; }
  std::optional<size_t> BeginExchange(bool settle, bool& mayGo) override;
  bool WriteStop(const QByteArray& command, const QByteArray& address, int stallMs) override {
    return m_port.WriteStopFrame(command, address, stallMs);
  }
  bool OwesOnlyAnswersOf(const QByteArray& command, const QByteArray& address) const override {
    return m_port.OwesOnlyAnswersOf(command, address);
  }
  bool SettleIfQuiet() override { return m_port.SettleStopLineIfQuiet(); }
  void CollectAnswers(std::vector<StopAnswer>& answers, size_t wanted, QDeadlineTimer until, bool givesWay) override {
    if (!givesWay || !m_port.m_waitBreaks.answerWait) return m_port.CollectAnswerFrames(answers, wanted, until);
    m_port.CollectAnswerFrames(answers, wanted, until, m_port.m_waitBreaks.answerWait);
  }
  AnswerPlacement EndExchange(const AnswerKinds& kinds) override { return m_port.EndStopExchange(kinds); }
  bool LineUnquiet() const override { return m_port.LineUnquiet(); }
  void Tell(const QString& text) override { m_tell(text); }
  void Ask(const QString& question, Answered answered) override { m_ask(question, std::move(answered)); }

 private:
  CComPort& m_port;
  std::function<void(const QString&)> m_tell;
  AskFunction m_ask;
  // The user has been told that the line does not fall quiet, and it has
  // not been quiet since.
  bool m_bUnquietTold = false;
};

}  // namespace comlink::detail

#pragma once
// The receiving side of the job protocol. A window that posts requests to the
// worker derives from its Qt class and from JobReplyReceiver, overrides the
// handlers of the replies it asks for, and passes itself as the ReplyTarget:
//
//   class CMyPanel : public QWidget, public comlink::JobReplyReceiver {
//     void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
//   };
//   comThread.PostJob(comlink::ReplyTarget(this), comlink::MakeJobRequest("PANEL_POLL", {"S"}));
//
// Every handler runs on the thread that created the CComThread (the UI
// thread) while the worker waits for it to return, so at most one reply is
// in flight and a handler may post the next job of a chain. The arguments are
// valid only during the call. A reply to a window that has been destroyed, or
// that arrives once the application is closing, is dropped.

#include "link/JobProtocol.h"

#include <QObject>
#include <QPointer>

#include <concepts>

namespace comlink {

class JobReplyReceiver {
 public:
  virtual ~JobReplyReceiver() = default;

  // UM_COMTHREAD_JOB: status and reply of a job; also the firmware results
  // {"QTV_FW_LOADSYS"} / {"QTV_FW_LOADIDX"} with status 1 or 0.
  virtual void OnJobReply(unsigned char status, const JobReply& reply);
  // UM_COMTHREAD_LONG_JOB: link status and, per command, the whole frame.
  virtual void OnLongJobReply(unsigned char status, const JobReply& reply);
  // UM_PORT_OPENED: the serial port open (or close) request's result.
  virtual void OnPortOpened(bool success);
  // UM_SINGLE_CMD_REPLY: status byte (255 after a failure) and answer.
  virtual void OnSingleCommandReply(unsigned char status, const QString& answer);
  // UM_IFACE_INFO_REPLY: the three interface setting answers.
  virtual void OnInterfaceInfoReply(const QStringList& answers);
  // UM_SEARCH_REPLY: found flag and {baud rate text, identification answer}.
  virtual void OnSearchReply(bool found, const QStringList& result);
  // UM_COMTHREAD_AXIS_INFO: link status and the items "command;answer", or
  // nullptr when a query failed.
  virtual void OnAxisInfoReply(unsigned char status, const QStringList* items);
  // UM_COMTHREAD_DELAY: the milliseconds waited.
  virtual void OnDelayDone(unsigned milliseconds);

  // Whether this receiver tells the user itself when the serial device goes
  // away during one of its jobs (the reply's LinkLoss); the worker then
  // says nothing of its own.
  virtual bool ReportsLinkLoss() const { return false; }

 protected:
  JobReplyReceiver() = default;
  JobReplyReceiver(const JobReplyReceiver&) = default;
  JobReplyReceiver& operator=(const JobReplyReceiver&) = default;
};

// The window that is to get a reply: the receiver, watched by a QPointer on
// its QObject side so that a reply to a destroyed window is dropped.
class ReplyTarget {
 public:
  ReplyTarget() = default;  // no window: the reply is dropped
  template <class Window>
    requires std::derived_from<Window, QObject> && std::derived_from<Window, JobReplyReceiver>
  explicit ReplyTarget(Window* window)
      : m_object(window), m_receiver(window), m_bReportsLinkLoss(window && window->ReportsLinkLoss()) {}

  // Only on the receiver's own thread: the receiver, or nullptr when the
  // window is gone.
  JobReplyReceiver* Receiver() const { return m_object ? m_receiver : nullptr; }
  bool IsSet() const { return m_receiver != nullptr; }
  // Asked when the target was made, on the receiver's thread.
  bool ReportsLinkLoss() const { return m_bReportsLinkLoss; }
  // This one request's receiver tells the user itself when the serial
  // device goes away during it (the reply's m_bLossLeftToReceiver).
  void ReportLinkLoss() { m_bReportsLinkLoss = m_receiver != nullptr; }

 private:
  QPointer<QObject> m_object;
  JobReplyReceiver* m_receiver = nullptr;
  bool m_bReportsLinkLoss = false;
};

}  // namespace comlink

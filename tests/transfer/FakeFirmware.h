/*
 * Stands in for the link and the dialog of the firmware chains, so that a session can run without
 * a controller or a window. What a session posts or sets is written down by the link, what it
 * shows goes to the dialog, and a test reads both afterwards. Nothing is answered or timed here:
 * after each request the chain rests until the test passes in a reply.
 */
#pragma once
// The firmware chains' services as recording fakes: a link that keeps every
// request and setting in order (the test feeds the replies back by hand), and
// a dialog that keeps every write of the chains and the worker.

#include "transfer/FirmwareSession.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <atomic>

namespace transfertest {

class FakeFirmwareLink final : public transfer::FirmwareLink {
 public:
  bool linkUsable = true;
  QByteArray address = "3";
  // Shared by all the calls below, so the order between jobs, delays and settings can be checked,
  // which the separate job list cannot show.
  QStringList events;                    // "job NAME CMD...", "long ...", "delay MS", "timeout MS", ...
  QList<comlink::JobRequest> jobs;       // plain and long jobs in order
  // The link takes over the record, and only the latest one is kept.
  std::unique_ptr<comlink::QtvFirmwareRecord> qtvRecord;

  bool IsLinkUsable() const override { return linkUsable; }
  QByteArray Address() const override { return address; }
  void PostJob(const comlink::JobRequest& request) override {
    jobs.append(request);
    events.append(QStringLiteral("job ") + request.value(0));
  }
  void PostLongJob(const comlink::JobRequest& request) override {
    jobs.append(request);
    events.append(QStringLiteral("long ") + request.value(0));
  }
  // Only noted down; no time passes, so tests with long delays stay quick.
  void PostDelay(unsigned milliseconds) override { events.append(QStringLiteral("delay %1").arg(milliseconds)); }
  void PostQtvFirmware(std::unique_ptr<comlink::QtvFirmwareRecord> record) override {
    // The kind must be read before the next line moves the record away.
    events.append(QStringLiteral("qtv %1").arg(record->kind));
    qtvRecord = std::move(record);
  }
  void PostEraseIndexer(unsigned bits) override { events.append(QStringLiteral("erase %1").arg(bits)); }
  void SetTimeoutMs(unsigned milliseconds) override { events.append(QStringLiteral("timeout %1").arg(milliseconds)); }
  void SetAddress(const QByteArray& a) override { events.append(QStringLiteral("address ") + QString::fromLatin1(a)); }
  void SetEventChar(char c) override { events.append(QStringLiteral("eventchar %1").arg(int(c))); }

  // The command is the second element of a request, behind the job name. Without any job the
  // result is an empty string.
  QString lastCommand() const { return jobs.isEmpty() ? QString() : jobs.last().value(1); }
};

class FakeFirmwareDialog final : public comlink::FirmwareDialogSink {
 public:
  // Texts, marks and states are kept by control id, and a later write replaces the earlier one, so
  // a test sees the final state.
  QHash<int, QString> texts;
  QHash<int, comlink::FirmwareMark> marks;
  QHash<int, bool> enabled;
  int steps = 0;
  bool progressShown = false;
  QPair<int, int> range;

  void StepProgress() override { ++steps; }
  void SetProgressPos(int) override {}
  void SetProgressRange(int lower, int upper) override { range = {lower, upper}; }
  void SetProgressStep(int) override {}
  void ShowProgress(bool visible) override { progressShown = visible; }
  void SetControlText(int id, const QString& text) override { texts[id] = text; }
  void SetMark(int id, comlink::FirmwareMark mark) override { marks[id] = mark; }
  void EnableControl(int id, bool on) override { enabled[id] = on; }

  bool buttonsEnabled() const {
    for (int id = comlink::IDC_FW_FIRST_BUTTON; id <= comlink::IDC_FW_LAST_BUTTON; ++id)
      if (!enabled.value(id, true)) return false;
    // A control that was never written to counts as enabled. The result is therefore false only if
    // the last write to a button in the range, or to the close button, switched it off.
    return enabled.value(comlink::IDC_FW_CLOSE, true);
  }
};

struct FakeFirmware {
  FakeFirmwareLink link;
  FakeFirmwareDialog dialog;
  std::atomic<bool> busy{false};
  // Has to stay the last member: it is built from the three above, which must exist before it and
  // outlive it.
  transfer::FirmwareSession session{link, dialog, &busy};
};

}  // namespace transfertest

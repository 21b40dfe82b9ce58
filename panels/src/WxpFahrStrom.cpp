/*
 * Edits the currents, boost mode, step resolution, delay and direction of two axes at a time, in
 * two slots that stand for axes 1 and 2 or 3 and 4. ReadCurrents closes both slots and posts a
 * read; its reply fills the slots and opens them again. Save posts the writes and, once they are
 * acknowledged, a store. A ReadValue beside each slider and spin keeps what was read apart from
 * what the user set. m_present, m_read and m_bSaving together decide whether a slot may be saved.
 */
#include "panels/AnswerDecoders.h"
#include "panels/PanelTextsStatus.h"
#include "panels/WxpFahr.h"
#include "PanelControls.h"

#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace panels {

using namespace controls;

namespace {

// Per slot: sliders stop/run/boost, the four value fields and their spins,
// the save button and the group box.
constexpr std::array<int, 2> kFirstSlider = {1490, 1493};
constexpr std::array<int, 2> kFirstField = {1496, 1500};
constexpr std::array<int, 2> kFirstSpin = {1504, 1508};
constexpr std::array<int, 2> kSave = {1512, 1513};
constexpr std::array<int, 2> kGroup = {1516, 1517};
// Each slot has 3 sliders with 6 scale labels, so slot 0 uses 1533 to 1550 and slot 1 starts at
// 1551.
constexpr std::array<int, 2> kFirstScale = {1533, 1551};
constexpr int kPair12 = 1514, kPair34 = 1515;
// Spin rows: boost mode, step resolution, delay, direction.
enum SpinRow { kBoost = 0, kStepRes = 1, kDelay = 2, kDirection = 3 };

}  // namespace

CWxpFahrStrom::CWxpFahrStrom(PanelLink& link, CWxpFahrMain& host) : CPanelPage(link, &host), m_host(host) {
  setObjectName(QStringLiteral("162"));
  m_nModule = host.m_nModule;
  m_nAxes = host.m_nAxes;
  m_strStageTypes = host.m_strStageTypes.toUpper();
  buildControls();
  // The slots open when their read has answered.
  enableSlot(0, false);
  enableSlot(1, false);
}

void CWxpFahrStrom::buildControls() {
  auto* grid = new QGridLayout(this);
  auto text = [](unsigned id) { return platform::LoadResString(id); };
  for (int slot = 0; slot < 2; ++slot) {
    const std::size_t s = std::size_t(slot);
    auto* group = named(new QGroupBox(text(10854 + unsigned(slot)), this), kGroup[s]);
    auto* layout = new QGridLayout(group);
    for (int i = 0; i < 3; ++i) {
      layout->addWidget(label(group, 1518 + 3 * slot + i, text(10856 + unsigned(i))), 0, i);
      QSlider* slider = controls::slider(group, kFirstSlider[s] + i, Qt::Vertical, text(10856 + unsigned(i)));
      slider->setInvertedAppearance(true);  // position 0 at the top: the highest current
      slider->setToolTip(QStringLiteral("0 mA"));
      // The handler looks up m_anMax when the slider moves, not when it is connected, because
      // ReadCurrents changes the maximum with the stage model.
      connect(slider, &QSlider::valueChanged, slider, [this, slider, slot](int position) {
        slider->setToolTip(CurrentTipText(m_anMax[std::size_t(slot)], position));
      });
      m_currentValues[s][std::size_t(i)] = platform::ReadValue(slider);
      // The slider with its six scale labels beside it, the lowest at the bottom.
      auto* cell = new QWidget(group);
      auto* row = new QHBoxLayout(cell);
      row->setContentsMargins(0, 0, 0, 0);
      row->addWidget(slider);
      auto* scale = new QVBoxLayout;
      for (int k = 5; k >= 0; --k) scale->addWidget(label(cell, kFirstScale[s] + 6 * i + k, QStringLiteral("0.00")));
      row->addLayout(scale);
      layout->addWidget(cell, 1, i);
    }
    static const unsigned kSpinLabels[] = {10859, 10860, 10861};
    for (int row = 0; row < 4; ++row) {
      const QString caption = row < 3 ? text(kSpinLabels[row]) : QStringLiteral("Vorzugsdrehr.:");
      layout->addWidget(label(group, (slot == 0 ? 1525 : 1529) + row, caption), 2 + row, 0);
      layout->addWidget(edit(group, kFirstField[s] + row, caption, true), 2 + row, 1);
      auto* spin = named(new QSpinBox(group), kFirstSpin[s] + row);
      spin->setAccessibleName(caption);
      // The 15 for the step resolution is only a first limit; ReadCurrents sets the one of the
      // stage model, which may differ between the slots.
      spin->setRange(0, row == kBoost ? 2 : row == kDelay ? 2000 : row == kDirection ? 1 : 15);
      connect(spin, &QSpinBox::valueChanged, this, [this, slot, row] { updateSpinText(slot, row); });
      m_spinValues[s][std::size_t(row)] = platform::ReadValue(spin);
      layout->addWidget(spin, 2 + row, 2);
    }
    QPushButton* save = button(group, kSave[s], text(10850 + unsigned(slot)));
    connect(save, &QPushButton::clicked, this, [this, slot] { Save(slot); });
    layout->addWidget(save, 6, 0, 1, 3);
    grid->addWidget(group, 0, slot);
  }
  auto* pair12 = named(new QRadioButton(text(10852), this), kPair12);
  auto* pair34 = named(new QRadioButton(text(10853), this), kPair34);
  pair12->setChecked(true);
  pair34->setEnabled(m_nAxes > 2);
  // Qt sends clicked for a user's click but not for setChecked, so the preselection above starts
  // no read. Clicking the pair already chosen reads it again.
  connect(pair12, &QRadioButton::clicked, this, [this] { choosePair(true); });
  connect(pair34, &QRadioButton::clicked, this, [this] { choosePair(false); });
  grid->addWidget(pair12, 1, 0);
  grid->addWidget(pair34, 1, 1);
}

void CWxpFahrStrom::OnEnable(bool enabled) {
  // Every time the page is enabled the slots are read afresh, and edits not yet saved are lost.
  if (enabled) ReadCurrents();
}

void CWxpFahrStrom::choosePair(bool axes12) {
  m_bAxes12 = axes12;
  const QString to1 = axes12 ? QStringLiteral("1") : QStringLiteral("3");
  const QString to2 = axes12 ? QStringLiteral("2") : QStringLiteral("4");
  // For axes 3 and 4 every "1" in the text becomes "3" and every "2" becomes "4". The callers
  // start from the resource text each time, since a text already changed has no 1 or 2 left to
  // replace.
  auto relabel = [&](QString text) { return text.replace(u'1', to1).replace(u'2', to2); };
  for (int slot = 0; slot < 2; ++slot) {
    control<QPushButton>(this, kSave[std::size_t(slot)])->setText(relabel(platform::LoadResString(10850 + unsigned(slot))));
    control<QGroupBox>(this, kGroup[std::size_t(slot)])->setTitle(relabel(platform::LoadResString(10854 + unsigned(slot))));
  }
  // The titles are fresh again, so the next ReadCurrents may append the model text. It clears the
  // flag afterwards, or each further read would append the text once more.
  m_bTitleModel = true;
  ReadCurrents();
}

void CWxpFahrStrom::ReadCurrents() {
  // The plan fixes which axes the slots stand for and which of them are present. It goes with the
  // read until the reply, because the user may choose the other pair in between.
  const CurrentReadPlan plan = PlanCurrentRead(m_nModule, m_nAxes, m_bAxes12, m_strStageTypes);
  for (int slot = 0; slot < 2; ++slot) {
    const std::size_t s = std::size_t(slot);
    m_present[s] = plan.present[s];
    m_model[s] = AxisTypeChar(m_strStageTypes, plan.axes[s]);
    if (const std::optional<StageModel> model = StageModelOf(m_model[s])) {
      m_anMax[s] = model->sliderMax;
      m_spinValues[s][kStepRes].SetRange(0, slot == 0 ? model->stepMaxSlot1 : model->stepMaxSlot2);
      if (m_bTitleModel && plan.present[s]) {
        QGroupBox* group = control<QGroupBox>(this, kGroup[s]);
        group->setTitle(group->title() + QString::fromLatin1(model->text));
      }
      for (int i = 0; i < 3; ++i) {
        control<QSlider>(this, kFirstSlider[s] + i)->setTickInterval(model->tick);
        platform::ReadValue& current = m_currentValues[s][std::size_t(i)];
        current.SetRange(0, model->sliderMax);
        // The sliders run backwards, so the highest position is the one for 0 A.
        current.ShowUnread(model->sliderMax);
      }
    }
  }
  m_bTitleModel = false;
  setScales();
  // Nothing can be edited or saved before the controller's values are in:
  // a slider at its maximum would write 0 A.
  m_read = {false, false};
  enableSlot(0, false);
  enableSlot(1, false);
  // With neither axis present nothing is posted and both slots stay closed.
  if (!plan.present[0] && !plan.present[1]) return;
  // Queued before the post, so the plan is in place whenever the reply comes. Replies take plans
  // from the front, so one plan must go in for each read posted.
  m_pendingReads.push_back(plan);
  m_link.Post(this, QStringLiteral("WXP_STROM_READ"), CurrentReadCommands(plan));
}

void CWxpFahrStrom::setScales() {
  double step = 0.0;  // a slot without a known model keeps the step before it
  for (int slot = 0; slot < 2; ++slot) {
    const std::size_t s = std::size_t(slot);
    if (const std::optional<StageModel> model = StageModelOf(m_model[s])) step = model->scaleStep;
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 6; ++k) {
        // With a step of 0.5 the labels run from 0.00 at k = 0 to 2.50 at k = 5, which stands at
        // the top.
        control<QLabel>(this, kFirstScale[s] + 6 * i + k)->setText(QString::asprintf("%0.2f", k * step));
      }
    }
  }
}

// Closing a slot also wipes its values; opening it leaves them alone. The save button follows
// CanSave, so m_read must be set before a slot is opened.
void CWxpFahrStrom::enableSlot(int slot, bool present) {
  const std::size_t s = std::size_t(slot);
  if (!present) {
    for (platform::ReadValue& current : m_currentValues[s]) current.ShowUnread(current.Maximum());
    for (int row = 0; row < 4; ++row) control<QLineEdit>(this, kFirstField[s] + row)->clear();
  }
  for (int i = 0; i < 3; ++i) control<QWidget>(this, kFirstSlider[s] + i)->setEnabled(present);
  for (int row = 0; row < 4; ++row) control<QWidget>(this, kFirstSpin[s] + row)->setEnabled(present);
  control<QWidget>(this, kSave[s])->setEnabled(present && CanSave(slot));
  const std::optional<StageModel> model = StageModelOf(m_model[s]);
  // Has to follow the loop over the spins, which has just enabled the delay spin as well.
  if (present && model && model->delay == DelayList::None) control<QWidget>(this, kFirstSpin[s] + kDelay)->setEnabled(false);
}

// Puts the meaning of a spin's position into the field beside it. Step resolution and delay depend
// on the stage type, so m_model must be set before the text is made.
void CWxpFahrStrom::updateSpinText(int slot, int row) {
  const std::size_t s = std::size_t(slot);
  const int position = control<QSpinBox>(this, kFirstSpin[s] + row)->value();
  QString text;
  switch (row) {
    case kBoost: text = BoostModeText(position); break;
    case kStepRes: text = StepResolutionText(m_model[s], position); break;
    case kDelay: text = BoostDelayText(m_model[s], position); break;
    default: text = DirectionText(position); break;
  }
  control<QLineEdit>(this, kFirstField[s] + row)->setText(text);
}

// A value that was not read shows 0 A or position 0 and is not saved
// unless the user sets it.
void CWxpFahrStrom::showSlotValues(int slot, const AxisCurrents& values) {
  const std::size_t s = std::size_t(slot);
  for (std::size_t i = 0; i < 3; ++i) {
    platform::ReadValue& current = m_currentValues[s][i];
    // With a maximum of 2500 a current of 700 puts the slider at 1800; the 700 itself is passed
    // along as the value read.
    if (const std::optional<int> c = values.currents[i]) current.ShowRead(m_anMax[s] - *c, *c);
    else current.ShowUnread(m_anMax[s]);
  }
  const std::optional<int> code = values.stepCode;
  // One step code holds both resolution and direction. It is split into two positions here, while
  // the array below gives both spins the whole code. On saving, SlotValues makes one code again
  // from the value read, both positions and both change flags.
  const std::array<std::optional<int>, 4> positions = {
      values.boostMode, code ? std::optional(StepResolutionOf(*code)) : std::nullopt, values.delay,
      code ? std::optional(DirectionOf(*code)) : std::nullopt};
  const std::array<std::optional<int>, 4> read = {values.boostMode, code, values.delay, code};
  for (int row = 0; row < 4; ++row) {
    const std::size_t r = std::size_t(row);
    QSpinBox* spin = control<QSpinBox>(this, kFirstSpin[s] + row);
    // While signals are blocked the valueChanged handler does not run, so the text is set by the
    // call below. That call is also needed when the position stays the same, as Qt then sends no
    // signal.
    const QSignalBlocker blocker(spin);
    if (positions[r]) m_spinValues[s][r].ShowRead(*positions[r], *read[r]);
    else m_spinValues[s][r].ShowUnread(0);
    updateSpinText(slot, row);
  }
}

AxisCurrents CWxpFahrStrom::SlotValues(int slot) const {
  const std::size_t s = std::size_t(slot);
  const int maximum = m_anMax[s];
  AxisCurrents values;
  for (std::size_t i = 0; i < 3; ++i) {
    // Turns the position back into a current, the reverse of showSlotValues: 2500 - 1800 = 700.
    values.currents[i] = m_currentValues[s][i].ToWrite([maximum](int position) { return maximum - position; });
  }
  const auto& spins = m_spinValues[s];
  values.boostMode = spins[kBoost].ToWrite();
  values.delay = spins[kDelay].ToWrite();
  // Both spins of the step code hold the code as read.
  values.stepCode = StepCodeToWrite(spins[kStepRes].Read(), spins[kStepRes].UserChanged(),
                                    spins[kDirection].UserChanged(), spins[kStepRes].Position(),
                                    spins[kDirection].Position());
  return values;
}

bool CWxpFahrStrom::CanSave(int slot) const {
  const std::size_t s = std::size_t(slot);
  // m_bSaving is shared by both slots, so a save of one also holds back the other.
  return m_present[s] && m_read[s] && !m_bSaving;
}

// The writes go first; "SA" stores them in flash only when every one was
// acknowledged.
void CWxpFahrStrom::Save(int slot) {
  if (!CanSave(slot)) return;
  // Slot 1 of the second pair is axis 3 + 1 = 4.
  const int axis = (m_bAxes12 ? 1 : 3) + slot;
  const QStringList commands = CurrentSaveCommands(m_nModule, axis, SlotValues(slot));
  if (commands.isEmpty()) return;  // nothing read and nothing set: nothing to write or store
  // Set before the buttons are updated, because CanSave reads it.
  m_bSaving = true;
  updateSaveButtons();
  m_link.Post(this, QStringLiteral("WXP_STROM_SAVE"), commands);
}

// A save runs to its end before the next can start: both buttons wait.
void CWxpFahrStrom::updateSaveButtons() {
  for (int slot = 0; slot < 2; ++slot) control<QWidget>(this, kSave[std::size_t(slot)])->setEnabled(CanSave(slot));
}

namespace {

// The job as a whole can be acknowledged while a single command in it was refused, so both are
// checked; a negative index means no answer was refused.
bool Acknowledged(unsigned char status, const comlink::JobReply& reply) {
  return status == comlink::JOB_STATUS_ACK && reply.FirstRefusedAnswer() < 0;
}

}  // namespace

void CWxpFahrStrom::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  const QString job = reply.value(0);
  // Each read's reply is decoded by the plan it was posted with.
  std::optional<CurrentReadPlan> plan;
  // The plan is taken off the queue before Admit is asked. A reply turned down there would
  // otherwise leave its plan in front, and the next reply would be decoded by the wrong one.
  if (job == QStringLiteral("WXP_STROM_READ") && !m_pendingReads.empty()) {
    plan = m_pendingReads.front();
    m_pendingReads.pop_front();
  }
  if (!m_link.Admit(status, reply)) return;
  if (job == QStringLiteral("WXP_STROM_SAVE") || job == QStringLiteral("WXP_STROM_STORE")) {
    saveReplied(job, Acknowledged(status, reply));
    return;
  }
  if (!plan) return;
  // A reply of a pair no longer shown is not put on the slots; a refused
  // read leaves the slots without values, so they cannot be saved.
  const CurrentReadPlan shown = PlanCurrentRead(m_nModule, m_nAxes, m_bAxes12, m_strStageTypes);
  // If the user goes to axes 3 and 4 while the read of 1 and 2 is under way, that reply is dropped
  // here; the read posted by the change fills the slots.
  if (plan->axes != shown.axes || !Acknowledged(status, reply)) return;
  const auto values = DecodeCurrentRead(*plan, reply, reply.m_answerStatus);
  for (int slot = 0; slot < 2; ++slot) {
    const std::size_t s = std::size_t(slot);
    // Each slot opens by itself: one without decoded values stays closed while the other can be
    // edited.
    if (!values[s] || !plan->present[s]) continue;
    showSlotValues(slot, *values[s]);
    m_read[s] = true;
    enableSlot(slot, true);
  }
}

// Runs once for the writes and, if they were acknowledged, again for the store. Between the two
// m_bSaving stays set, so neither slot can start another save. A refusal at either stage ends the
// save, frees the buttons and tells the user; refused writes are not followed by a store.
void CWxpFahrStrom::saveReplied(const QString& job, bool acknowledged) {
  if (acknowledged && job == QStringLiteral("WXP_STROM_SAVE")) {
    m_link.Post(this, QStringLiteral("WXP_STROM_STORE"), {QStringLiteral("SA")});
    return;
  }
  m_bSaving = false;
  updateSaveButtons();
  if (!acknowledged) platform::AfxMessageBox(IDS_STAGE_WRITE_FAILED,
                                             platform::MB_OK | platform::MB_ICONWARNING | platform::MB_REPORT);
}

}  // namespace panels

/*
 * Plots the position of one axis, or the path of two, as it is polled from the controller, above a
 * strip of controls at the bottom right. OnInitialUpdate asks for the axis information; its reply
 * fills the axis lists, creates the plot and starts m_poll. From then on a tick posts a DATA job,
 * and onPositions adds the answer to the curve and arms the next tick. The divisor boxes show
 * display units, while the plot and the settings hold steps; m_adFactor converts between them, so
 * it has to be current before OnSet reads the boxes.
 */
#include "panels/ShowPosition.h"

#include "link/ComThread.h"
#include "link/ControllerQueries.h"
#include "motiondesigner/AxisConfig.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "platform/docview/MdiChildFrame.h"
#include "shell/TavriloCommApp.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace panels {

namespace {

namespace settings = platform::settings;
using motiondesigner::CDoublePoint;

constexpr unsigned IDS_CLOSE = 10660;  // ... 10665: texts of 1335 to 1340
constexpr unsigned IDS_DIVISOR_INVALID = 10666;
constexpr int IDC_DIV_X = 1333;
constexpr int IDC_DIV_Y = 1334;
constexpr int IDC_CLOSE = 1335;
constexpr int IDC_SET = 1339;
constexpr int IDC_CLEAR = 1340;
constexpr int IDC_SPIN = 1341;
constexpr int IDC_INTERVAL = 1342;
constexpr int IDC_SHOW_X = 1345;
constexpr int IDC_SHOW_Y = 1346;
constexpr int kStripHeight = 56;
// Sent as the job's name and returned as the reply's first item, by which OnJobReply picks the
// handler.
const char* const kDataJob = "DATA";
const char* const kFactorJobX = "CHKBOX X";
const char* const kFactorJobY = "CHKBOX Y";

// The controls' places from the view's bottom-right corner at scale 1:
// distance of the left edge from the right, of the top edge from the bottom.
struct Anchor {
  int id;
  int fromRight;
  int fromBottom;
  int width;
  int height;
};

// Entries with the same fromRight form one column and must have the same width, because
// anchorWidth takes the first match.
constexpr Anchor kAnchors[] = {
    {1343, 820, 50, 60, 22},  {IDC_SHOW_X, 760, 50, 80, 22}, {1344, 820, 26, 60, 22},
    {IDC_SHOW_Y, 760, 26, 80, 22}, {1338, 670, 50, 110, 44}, {IDC_SPIN, 555, 40, 70, 24},
    {1336, 475, 50, 60, 22},  {IDC_DIV_X, 410, 50, 100, 22}, {1337, 475, 26, 60, 22},
    {IDC_DIV_Y, 410, 26, 100, 22}, {IDC_SET, 300, 50, 60, 44}, {IDC_CLEAR, 230, 50, 105, 44},
    {IDC_CLOSE, 115, 50, 105, 44},
};

double UsableFactor(double factor) { return motiondesigner::UsableUnit(factor); }

// A missing setting reads as the fallback; one whose value is not above zero is replaced by it.
double StoredScale(const platform::SettingKey& key, const char* fallback) {
  const double value = motiondesigner::LeadingNumber(platform::readString(key, QString::fromLatin1(fallback)));
  return value > 0 ? value : QString::fromLatin1(fallback).toDouble();
}

double DisplayScale(bool horizontal) {
  CTavriloCommApp* app = CTavriloCommApp::instance();
  return app ? (horizontal ? app->m_dScaleX : app->m_dScaleY) : 1.0;
}

// Cuts towards zero: 6.25 gives 6. Converting a double beyond the int range is undefined, so the
// value is limited first, and infinities and NaN become 0.
int Truncated(double value) { return std::isfinite(value) ? int(std::clamp(std::trunc(value), -1e9, 1e9)) : 0; }

}  // namespace

// ---- Plain functions ----

PositionPlotConfig ParsePositionPlotConfig(const QStringList& items, int family) {
  // Reads the items in order: the axis count, for CONTROLLER_WXP one item per module starting with
  // IA, then factor X and, with two or more axes, factor Y, start X and start Y; with a single
  // axis just start X follows. With two axes and two IA items, the factors are items 3 and 4 and
  // the start is items 5 and 6.
  PositionPlotConfig config;
  if (items.isEmpty()) return config;
  using motiondesigner::ItemAnswer;
  using motiondesigner::LeadingNumber;
  const auto answer = [&](qsizetype index) { return index < items.size() ? ItemAnswer(items[index]) : QString(); };
  config.axes = motiondesigner::LeadingInteger(answer(0));
  const bool twoAxes = config.axes >= 2;
  qsizetype first = 1;
  if (family == comlink::CONTROLLER_WXP) {
    for (; first < items.size() && items[first].startsWith(QLatin1String("IA")); ++first) {
      const int axes = std::min(comlink::ModuleAxisCount(answer(first)), 127);
      for (int axis = 1; axis <= axes; ++axis) {
        // first is both the item's index and the module's number, as the modules begin at item 1:
        // the second axis of the third module is 3.2.
        const QString name = QStringLiteral("%1.%2").arg(first).arg(axis);
        if (twoAxes) {
          config.namesX << name;
          config.namesY << name;
        } else if (axis == 1) {
          config.namesX << name;
        }
      }
    }
  } else {
    // At least one name is listed even for a count of 0, so the X box has an axis to poll.
    for (int axis = 1; axis <= std::min(std::max(config.axes, 1), 127); ++axis) {
      config.namesX << QString::number(axis);
      if (twoAxes) config.namesY << QString::number(axis);
    }
  }
  config.factorX = UsableFactor(LeadingNumber(answer(first)));
  if (twoAxes) {
    config.factorY = UsableFactor(LeadingNumber(answer(first + 1)));
    config.start = {LeadingNumber(answer(first + 2)), LeadingNumber(answer(first + 3))};
  } else {
    config.start = {LeadingNumber(answer(first + 1)), 0.0};
  }
  return config;
}

// Adds a point unless it equals the last one, and drops the oldest at the limit. onPositions takes
// the result as moved or at rest.
bool AppendPathPoint(QVector<CDoublePoint>& curve, CDoublePoint point) {
  if (!curve.isEmpty() && !(curve.last() != point)) return false;
  if (curve.size() >= kMaxPathPoints) curve.removeFirst();
  curve.append(point);
  return true;
}

std::optional<double> StepFromDivisor(const QString& box, double factor) {
  bool ok = false;
  const double value = box.trimmed().toDouble(&ok);
  if (!ok || !(value > 0) || !std::isfinite(value)) return std::nullopt;
  return std::max(1.0, std::trunc(value / UsableFactor(factor)));
}

// ---- The panel ----

CShowPosition::CShowPosition(JobPoster& poster)
    : m_link(poster, LinkErrorPolicy::CloseFrame, [this] { closeFrame(); }),
      m_timers([this](int id) {
        if (id == ID_TIMER_POSITION_POLL) m_poll.Tick();
      }, this),
      m_poll(m_timers, ID_TIMER_POSITION_POLL,
             {[this] { return m_spinInterval->value(); }, [] { return !TransferBusy(); },
              [this] { postPositions(); }}) {
  setObjectName(QStringLiteral("130"));
  m_link.OnGaveWayToStop(ResumePolling(m_poll, QString::fromLatin1(kDataJob)));
  setMouseTracking(true);
  buildControls();
  m_link.OnClosing([this] {
    m_poll.Stop();
    m_timers.KillAll();
  });
  resize(sizeHint());
}

CShowPosition::~CShowPosition() = default;

int CShowPosition::stripWidth() const {
  const std::vector<StripColumn> columns = stripColumns();
  return columns.empty() ? 0 : columns.back().left;
}

// Wide enough for the whole strip with a margin on its left.
QSize CShowPosition::sizeHint() const { return QSize(std::max(860, stripWidth() + 40), 480); }

QSize CShowPosition::minimumSizeHint() const { return QSize(stripWidth() + 40, kStripHeight + 60); }

void CShowPosition::buildControls() {
  // The object name is the control's id; the strip layout finds its controls by it, so the ids
  // must match kAnchors.
  auto named = [](QWidget* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
  };
  m_btnClose = static_cast<QPushButton*>(named(new QPushButton(this), IDC_CLOSE));
  m_btnSet = static_cast<QPushButton*>(named(new QPushButton(this), IDC_SET));
  m_btnClear = static_cast<QPushButton*>(named(new QPushButton(this), IDC_CLEAR));
  m_editDivX = static_cast<QLineEdit*>(named(new QLineEdit(this), IDC_DIV_X));
  m_editDivY = static_cast<QLineEdit*>(named(new QLineEdit(this), IDC_DIV_Y));
  m_editDivX->setAccessibleName(QStringLiteral("Divisor X"));
  m_editDivY->setAccessibleName(QStringLiteral("Divisor Y"));
  m_spinInterval = static_cast<QSpinBox*>(named(new QSpinBox(this), IDC_SPIN));
  m_spinInterval->setRange(kMinUpdateMs, kMaxUpdateMs);
  m_spinInterval->setAccessibleName(QStringLiteral("Update time in ms"));
  if (QLineEdit* edit = m_spinInterval->findChild<QLineEdit*>()) edit->setObjectName(QString::number(IDC_INTERVAL));
  m_comboX = static_cast<QComboBox*>(named(new QComboBox(this), IDC_SHOW_X));
  m_comboY = static_cast<QComboBox*>(named(new QComboBox(this), IDC_SHOW_Y));
  m_comboX->setAccessibleName(QStringLiteral("Show X"));
  m_comboY->setAccessibleName(QStringLiteral("Show Y"));
  const int labelIds[] = {1336, 1337, 1338, 1343, 1344};
  for (std::size_t i = 0; i < m_labels.size(); ++i) {
    m_labels[i] = static_cast<QLabel*>(named(new QLabel(this), labelIds[i]));
  }
  m_labels[3]->setText(QStringLiteral("Show X:"));
  m_labels[4]->setText(QStringLiteral("Show Y:"));
  connect(m_btnClose, &QPushButton::clicked, this, [this] {
    m_poll.Stop();
    closeFrame();
  });
  connect(m_btnSet, &QPushButton::clicked, this, [this] { OnSet(); });
  connect(m_btnClear, &QPushButton::clicked, this, [this] { OnClearView(); });
  // activated comes from the user alone, so filling the boxes in applyConfiguration posts no
  // factor job.
  connect(m_comboX, &QComboBox::activated, this, [this] { onAxisChosen(0); });
  connect(m_comboY, &QComboBox::activated, this, [this] { onAxisChosen(1); });
  // A new update time takes effect at once.
  connect(m_spinInterval, &QSpinBox::valueChanged, this, [this] {
    // While unarmed, for instance with a request out, the poll reads the new value when it is next
    // armed.
    if (m_poll.IsArmed()) m_timers.SetTimer(ID_TIMER_POSITION_POLL, m_spinInterval->value());
  });
  // Texts first, because the column widths depend on them.
  setTexts();
  layoutControls();
}

void CShowPosition::setTexts() {
  // Position i belongs to text IDS_CLOSE + i and to control 1335 + i; a null marks a place held by
  // the other kind of control.
  QPushButton* buttons[] = {m_btnClose, nullptr, nullptr, nullptr, m_btnSet, m_btnClear};
  QLabel* labels[] = {nullptr, m_labels[0], m_labels[1], m_labels[2], nullptr, nullptr};
  for (unsigned i = 0; i < 6; ++i) {
    const QString text = platform::LoadResString(IDS_CLOSE + i).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (buttons[i]) {
      buttons[i]->setText(text);
      buttons[i]->setAccessibleName(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    if (labels[i]) labels[i]->setText(text);
  }
}

std::vector<CShowPosition::StripColumn> CShowPosition::stripColumns() const {
  // The strip's columns from the right edge: the anchors sharing a distance
  // from the right form one column, as wide as its widest text needs, and
  // the gaps between the columns stay as drawn.
  std::vector<StripColumn> columns;
  for (const Anchor& anchor : kAnchors) {
    auto it = std::find_if(columns.begin(), columns.end(),
                           [&](const StripColumn& c) { return c.fromRight == anchor.fromRight; });
    if (it == columns.end()) it = columns.insert(columns.end(), StripColumn{anchor.fromRight, anchor.width, 0, 0});
    if (const auto* control = findChild<QWidget*>(QString::number(anchor.id), Qt::FindDirectChildrenOnly)) {
      it->width = std::max(it->width, control->sizeHint().width());
    }
  }
  std::sort(columns.begin(), columns.end(),
            [](const StripColumn& a, const StripColumn& b) { return a.fromRight < b.fromRight; });
  int edge = 0;       // distance of the last column's left side from the right edge
  int drawnEdge = 0;  // the same as drawn
  for (StripColumn& column : columns) {
    // The gap is what the drawing leaves between neighbours: Close has 115 - 105 - 0 = 10, Clear
    // 230 - 105 - 115 = 10. If Close needs 130, its left side moves to 140, and Clear spans 150 to
    // 255 instead of 125 to 230.
    const int gap = column.fromRight - anchorWidth(column.fromRight) - drawnEdge;
    drawnEdge = column.fromRight;
    // Both sides are distances from the view's right edge, so left is the larger number.
    column.right = edge + gap;
    column.left = column.right + column.width;
    edge = column.left;
  }
  return columns;
}

int CShowPosition::anchorWidth(int fromRight) {
  for (const Anchor& anchor : kAnchors) {
    if (anchor.fromRight == fromRight) return anchor.width;
  }
  return 0;
}

void CShowPosition::layoutControls() {
  const std::vector<StripColumn> columns = stripColumns();
  for (const Anchor& anchor : kAnchors) {
    auto* control = findChild<QWidget*>(QString::number(anchor.id), Qt::FindDirectChildrenOnly);
    if (!control) continue;
    const auto column = std::find_if(columns.begin(), columns.end(),
                                     [&](const StripColumn& c) { return c.fromRight == anchor.fromRight; });
    control->setGeometry(width() - column->left, height() - anchor.fromBottom, column->width, anchor.height);
  }
}

void CShowPosition::OnInitialUpdate() {
  platform::View::OnInitialUpdate();
  // Setting the value arms nothing yet, as polling starts with the axis information.
  m_spinInterval->setValue(std::clamp(PollIntervalMs(), kMinUpdateMs, kMaxUpdateMs));
  m_plot.m_nAxisRow = 6;
  m_plot.m_nAxisCol = 5;
  m_plot.m_crCurve[0] = 0x00FFFF;
  m_plot.m_dFontScale = DisplayScale(true);
  setTexts();
  CTavriloCommApp* app = CTavriloCommApp::instance();
  if (comlink::CComThread* worker = app ? app->m_pComThread : nullptr) {
    worker->PostAxisInfo(comlink::ReplyTarget(this));
  }
}

void CShowPosition::OnAxisInfoReply(unsigned char status, const QStringList* items) {
  if (!m_link.Admit(status) || !items) return;
  CTavriloCommApp* app = CTavriloCommApp::instance();
  applyConfiguration(ParsePositionPlotConfig(*items, app ? app->m_nControllerType.load() : comlink::CONTROLLER_WXP));
}

void CShowPosition::applyConfiguration(const PositionPlotConfig& config) {
  m_nAxes = config.axes;
  m_comboX->clear();
  m_comboY->clear();
  m_comboX->addItems(config.namesX);
  m_comboY->addItems(config.namesY);
  m_comboX->setCurrentIndex(0);
  m_comboY->setEnabled(m_nAxes >= 2);
  // Y starts on the second axis, so the plot shows two different axes; a single name leaves index
  // 0.
  if (m_nAxes >= 2) m_comboY->setCurrentIndex(config.namesY.size() > 1 ? 1 : 0);
  // Needed before OnSet below, which divides the boxes by these factors. A stored step of 2000
  // with a factor of 0.5 shows as 1000.00, and OnSet turns it back into 2000.
  m_adFactor = {config.factorX, config.factorY};
  m_plot.m_dUnitX = config.factorX;
  m_plot.m_dUnitY = config.factorY;
  setDivisorBoxes(StoredScale(settings::ScaleX, "2000") * config.factorX,
                  StoredScale(settings::ScaleY, "1000") * config.factorY);
  m_plot.Create(0, 0, width() - Truncated(5 * DisplayScale(true)), height() - Truncated(60 * DisplayScale(false)),
                this, motiondesigner::PlotOwnerKind::PositionPlot);
  OnSet();
  // The curve is made to hold the start position alone, so the first poll continues from it.
  m_plot.m_aCurve[0].clear();
  m_plot.m_aCurve[0].append(config.start);
  m_strPosX = QString::asprintf("%0.3f", config.start.x);
  m_strPosY = QString::asprintf("%0.3f", config.start.y);
  // Painting, the tip and the wheel wait for this flag, so it is set once plot and start point
  // exist.
  m_bPlotActive = true;
  m_poll.Start();
  update();
}

void CShowPosition::setDivisorBoxes(double scaleX, double scaleY) {
  m_editDivX->setText(QString::asprintf("%0.2f", scaleX));
  m_editDivY->setText(QString::asprintf("%0.2f", scaleY));
}

// Both boxes must be valid before either step is taken, so a bad entry leaves plot and settings as
// they were and the boxes return to the steps in use.
bool CShowPosition::OnSet() {
  const std::optional<double> stepX = StepFromDivisor(m_editDivX->text(), m_adFactor[0]);
  const std::optional<double> stepY = StepFromDivisor(m_editDivY->text(), m_adFactor[1]);
  if (!stepX || !stepY) {
    platform::AfxMessageBox(IDS_DIVISOR_INVALID, platform::MB_OK | platform::MB_ICONWARNING);
    setDivisorBoxes(m_plot.m_dStepX * m_adFactor[0], m_plot.m_dStepY * m_adFactor[1]);
    return false;
  }
  m_plot.m_dStepX = *stepX;
  m_plot.m_dStepY = *stepY;
  // What is saved is the step, not the divisor, so it stays usable for an axis with another
  // factor.
  platform::writeString(settings::ScaleX, QString::asprintf("%0.2f", *stepX));
  platform::writeString(settings::ScaleY, QString::asprintf("%0.2f", *stepY));
  m_plot.Draw(false);
  return true;
}

// The curve is not emptied here: the next DATA reply finds the flag off, empties it and starts
// again with its own point.
void CShowPosition::OnClearView() { m_bPlotActive = false; }

void CShowPosition::postPositions() {
  // X goes first, because onPositions reads item 1 as X and item 2 as Y. Axis 2 is asked with
  // 2P20R.
  QStringList commands{m_comboX->currentText() + QStringLiteral("P20R")};
  if (m_nAxes > 1) commands << m_comboY->currentText() + QStringLiteral("P20R");
  m_link.Post(this, QString::fromLatin1(kDataJob), commands);
}

void CShowPosition::onAxisChosen(int axis) {
  // The axis travels in the job's name, so the answer sets the factor of
  // the axis it was asked for.
  const QComboBox* box = axis == 0 ? m_comboX : m_comboY;
  m_link.Post(this, QString::fromLatin1(axis == 0 ? kFactorJobX : kFactorJobY),
              {box->currentText() + QStringLiteral("P3R")});
}

void CShowPosition::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  if (reply.isEmpty()) return;
  const bool positions = reply[0] == QLatin1String(kDataJob);
  if (!m_link.Admit(status, reply)) return;
  if (reply[0] == QLatin1String(kFactorJobX)) return onFactor(0, reply);
  if (reply[0] == QLatin1String(kFactorJobY)) return onFactor(1, reply);
  if (positions) onPositions(reply);
}

// The steps stay as they are; the unit and the box follow the new factor. A stored X step of 2000
// with a factor of 0.25 fills the box with 500.00.
void CShowPosition::onFactor(int axis, const comlink::JobReply& reply) {
  const double factor = UsableFactor(motiondesigner::LeadingNumber(reply.value(1)));
  m_adFactor[std::size_t(axis)] = factor;
  if (axis == 1) {
    m_plot.m_dUnitY = factor;
    m_editDivY->setText(QString::asprintf("%0.2f", StoredScale(settings::ScaleY, "2000") * factor));
  } else {
    m_plot.m_dUnitX = factor;
    m_editDivX->setText(QString::asprintf("%0.2f", StoredScale(settings::ScaleX, "2000") * factor));
  }
  update(m_plot.m_rcPlot);
}

void CShowPosition::onPositions(const comlink::JobReply& reply) {
  m_strPosX = reply.value(1);
  const double x = motiondesigner::LeadingNumber(m_strPosX);
  double y = 0.0;
  if (m_nAxes > 1) {
    m_strPosY = reply.value(2);
    y = motiondesigner::LeadingNumber(m_strPosY);
  }
  QVector<CDoublePoint>& curve = m_plot.m_aCurve[0];
  if (!m_bPlotActive) {
    curve.clear();
    curve.append({x, y});
    m_bPlotActive = true;
  } else if (AppendPathPoint(curve, {x, y})) {
    m_bMoved = true;
  } else if (m_bMoved) {
    m_bMoved = false;  // the tip shows the point once it has come to rest
  }
  update(m_plot.m_rcPlot);
  // Needed for each DATA reply: without it m_poll still counts the request as out and does not
  // tick again.
  m_poll.OnReply();
}

QString CShowPosition::TipText() const {
  return m_comboX->currentText() + QStringLiteral(" = ") + m_strPosX + QStringLiteral(", ") +
         m_comboY->currentText() + QStringLiteral(" = ") + m_strPosY;
}

void CShowPosition::closeFrame() {
  if (platform::MdiChildFrame* frame = GetParentFrame()) {
    // Queued, because the call comes from a click or a link callback that has to return before the
    // frame closes.
    QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
  }
}

// ---- Events ----

bool CShowPosition::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // Two pixels of margin make the mark easier to hit; Qt hides the tip once the pointer leaves
    // m_rcMark.
    if (m_bPlotActive && m_plot.m_rcMark.adjusted(-2, -2, 2, 2).contains(help->pos())) {
      QToolTip::showText(help->globalPos(), TipText(), this, m_plot.m_rcMark);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return platform::View::event(event);
}

void CShowPosition::paintEvent(QPaintEvent* /*event*/) {
  if (!m_bPlotActive) return;
  QPainter painter(this);
  m_plot.Paint(painter);
}

void CShowPosition::resizeEvent(QResizeEvent* event) {
  platform::View::resizeEvent(event);
  if (height() <= kStripHeight - 1) return;
  layoutControls();
  if (!m_plot.IsCreated()) return;
  // The strip's height is taken off: a view 480 high leaves 424 for the plot.
  m_plot.SetArea(0, 0, width(), height() - kStripHeight);
  m_plot.Draw(false);
}

void CShowPosition::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  m_ptLast = point;
  m_plot.SetDragOrigin(motiondesigner::MouseFlags(event->buttons(), event->modifiers()), point.x(), point.y());
  platform::View::mousePressEvent(event);
}

void CShowPosition::mouseMoveEvent(QMouseEvent* event) {
  if (!m_bPlotActive) return;
  const QPoint point = event->position().toPoint();
  const unsigned flags = motiondesigner::MouseFlags(event->buttons(), event->modifiers());
  // A left drag without Ctrl shifts the plot by the distance since the last event: from (100, 50)
  // to (103, 52) adds 3 and 2. With Ctrl held, the drag is left to m_plot.
  if ((flags & motiondesigner::MK_LBUTTON) && !(flags & motiondesigner::MK_CONTROL)) {
    m_plot.m_nOffsetX += point.x() - m_ptLast.x();
    m_plot.m_nOffsetY += point.y() - m_ptLast.y();
    m_ptLast = point;
    update(m_plot.m_rcPlot);
  }
  m_plot.OnMouseMove(flags, point.x(), point.y());
  if (m_plot.OnSetCursor()) unsetCursor();
}

void CShowPosition::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  m_plot.OnLButtonUp(motiondesigner::MouseFlags(event->buttons(), event->modifiers()), point.x(), point.y());
  platform::View::mouseReleaseEvent(event);
}

// The new steps are not saved; Set does that from the boxes, which are filled with whole numbers
// here. If X goes from 2000 to 2200, Y goes from 1000 to 1100.
void CShowPosition::WheelZoom(QPoint pointer, bool zoomOut) {
  if (!m_bPlotActive || !m_plot.Contains(pointer)) return;
  const double oldStep = m_plot.m_dStepX;
  const double stepX = motiondesigner::WheelZoomStep(oldStep, m_adFactor[0], zoomOut);
  // Y moves by half of X's change, as its cells are half as high.
  m_plot.ZoomKeeping(pointer, stepX, m_plot.m_dStepY + (stepX - oldStep) * 0.5);
  // The boxes hold display units, the step times the factor, as Set reads them.
  m_editDivX->setText(QString::asprintf("%0.0f", m_adFactor[0] * m_plot.m_dStepX));
  m_editDivY->setText(QString::asprintf("%0.0f", m_adFactor[1] * m_plot.m_dStepY));
  update(m_plot.m_rcPlot);
}

void CShowPosition::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // A purely horizontal turn has no y part and is skipped; a negative one zooms out.
  if (delta != 0) WheelZoom(event->position().toPoint(), delta < 0);
  platform::View::wheelEvent(event);
}

}  // namespace panels

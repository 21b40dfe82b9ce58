#include "ToolBars.h"

#include "DeferredIcon.h"

#include "platform/StringTable.h"
#include "shell/MenuBitmaps.h"
#include "shell/ShellIds.h"
#include "shell/StatusBar.h"

#include <QAction>
#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QResource>
#include <QSet>
#include <QToolBar>

#include <cstring>

namespace shell {
namespace {

constexpr int kIconSize = 16;

// A letter picture drawn at the given display scale, so it stays sharp on a
// display scale of 2.
QPixmap glyphPixmap(const QString& text, const QColor& background, const QColor& foreground, int scale = 1) {
  QPixmap pixmap(kIconSize * scale, kIconSize * scale);
  pixmap.setDevicePixelRatio(scale);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(foreground, 1));
  painter.setBrush(background);
  painter.drawRoundedRect(QRectF(0.5, 0.5, kIconSize - 1, kIconSize - 1), 2, 2);
  QFont font = painter.font();
  font.setPixelSize(text.size() > 2 ? 6 : text.size() > 1 ? 8 : 11);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, kIconSize, kIconSize), Qt::AlignCenter, text);
  return pixmap;
}

// The letter picture at 16 pixels and at 32 for a display scale of 2, each
// drawn when first shown.
std::vector<DeferredPicture> glyphPictures(const QString& text, const QColor& background,
                                           const QColor& foreground, QIcon::State state) {
  std::vector<DeferredPicture> pictures;
  for (const int scale : {1, 2}) {
    pictures.push_back({QSize(kIconSize, kIconSize) * scale, state,
                        [=] { return glyphPixmap(text, background, foreground, scale); }});
  }
  return pictures;
}

QIcon glyphIcon(const QString& text, const QColor& background, const QColor& foreground) {
  return DeferredIcon(glyphPictures(text, background, foreground, QIcon::Off));
}

// A picture the build rendered as raw pixels (a premultiplied 32-bit image
// of this machine, side x side); none when the resource is not one. The
// pixels are used where they lie, which QImage allows only for 32-bit
// aligned data: the build pads the resource data so that they are (a test
// checks), and data that is not aligned after all is copied.
QPixmap renderedPicture(const QString& path, int side) {
  const QResource resource(path);
  const qsizetype bytes = qsizetype(side) * side * 4;
  if (resource.compressionAlgorithm() != QResource::NoCompression || resource.size() != bytes) return {};
  const uchar* pixels = resource.data();
  if (reinterpret_cast<quintptr>(pixels) % alignof(quint32) == 0) {
    return QPixmap::fromImage(QImage(pixels, side, side, side * 4, QImage::Format_ARGB32_Premultiplied));
  }
  QImage copy(side, side, QImage::Format_ARGB32_Premultiplied);
  std::memcpy(copy.bits(), pixels, size_t(bytes));
  return QPixmap::fromImage(std::move(copy));
}

// The commands with a rendered picture, from the list the build made beside
// the pictures: looking up each picture costs more than reading the list.
const QSet<QString>& renderedPictureNames() {
  static const QSet<QString> names = [] {
    QSet<QString> found;
    QFile list(QStringLiteral(":/icons/toolbar/names"));
    if (!list.open(QIODevice::ReadOnly)) return found;
    for (const QByteArray& line : list.readAll().split('\n')) {
      if (!line.trimmed().isEmpty()) found.insert(QString::fromUtf8(line.trimmed()));
    }
    return found;
  }();
  return names;
}

QIcon buttonIcon(const ToolButton& button, const QDir& folder) {
  // The project's own drawings, rendered at 16 and 32 pixels (the second
  // for a display scale of 2, by its "@2x" name).
  const QString name = QString::number(button.commandId);
  if (renderedPictureNames().contains(name)) {
    const QString drawn = QStringLiteral(":/icons/toolbar/%1.argb").arg(name);
    const QString large = QStringLiteral(":/icons/toolbar/%1@2x.argb").arg(name);
    return DeferredIcon(
        {{QSize(kIconSize, kIconSize), QIcon::Off, [drawn] { return renderedPicture(drawn, kIconSize); }},
         {QSize(kIconSize, kIconSize) * 2, QIcon::Off, [large] { return renderedPicture(large, kIconSize * 2); }}});
  }
  if (button.bitmap) {
    QIcon icon = BitmapPicture(folder.filePath(QString::fromUtf8(button.bitmap)));
    if (!icon.isNull()) return icon;
  }
  const QString glyph = QString::fromUtf8(button.glyph ? button.glyph : "?");
  return glyphIcon(glyph, QColor(0xF0, 0xF0, 0xF0), QColor(0x20, 0x20, 0x20));
}

std::vector<ToolButton> addressButtons() {
  std::vector<ToolButton> buttons;
  for (int id = ID_ADDRESS_FIRST; id <= ID_ADDRESS_LAST; ++id) buttons.push_back({id, nullptr, nullptr});
  return buttons;
}

constexpr ToolButton kSeparator{0, nullptr, nullptr};

}  // namespace

std::vector<ToolButton> ToolBarButtons(unsigned resourceId) {
  switch (resourceId) {
    case IDR_MAIN_TOOLBAR:
      return {{ID_FILE_NEW_PROGRAM, "NeuProg.bmp", "P"},
              {ID_FILE_NEW_PARAMETER, "NeuPar.bmp", "Pa"},
              {ID_FILE_NEW_REGISTER, "NeuReg.bmp", "R"},
              {ID_FILE_NEW_MOTION, "VuvuruZoredad.bmp", "M"},
              {ID_FILE_NEW_HMI, nullptr, "HMI"},
              kSeparator,
              {57601, "open.bmp", "O"},
              {57603, "Save.bmp", "S"},
              kSeparator,
              {ID_EDIT_UNDO, "Undo.bmp", "U"},
              {ID_EDIT_REDO, "Redo.bmp", "Re"},
              kSeparator,
              {ID_EDIT_CUT, "Cut.bmp", "X"},
              {ID_EDIT_COPY, "Copy.bmp", "C"},
              {ID_EDIT_PASTE, "insert.bmp", "V"},
              {ID_EDIT_FIND, "SuchenTxt.bmp", "F"},
              kSeparator,
              {ID_FILE_PRINT, "print.bmp", "Pr"},
              {ID_APP_ABOUT, "help.bmp", "?"}};
    case IDR_ADDRESS_BAR: return addressButtons();
    case IDR_COMMUNICATION_BAR:
      return {{ID_CONTROLLER_RESET, "reset.bmp", "Rs"},
              {ID_SEARCH_CONTROLLER, "Suchen.bmp", "S"},
              kSeparator,
              {ID_DIRECT_MODE, "direktbetrieb.bmp", "D"},
              {ID_SHOW_POSITION, "Position.bmp", "Po"},
              {ID_OPERATION, "Fahr.bmp", "Op"},
              {ID_IO_MONITOR, "IOMon.bmp", "IO"},
              {ID_STATUS_MONITOR, "Ampel.bmp", "St"},
              kSeparator,
              {ID_EXEC_START, "start.bmp", ">"},
              {ID_EXEC_PAUSE, "pause.bmp", "||"},
              {ID_EXEC_STOP, "stop.bmp", "[]"},
              {ID_EXEC_STEP, "single.bmp", ">|"},
              {ID_EXEC_VARIABLES, "VarWatch.bmp", "Va"},
              kSeparator,
              {ID_RECEIVE_PROGRAM, "Prog empf.bmp", "<P"},
              {ID_RECEIVE_PARAMETER, "Par empf.bmp", "<Pa"},
              {ID_RECEIVE_REGISTER, "Reg empf.bmp", "<R"},
              kSeparator,
              {ID_SEND_PROGRAM, "Prog senden.bmp", ">P"},
              {ID_SEND_PARAMETER, "Par senden.bmp", ">Pa"},
              {ID_SEND_REGISTER, "Reg senden.bmp", ">R"}};
    case IDR_MOTION_BAR:
      return {{32982, "Auswahl.bmp", "Se"},          {33002, "Zoom.bmp", "Z"},
              {33007, "Verschieben.bmp", "Mv"},      kSeparator,
              {32981, "Linie zeichnen.bmp", "L"},    {32990, "CW zeichnen.bmp", "CW"},
              {32991, "CCW zeichnen.bmp", "CCW"},    kSeparator,
              {32987, "Linie einfügen.bmp", "+L"},   {32993, "CW einfügen.bmp", "+CW"},
              {32995, "CCW einfügen.bmp", "+CC"}};
    case IDR_WXP_EDITOR_BAR:
      return {{33055, "Einzug_groesser.bmp", ">>"},
              {33056, "Einzug_kleiner.bmp", "<<"},
              {33059, "Kommentieren.bmp", "//"},
              {33060, "Kommentieren_aufheben.bmp", "/x"},
              kSeparator,
              {33075, "bookmark_toggle.bmp", "B"},
              {33077, "bookmark_prev.bmp", "B<"},
              {33078, "bookmark_next.bmp", "B>"},
              {33080, "bookmark_del.bmp", "Bx"},
              kSeparator,
              {33086, nullptr, "Pos"},
              {33087, nullptr, "Ref"},
              {33088, nullptr, "Par"},
              {33089, nullptr, "Reg"},
              {33093, nullptr, "Int"},
              {33106, nullptr, "In"}};
    default: return {};
  }
}

QIcon AddressIcon(int digit) {
  const QString text(QLatin1Char("0123456789ABCDEF"[digit & 0xF]));
  // Most of the sixteen buttons sit behind the bar's extension button, and
  // only the chosen address shows pressed: the letters are drawn when shown.
  std::vector<DeferredPicture> pictures =
      glyphPictures(text, QColor(0xF0, 0xF0, 0xF0), Qt::black, QIcon::Off);
  for (DeferredPicture& pressed : glyphPictures(text, QColor(0x00, 0x60, 0x20), Qt::white, QIcon::On)) {
    pictures.push_back(std::move(pressed));
  }
  return DeferredIcon(std::move(pictures));
}

namespace {

void setActionTexts(QAction* action) {
  const int id = action->data().toInt();
  if (id == 0) return;
  const QString text = platform::LoadResString(static_cast<unsigned>(id));
  action->setText(text.section(QLatin1Char('\n'), 1, 1));
  action->setToolTip(text.section(QLatin1Char('\n'), 1, 1));
  action->setStatusTip(CommandPrompt(id));
}

}  // namespace

QToolBar* MakeToolBar(QWidget* parent, unsigned resourceId, const QString& pictureFolder) {
  const std::vector<ToolButton> buttons = ToolBarButtons(resourceId);
  if (buttons.empty()) return nullptr;
  auto* bar = new QToolBar(parent);
  bar->setObjectName(QString::number(resourceId));
  bar->setIconSize(QSize(kIconSize, kIconSize));
  bar->setMovable(true);
  const QDir folder(pictureFolder);
  // Every action is complete before the bar makes its button: each change
  // to an action the bar already shows updates the button and lays the bar
  // out again.
  QList<QAction*> actions;
  for (const ToolButton& button : buttons) {
    auto* action = new QAction(bar);
    actions.append(action);
    if (button.commandId == 0) {
      action->setSeparator(true);
      continue;
    }
    const bool address = button.commandId >= ID_ADDRESS_FIRST && button.commandId <= ID_ADDRESS_LAST;
    action->setIcon(address ? AddressIcon(button.commandId - ID_ADDRESS_FIRST) : buttonIcon(button, folder));
    action->setObjectName(QString::number(button.commandId));
    action->setData(button.commandId);
    action->setCheckable(address);
    setActionTexts(action);
  }
  bar->addActions(actions);
  return bar;
}

void SetToolBarTexts(QToolBar* bar) {
  for (QAction* action : bar->actions()) setActionTexts(action);
}

}  // namespace shell

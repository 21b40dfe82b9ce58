/*
 * Edits one cell's text in a widget laid over the cell: a line edit, a multi-line edit or a combo
 * box, each a child of the grid's client window. A constructor places the widget, loads the text,
 * takes the focus and then applies the key or click that opened it. An ending key goes through
 * EndWithKey, and a loss of focus goes straight to EndEdit. Both lead to FinishEdit, which reports
 * the text to the grid once and schedules the widget's deletion. Editors are therefore made with
 * new and not used after they end.
 */
#include "grid/InPlaceEdit.h"

#include "Keys.h"
#include "grid/GridCore.h"
#include "platform/InputFields.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QValidator>

namespace grid {

namespace {

// One pixel is added each way: a Width() of 49 gives an editor 50 pixels wide.
QRect editorRect(const CRect& cell) { return QRect(cell.left, cell.top, cell.Width() + 1, cell.Height() + 1); }

// These openers select the whole text and type nothing, so a Space that starts the edit does not
// replace the text.
bool isSelectAllStart(unsigned ch) { return ch == VK_TAB || ch == VK_SPACE || IsNavigationKey(ch); }

// A Tab press ends the edit instead of moving the focus along the dialog.
QKeyEvent* tabPress(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return nullptr;
  auto* key = static_cast<QKeyEvent*>(event);
  // Qt reports Shift+Tab as Key_Backtab, so both keys have to be tested.
  return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ? key : nullptr;
}

// Ctrl with a page or arrow key leaves the multi-line and list editors.
bool isCtrlNavigation(unsigned key, KeyModifiers modifiers) {
  // Ctrl+Home and Ctrl+End stay with the editor, where they move within the text.
  return modifiers.ctrl && IsNavigationKey(key) && key != VK_END && key != VK_HOME;
}

QString typedText(unsigned ch) {
  // A code above 0xFFFF becomes a surrogate pair, so one typed character can take two units of a
  // length limit.
  const char32_t code = TypedCharCode(ch);
  return QString::fromUcs4(&code, 1);
}

// Keeps a text within a length limit: a change is refused when it makes the
// text longer than the limit and longer than it was.
class LengthLimit : public QValidator {
 public:
  // The edit is the validator's parent and deletes it. The lambda keeps m_previous at the length
  // after the latest change.
  LengthLimit(QLineEdit* edit, int limit) : QValidator(edit), m_limit(limit), m_previous(edit->text().size()) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_previous = text.size(); });
  }
  State validate(QString& input, int&) const override {
    // With a limit of 5 and a text of 8, deleting down to 7 passes because 7 <= 8. Going back to 8
    // is then refused, as m_previous is now 7.
    return input.size() <= m_limit || input.size() <= m_previous ? Acceptable : Invalid;
  }

 private:
  int m_limit;
  qsizetype m_previous;
};

// Whether losing the focus ends the edit. The window system taking it (the
// window minimised, another application's window in front) leaves the edit
// open as typed, and the window gives the focus back to it when the user
// returns; a menu or popup ends nothing either. The focus going elsewhere in
// the program (a click, Tab) ends it.
bool focusLossEnds(const QFocusEvent* event) {
  return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}

}  // namespace

// ====================================================================== common

void InPlaceEditor::FinishEdit(QWidget* editor, const QString& text) {
  // The setFocus() below can run focusOutEvent, which comes back here through EndEdit. Setting the
  // flag before anything else makes that inner call return, so the grid is told once.
  if (m_bExiting) return;
  m_bExiting = true;
  // The grid's handler may destroy the editor. The guard then turns null and the cleanup at the
  // end is skipped.
  QPointer<QWidget> guard(editor);
  if (m_pGrid != nullptr) {
    // The focus is moved only if the editor still has it, so a widget the user has just clicked
    // keeps it.
    if (editor->hasFocus() && m_pGrid->GetWindow() != nullptr) m_pGrid->GetWindow()->setFocus();
    GV_DISPINFO info;
    info.hwndFrom = editor;
    info.idFrom = m_nID;
    info.code = GVN_ENDLABELEDIT;
    info.item.mask = GVIF_TEXT | GVIF_PARAM;
    info.item.row = m_nRow;
    info.item.col = m_nCol;
    info.item.strText = text;
    info.item.lParam = static_cast<LPARAM>(m_nLastChar);
    // The modifiers must reach the grid before the notification, because info carries only the key
    // code.
    m_pGrid->SetEndEditModifiers(m_lastModifiers);
    m_pGrid->OnEndInPlaceEdit(&info);
  }
  if (guard) {
    guard->hide();
    // The editor's own event handler is often still on the call stack here, so the deletion waits
    // for the event loop.
    guard->deleteLater();
  }
}

void InPlaceEditor::EndWithKey(unsigned key, KeyModifiers modifiers) {
  // The key and modifiers are stored before the focus moves, since setFocus() can run the whole of
  // FinishEdit, which reads them. The EndEdit() below then finds m_bExiting set and returns.
  m_nLastChar = key;
  m_lastModifiers = modifiers;
  if (m_pGrid != nullptr && m_pGrid->GetWindow() != nullptr) m_pGrid->GetWindow()->setFocus();
  // Without an active window the focus change tells nothing: end here.
  EndEdit();
}

// Grows the editor to the right only, up to the client's edge. With x 300, width 80, wanted 150
// and a client 400 wide, right is min(450, 400), so the width becomes 100. Without a parent, the
// editor's own right edge is the bound and nothing changes.
void InPlaceEditor::WidenTo(QWidget* editor, int wanted) {
  if (wanted <= editor->width()) return;
  const QWidget* client = editor->parentWidget();
  const int clientRight = client != nullptr ? client->width() : editor->geometry().right() + 1;
  const int right = std::min(editor->x() + wanted, clientRight);
  if (right - editor->x() > editor->width()) editor->setGeometry(editor->x(), editor->y(), right - editor->x(), editor->height());
}

bool PasteIntoEditor(QWidget* editor) {
  // CInPlaceEdit is itself a QLineEdit, so it is tested first; the general case further down would
  // skip its own paste rules.
  if (auto* edit = qobject_cast<CInPlaceEdit*>(editor)) {
    edit->PasteFromClipboard();
    return true;
  }
  if (auto* multiLine = qobject_cast<CInPlaceMultiLine*>(editor)) {
    multiLine->paste();
    return true;
  }
  if (auto* lineEdit = qobject_cast<QLineEdit*>(editor)) {
    lineEdit->paste();
    return true;
  }
  return false;
}

// ====================================================================== single line

CInPlaceEdit::CInPlaceEdit(GridCore* grid, const CRect& rect, unsigned alignment, int id, int row, int col,
                           const QString& initialText, unsigned firstChar)
    : QLineEdit(grid->GetClientWindow()),
      InPlaceEditor(grid, id, row, col, initialText),
      m_nLimit(grid->MaxTextLength(row, col)),
      m_bExitOnArrows(firstChar != VK_LBUTTON) {
  setObjectName(QString::number(id));
  setGeometry(editorRect(rect));
  setAlignment(alignment == ES_RIGHT    ? Qt::AlignRight | Qt::AlignVCenter
               : alignment == ES_CENTER ? Qt::AlignHCenter | Qt::AlignVCenter
                                        : Qt::AlignLeft | Qt::AlignVCenter);
  if (QWidget* window = grid->GetWindow()) setFont(window->font());
  setText(initialText);
  // The validator's constructor reads the current length, so an initial text over the limit counts
  // as the starting size. A negative limit means no limit.
  if (m_nLimit >= 0) setValidator(new LengthLimit(this, m_nLimit));
  show();
  setFocus();

  if (firstChar == VK_LBUTTON || firstChar == VK_RETURN) {
    end(false);
  } else if (firstChar == VK_BACK) {
    end(false);
    backspace();
  } else if (isSelectAllStart(firstChar)) {
    selectAll();
  } else {
    // With everything selected, the first typed character replaces the old text.
    selectAll();
    TypeChar(firstChar);
  }
}

void CInPlaceEdit::TypeChar(unsigned ch) {
  if (ch == VK_BACK) {
    backspace();
  } else if (IsTypedChar(ch)) {
    insert(typedText(ch));  // the validator keeps the length limit
  }
  Grow();
}

void CInPlaceEdit::PasteFromClipboard() {
  QString text = QApplication::clipboard()->text();
  // Only the first line is pasted: "a\r\nb" is cut to "a\r" here and becomes "a" below.
  text = text.left(text.indexOf(u'\n') >= 0 ? text.indexOf(u'\n') : text.size());
  text.remove(u'\r');
  if (m_nLimit >= 0) {
    // The insert replaces the selection, so selected characters count as free room. With a limit
    // of 10 and 3 of 8 characters selected, room is 10 - (8 - 3) = 5. Cutting to that keeps the
    // start of a long paste, which the validator would otherwise refuse whole.
    const qsizetype room = m_nLimit - (this->text().size() - selectedText().size());
    if (room <= 0) return;
    text = text.left(room);
  }
  insert(text);
  Grow();
}

bool CInPlaceEdit::event(QEvent* event) {
  if (QKeyEvent* tab = tabPress(event)) {
    // The key is handed over directly because the base event() would use Tab to move the focus
    // before keyPressEvent saw it.
    keyPressEvent(tab);
    return true;
  }
  return QLineEdit::event(event);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
  const unsigned key = keys::VirtualKey(event->key());
  const KeyModifiers modifiers = keys::ModifiersOf(event);
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
      // In an editor opened by a click these keys end the edit only with Ctrl; opened any other
      // way, they end it on their own.
      if (m_bExitOnArrows || modifiers.ctrl) {
        EndWithKey(key, modifiers);
        return;
      }
      break;
    case VK_TAB:
    case VK_RETURN:
      EndWithKey(key, modifiers);
      return;
    case VK_ESCAPE:
      // Escape also notifies the grid, so the initial text has to be back in place before the edit
      // ends.
      setText(m_sInitText);
      EndWithKey(key, modifiers);
      return;
    default:
      break;
  }
  // This comes before the base class, whose own paste would not cut the text to one line and the
  // free room.
  if (event->matches(QKeySequence::Paste)) {
    PasteFromClipboard();
    return;
  }
  QLineEdit::keyPressEvent(event);
  Grow();
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (focusLossEnds(event)) EndEdit();
}

void CInPlaceEdit::EndEdit() { FinishEdit(this, text()); }

void CInPlaceEdit::Grow() {
  // Two spaces, both frame sides and 4 pixels leave room for the cursor and the next character: an
  // advance of 90 with a frame of 2 asks for 98.
  WidenTo(this, fontMetrics().horizontalAdvance(text() + QStringLiteral("  ")) +
                    2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4);
}

// ====================================================================== multi-line

CInPlaceMultiLine::CInPlaceMultiLine(GridCore* grid, const CRect& rect, unsigned /*style*/, int id, int row,
                                     int col, const QString& initialText, unsigned firstChar)
    : QPlainTextEdit(grid->GetClientWindow()), InPlaceEditor(grid, id, row, col, initialText) {
  setObjectName(QString::number(id));
  setGeometry(editorRect(rect));
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  if (QWidget* window = grid->GetWindow()) setFont(window->font());
  QString text = initialText;
  // The document works with \n alone; GetText puts \r\n back.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  setPlainText(text);
  show();
  setFocus();

  if (firstChar == VK_LBUTTON || firstChar == VK_RETURN || firstChar == VK_BACK) {
    moveCursor(QTextCursor::End);
    // The Enter or click that opened the editor inserts nothing.
    if (firstChar == VK_BACK) textCursor().deletePreviousChar();
  } else if (isSelectAllStart(firstChar)) {
    selectAll();
  } else {
    selectAll();
    if (IsTypedChar(firstChar)) insertPlainText(typedText(firstChar));
  }
  ensureCursorVisible();
}

QString CInPlaceMultiLine::GetText() const {
  QString text = toPlainText();
  text.replace(u'\n', QStringLiteral("\r\n"));
  return text;
}

bool CInPlaceMultiLine::event(QEvent* event) {
  if (QKeyEvent* tab = tabPress(event)) {
    keyPressEvent(tab);
    return true;
  }
  return QPlainTextEdit::event(event);
}

void CInPlaceMultiLine::keyPressEvent(QKeyEvent* event) {
  m_bKeyDownSeen = true;
  const unsigned key = keys::VirtualKey(event->key());
  const KeyModifiers modifiers = keys::ModifiersOf(event);
  // Return is not among the ending keys, so it reaches the base class and starts a new line.
  if (isCtrlNavigation(key, modifiers) || key == VK_TAB) {
    EndWithKey(key, modifiers);
    return;
  }
  if (key == VK_ESCAPE) {
    // replace() changes the string in place, so it works on a copy and m_sInitText stays as it
    // was.
    QString text = m_sInitText;
    setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EndWithKey(key, modifiers);
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
  Grow();
}

void CInPlaceMultiLine::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  if (focusLossEnds(event)) EndEdit();
}

void CInPlaceMultiLine::EndEdit() { FinishEdit(this, GetText()); }

void CInPlaceMultiLine::Grow() {
  // Only a word longer than a line widens the editor; lines wrap otherwise.
  int widest = 0;
  const QStringList words = toPlainText().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  for (const QString& word : words) widest = std::max(widest, fontMetrics().horizontalAdvance(word + QStringLiteral("  ")));
  // The difference covers the frame and, when shown, the vertical scroll bar. A widest word of
  // 120, a frame of 4 and a margin of 4 ask for 132.
  const int frame = width() - viewport()->width();
  WidenTo(this, widest + frame + 2 * static_cast<int>(document()->documentMargin()));
}

// ====================================================================== drop-down list

CInPlaceList::CInPlaceList(GridCore* grid, const CRect& rect, unsigned style, int id, int row, int col,
                           const QStringList& options, const QString& initialText, unsigned firstChar)
    : QComboBox(grid->GetClientWindow()), InPlaceEditor(grid, id, row, col, initialText), m_dwStyle(style) {
  setObjectName(QString::number(id));
  setGeometry(editorRect(rect));
  // Both low style bits set means a plain list without an edit field.
  const bool hasEditField = (style & 0x3) != 0x3;
  if (hasEditField)
    platform::MakeEditableCombo(this);
  else
    setInsertPolicy(QComboBox::NoInsert);
  if (QWidget* window = grid->GetWindow()) setFont(window->font());
  addItems(options);
  view()->setMinimumWidth(GetCorrectDropWidth(options, font()));
  // Only the option that is the cell's text is chosen; any other text stays
  // as it is until the user picks an option.
  const int index = options.indexOf(initialText);
  setCurrentIndex(index);
  if (index < 0) {
    if (hasEditField)
      setEditText(initialText);
    else
      setPlaceholderText(initialText);
  }
  show();
  setFocus();
  if (hasEditField) {
    QLineEdit* edit = lineEdit();
    if (firstChar == VK_LBUTTON || firstChar == VK_RETURN) {
      edit->end(false);
    } else if (firstChar == VK_BACK) {
      edit->end(false);
      edit->backspace();
    } else {
      edit->selectAll();
      if (IsTypedChar(firstChar)) edit->insert(typedText(firstChar));
    }
  }
  showPopup();
}

// The widest option plus a scroll bar and one digit, capped at 200: an option of 130, a bar of 16
// and a digit of 7 give 153. Without options only the digit's width remains.
int CInPlaceList::GetCorrectDropWidth(const QStringList& options, const QFont& font) {
  const QFontMetrics metrics(font);
  const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  int widest = 0;
  for (const QString& option : options) widest = std::max(widest, metrics.horizontalAdvance(option) + bar);
  return std::min(widest + metrics.horizontalAdvance(QLatin1Char('0')), 200);
}

QString CInPlaceList::CurrentText() const {
  // A plain list with no option chosen shows the initial text merely as a placeholder, which
  // currentText() does not return. Handing back m_sInitText keeps the cell's text unchanged.
  if (currentIndex() >= 0 || isEditable()) return currentText();
  return m_sInitText;
}

void CInPlaceList::hidePopup() {
  QComboBox::hidePopup();
  // The choice lands after the list closes: end the edit right after.
  QTimer::singleShot(0, this, [this] {
    // Moving the focus may already end the edit through focusOutEvent; the EndEdit() after it then
    // does nothing. With the editor as the timer's context, the call is dropped if the editor is
    // destroyed first.
    if (m_pGrid != nullptr && m_pGrid->GetWindow() != nullptr) {
      m_pGrid->GetWindow()->setFocus();
      m_pGrid->GetWindow()->update();
    }
    EndEdit();
  });
}

void CInPlaceList::keyPressEvent(QKeyEvent* event) {
  const unsigned key = keys::VirtualKey(event->key());
  const KeyModifiers modifiers = keys::ModifiersOf(event);
  if (isCtrlNavigation(key, modifiers) || key == VK_TAB) {
    EndWithKey(key, modifiers);
    return;
  }
  if (key == VK_ESCAPE) {
    // The index becomes -1 when the initial text is not an option. An edit field then needs its
    // text set by hand, while a plain list falls back on m_sInitText in CurrentText.
    setCurrentIndex(findText(m_sInitText, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (isEditable() && currentIndex() < 0) setEditText(m_sInitText);
  }
  QComboBox::keyPressEvent(event);
}

void CInPlaceList::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // The open list is part of the editor: the focus going there ends nothing.
  const QWidget* now = QApplication::focusWidget();
  const bool toList = view()->isVisible() || (now != nullptr && now->window() == view()->window());
  if (focusLossEnds(event) && !toList) EndEdit();
}

void CInPlaceList::EndEdit() { FinishEdit(this, CurrentText()); }

}  // namespace grid

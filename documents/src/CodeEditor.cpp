/*
 * Wraps one Scintilla control in a Qt widget and offers the editing, marker, search and file
 * operations a program editor needs. Create builds the control, Init sets its styles, margins,
 * markers and word characters, and only then do loading and editing work as intended. Text crosses
 * the boundary as Windows-1252 bytes, so positions are byte positions and lines count from 0.
 * LoadFile splits a file into program text, which goes into the control, and a section tail, which
 * goes back to the caller. SaveFile takes such a tail and joins it to the text again.
 */
#include "documents/CodeEditor.h"

#include "documents/CodeEditorFile.h"
#include "documents/WxpProgramFile.h"
#include "platform/AtomicFile.h"
#include "platform/Codec.h"

#include <Qsci/qsciscintillabase.h>

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace documents {

namespace {

using Sci = QsciScintillaBase;

constexpr int kLexerC = 3;
// Font changes loop over styles 0 to this one, both limits included.
constexpr int kLastLexerStyle = 25;
constexpr int kStyleBraceLight = 34;
constexpr int kStyleIndentGuide = 37;
constexpr int kStyleLineNumber = 33;
// Counts the terminating zero, so a face name has at most 31 bytes.
constexpr int kFaceBufferSize = 32;
constexpr int kSymbolMargin = 1;
constexpr int kMarkLeftRect = 27;
constexpr int kAutoCompleteImage = 1;
constexpr int kFindWholeWord = 2;
constexpr int kFindMatchCase = 4;
constexpr const char* kKeywords = "if else while do for continue break goto";
// Brackets, operators and the point count as word characters here, so a hovered or double-clicked
// "a+b" is one word, and a whole-word search for "a" does not stop inside it. Blanks, parentheses,
// commas and semicolons still separate words.
constexpr const char* kWordChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789[]<>+-=*/.^!_";

struct StyleColour {
  int style;
  QColor colour;
};

QPixmap transparentPixmap(int size) {
  QPixmap pixmap(size, size);
  // A new pixmap has undefined contents, so it must be filled before anything is painted over part
  // of it.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

QPixmap bookmarkPixmap() {
  QPixmap pixmap = transparentPixmap(16);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient shade(0, 5, 0, 11);
  shade.setColorAt(0, QColor(150, 190, 255));
  shade.setColorAt(1, QColor(20, 60, 180));
  painter.setPen(QColor(10, 40, 140));
  painter.setBrush(shade);
  // The half-pixel offsets centre the one-pixel outline on whole pixels, which keeps its straight
  // edges sharp under antialiasing.
  painter.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 3, 3);
  return pixmap;
}

QPixmap breakpointPixmap() {
  QPixmap pixmap = transparentPixmap(16);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QRadialGradient shade(6, 6, 8);
  shade.setColorAt(0, QColor(255, 140, 140));
  shade.setColorAt(1, QColor(180, 0, 0));
  painter.setPen(QColor(120, 0, 0));
  painter.setBrush(shade);
  const QPointF diamond[] = {{8, 1}, {15, 8}, {8, 15}, {1, 8}};
  painter.drawPolygon(diamond, 4);
  return pixmap;
}

QPixmap currentLinePixmap() {
  QPixmap pixmap = transparentPixmap(16);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(128, 128, 0));
  painter.setBrush(QColor(255, 255, 0));
  const QPointF arrow[] = {{1, 5}, {8, 5}, {8, 1}, {15, 8}, {8, 15}, {8, 11}, {1, 11}};
  painter.drawPolygon(arrow, 7);
  return pixmap;
}

QPixmap autoCompleteImage() {
  QPixmap pixmap = transparentPixmap(12);
  QPainter painter(&pixmap);
  painter.setPen(QColor(0, 0, 255));
  // An outline drawn with a one-pixel pen extends one pixel past the given width, so 11 reaches
  // the last column and row of the 12-pixel image.
  painter.drawRect(0, 0, 11, 11);
  painter.drawLine(3, 3, 3, 8);
  painter.drawLine(3, 8, 8, 8);
  painter.drawLine(8, 3, 8, 8);
  painter.setPen(QColor(128, 128, 255));
  for (const QPoint corner : {QPoint(0, 0), QPoint(11, 0), QPoint(0, 11), QPoint(11, 11)})
    painter.drawPoint(corner);
  return pixmap;
}

}  // namespace

CScintillaWnd::CScintillaWnd(QWidget* parent) : QWidget(parent) {}

// Without a control the result is 0, which a caller cannot tell from a real line, position or
// count of 0. Methods that need another answer, such as the -1 of FindNext, test m_pDirect
// themselves.
long CScintillaWnd::send(unsigned int message, unsigned long wParam, long lParam) const {
  return m_pDirect ? m_pDirect->SendScintilla(message, wParam, lParam) : 0;
}

// The control reads the text up to its first zero byte. Text that needs an explicit length goes
// through AddText or ReplaceTarget instead, which pass the size along.
long CScintillaWnd::sendText(unsigned int message, unsigned long wParam,
                             const QByteArray& text) const {
  return m_pDirect ? m_pDirect->SendScintilla(message, static_cast<uintptr_t>(wParam),
                                              text.constData())
                   : 0;
}

// Call this once, before Init: each call adds a new layout and a new control. The control is a
// child of this widget, so Qt deletes the two together.
bool CScintillaWnd::Create(const QString& windowName, QWidget* parent, int id) {
  if (parent) setParent(parent);
  setWindowTitle(windowName);
  m_nId = id;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_pDirect = new QsciScintillaBase(this);
  m_pDirect->setFrameShape(QFrame::StyledPanel);
  m_pDirect->setFrameShadow(QFrame::Sunken);
  layout->addWidget(m_pDirect);
  return m_pDirect != nullptr;
}

// Needs Create first and does nothing without a control. The order matters in places: the lexer
// precedes its keywords, and the fonts precede the margin measurement at the end.
void CScintillaWnd::Init() {
  if (!m_pDirect) return;
  send(Sci::SCI_SETCODEPAGE, 0);  // byte positions, as the controller counts them
  send(Sci::SCI_CLEARDOCUMENTSTYLE);
  // Turns off the control's built-in context menu.
  send(Sci::SCI_USEPOPUP, 0);
  send(Sci::SCI_SETLEXER, kLexerC);
  // Keywords are handed to the lexer in force, so choosing the lexer afterwards would lose them.
  sendText(Sci::SCI_SETKEYWORDS, 0, kKeywords);
  const StyleColour foregrounds[] = {{2, QColor(0, 150, 0)},
                                     {0, QColor(0, 0, 0)},
                                     {5, QColor(0, 0, 255)},
                                     {6, QColor(200, 20, 0)},
                                     {10, QColor(150, 0, 0)}};
  for (const auto& [style, colour] : foregrounds)
    m_pDirect->SendScintilla(Sci::SCI_STYLESETFORE, static_cast<unsigned long>(style), colour);
  for (int style = 0; style <= kLastLexerStyle; ++style) {
    sendText(Sci::SCI_STYLESETFONT, static_cast<unsigned long>(style), "Consolas");
    send(Sci::SCI_STYLESETSIZE, static_cast<unsigned long>(style), 10);
  }
  send(Sci::SCI_SETINDENTATIONGUIDES, 1);
  m_pDirect->SendScintilla(Sci::SCI_STYLESETFORE, kStyleIndentGuide, QColor(160, 160, 255));
  // The 1 switches the given colour on; with 0 the lexer's own colours would show for white space.
  m_pDirect->SendScintilla(Sci::SCI_SETWHITESPACEFORE, 1UL, QColor(110, 110, 110));
  send(Sci::SCI_SETWHITESPACESIZE, 2);
  send(Sci::SCI_SETCARETPERIOD, 400);
  send(Sci::SCI_SETMARGINTYPEN, kSymbolMargin, Sci::SC_MARGIN_SYMBOL);
  send(Sci::SCI_SETMARGINWIDTHN, kSymbolMargin, 20);
  // A margin reports clicks only when it is sensitive; toggling bookmarks and breakpoints by mouse
  // depends on this.
  send(Sci::SCI_SETMARGINSENSITIVEN, kSymbolMargin, 1);
  // After 200 ms without mouse movement the control reports a dwell, the basis for showing values
  // on hover.
  send(Sci::SCI_SETMOUSEDWELLTIME, 200);
  m_pDirect->SendScintilla(Sci::SCI_STYLESETBACK, kStyleBraceLight, QColor(120, 255, 110));
  send(Sci::SCI_SETTABWIDTH, 4);
  // Lets the horizontal scroll range grow with the widest line displayed.
  send(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
  // Conversion changes only text already present, while the mode set next governs line ends typed
  // later. Both are needed for uniform CR LF.
  send(Sci::SCI_CONVERTEOLS, Sci::SC_EOL_CRLF);
  send(Sci::SCI_SETEOLMODE, Sci::SC_EOL_CRLF);
  defineMarkers();
  // The number registered here is the one a completion list entry names after its type separator
  // to show this image.
  m_pDirect->SendScintilla(Sci::SCI_REGISTERIMAGE, kAutoCompleteImage, autoCompleteImage());
  sendText(Sci::SCI_SETWORDCHARS, 0, kWordChars);
  sizeLineNumberMargin();
}

void CScintillaWnd::defineMarkers() {
  m_pDirect->SendScintilla(Sci::SCI_MARKERDEFINEPIXMAP, MARKER_BOOKMARK, bookmarkPixmap());
  m_pDirect->SendScintilla(Sci::SCI_MARKERDEFINEPIXMAP, MARKER_BREAKPOINT, breakpointPixmap());
  m_pDirect->SendScintilla(Sci::SCI_MARKERDEFINEPIXMAP, MARKER_CURRENT_LINE,
                           currentLinePixmap());
  send(Sci::SCI_MARKERDEFINE, MARKER_ERROR_LINE, kMarkLeftRect);
  m_pDirect->SendScintilla(Sci::SCI_MARKERSETFORE, MARKER_ERROR_LINE, QColor(255, 0, 0));
  m_pDirect->SendScintilla(Sci::SCI_MARKERSETBACK, MARKER_ERROR_LINE, QColor(255, 0, 0));
}

// Room for seven digits of the line-number style.
void CScintillaWnd::sizeLineNumberMargin() {
  // The width depends on the font, so this has to be measured again whenever fonts change. Four
  // pixels are added as a gap.
  const long width = sendText(Sci::SCI_TEXTWIDTH, kStyleLineNumber, "9999999");
  send(Sci::SCI_SETMARGINWIDTHN, 0, width + 4);
}

// An empty path succeeds and leaves the control as it is, while an empty or unreadable file fails.
// The tail is written only when the file has one, so the caller should pass in an empty string to
// avoid keeping an earlier file's sections.
bool CScintillaWnd::LoadFile(const QString& path, QString& tail) {
  if (path.isEmpty()) return true;
  if (!m_pDirect) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty() || file.error() != QFileDevice::NoError) return false;
  const CodeEditorFileParts parts = SplitMprFile(bytes);
  if (parts.tail) tail = platform::fromCp1252(*parts.tail);
  // Older files keep their comments in separate blocks; these are merged into the program so that
  // the editor shows a single text.
  const QByteArray text =
      parts.blocks ? MergeCommentBlocks(parts.program, *parts.blocks) : parts.program;
  sendText(Sci::SCI_SETTEXT, 0, text);
  // Setting the text is itself an undoable change. Clearing the history keeps Undo from emptying
  // the editor, and the save point marks the loaded text as unmodified.
  send(Sci::SCI_EMPTYUNDOBUFFER);
  send(Sci::SCI_SETSAVEPOINT);
  // This comes after the save point, so a file with other line ends starts out modified, while one
  // already in CR LF is left untouched and unmodified.
  send(Sci::SCI_CONVERTEOLS, Sci::SC_EOL_CRLF);
  return true;
}

// Writes the control's text and the caller's tail as one file. Markers are not read here, so the
// tail must already hold the current breakpoint and bookmark lines.
bool CScintillaWnd::SaveFile(const QString& path, const QByteArray& tail, QString* errorText) {
  if (!m_pDirect) return false;
  // Converting can change the length, so it must happen before the length is read.
  send(Sci::SCI_CONVERTEOLS, Sci::SC_EOL_CRLF);
  const long length = send(Sci::SCI_GETLENGTH);
  QByteArray bytes(length + 1, '\0');
  // The size passed includes the terminating zero, hence length + 1; the extra byte is cut off
  // again below.
  m_pDirect->SendScintilla(Sci::SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                           static_cast<void*>(bytes.data()));
  bytes.truncate(length);
  if (!platform::saveFileAtomically(path, BuildMprFile(bytes, tail), errorText)) return false;
  // Reached only after a successful write, so a failed save leaves the document marked as
  // modified.
  send(Sci::SCI_SETSAVEPOINT);
  return true;
}

void CScintillaWnd::SetEditorFont(const QString& face, int tenthsOfPoint, bool bold,
                                  bool italic) {
  if (!m_pDirect) return;
  const QByteArray name = platform::toCp1252(face).left(kFaceBufferSize - 1);
  // The size is set in whole points and the remainder is dropped: 105 tenths become 10 points.
  const int points = tenthsOfPoint / 10;
  for (unsigned long style = 0; style <= kLastLexerStyle; ++style) {
    sendText(Sci::SCI_STYLESETFONT, style, name);
    send(Sci::SCI_STYLESETSIZE, style, points);
    send(Sci::SCI_STYLESETBOLD, style, bold ? 1 : 0);
    send(Sci::SCI_STYLESETITALIC, style, italic ? 1 : 0);
  }
  sizeLineNumberMargin();
}

// Reads style 0 to stand for all lexer styles, which works because SetEditorFont gives them the
// same font. Without a control the arguments keep their values.
void CScintillaWnd::GetEditorFont(QString& face, int& points, bool& bold, bool& italic) const {
  if (!m_pDirect) return;
  // Sized for any face name the control may hold; names we set have at most 31 bytes.
  QByteArray buffer(send(Sci::SCI_STYLEGETFONT, 0) + kFaceBufferSize, '\0');
  m_pDirect->SendScintilla(Sci::SCI_STYLEGETFONT, 0UL, static_cast<void*>(buffer.data()));
  face = platform::fromCp1252(QByteArray(buffer.constData()));
  points = static_cast<int>(send(Sci::SCI_STYLEGETSIZE, 0));
  bold = send(Sci::SCI_STYLEGETBOLD, 0) != 0;
  italic = send(Sci::SCI_STYLEGETITALIC, 0) != 0;
}

// The result includes the line's own line-end characters. A line outside the document, or an empty
// last line, has length 0 and gives an empty string.
QString CScintillaWnd::GetLine(long line) const {
  if (!m_pDirect) return {};
  const long length = send(Sci::SCI_LINELENGTH, static_cast<unsigned long>(line));
  if (length <= 0) return {};
  QByteArray buffer(length + 1, '\0');
  m_pDirect->SendScintilla(Sci::SCI_GETLINE, static_cast<unsigned long>(line),
                           static_cast<void*>(buffer.data()));
  // The control adds no terminating zero for this message, so the text is cut by its known length.
  return platform::fromCp1252(buffer.left(length));
}

QString CScintillaWnd::GetLineWithoutComment(long line) const {
  return platform::fromCp1252(CodeWithoutComment(platform::toCp1252(GetLine(line))));
}

// Changes the document's line ends to CR LF before reading, which is why it is not const.
QString CScintillaWnd::GetTextWithoutComments() {
  if (!m_pDirect) return {};
  send(Sci::SCI_CONVERTEOLS, Sci::SC_EOL_CRLF);
  QStringList lines;
  const long count = send(Sci::SCI_GETLINECOUNT);
  for (long line = 0; line < count; ++line) lines << GetLineWithoutComment(line);
  return lines.join("\r\n");
}

// bufferLength counts the terminating zero, so GetText(11) returns at most 10 bytes of text. A
// length of 0 or less gives an empty string.
QString CScintillaWnd::GetText(long bufferLength) const {
  if (!m_pDirect || bufferLength <= 0) return {};
  QByteArray buffer(bufferLength + 1, '\0');
  m_pDirect->SendScintilla(Sci::SCI_GETTEXT, static_cast<unsigned long>(bufferLength),
                           static_cast<void*>(buffer.data()));
  return platform::fromCp1252(QByteArray(buffer.constData()).left(bufferLength - 1));
}

// Out-of-range arguments are limited rather than refused, and a negative end means the end of the
// text. With 100 bytes of text, 90 to 200 gives the last 10 bytes, and 40 to 20 gives an empty
// string.
QString CScintillaWnd::GetTextRange(long start, long end) const {
  if (!m_pDirect) return {};
  const long length = send(Sci::SCI_GETLENGTH);
  // start must be limited first, because it serves as the lower bound for end and may not exceed
  // length.
  start = std::clamp(start, 0L, length);
  end = end < 0 ? length : std::clamp(end, start, length);
  std::vector<char> buffer(static_cast<size_t>(end - start + 1), '\0');
  m_pDirect->SendScintilla(Sci::SCI_GETTEXTRANGE, start, end, buffer.data());
  return platform::fromCp1252(QByteArray(buffer.data(), end - start));
}

QString CScintillaWnd::GetSelText() const {
  if (!m_pDirect) return {};
  // Without a buffer the message only returns the size needed.
  const long size = send(Sci::SCI_GETSELTEXT);
  QByteArray buffer(size + 1, '\0');
  m_pDirect->SendScintilla(Sci::SCI_GETSELTEXT, 0UL, static_cast<void*>(buffer.data()));
  return platform::fromCp1252(QByteArray(buffer.constData()));
}

void CScintillaWnd::GetSelection(long& start, long& end) const {
  if (!m_pDirect) return;
  start = send(Sci::SCI_GETSELECTIONSTART);
  end = send(Sci::SCI_GETSELECTIONEND);
}

// Inserts at the caret, which ends up behind the new text.
void CScintillaWnd::AddText(const QByteArray& text) {
  if (!m_pDirect) return;
  m_pDirect->SendScintilla(Sci::SCI_ADDTEXT, static_cast<uintptr_t>(text.size()),
                           text.constData());
}

// Searches forward from start, selects a match and scrolls it into view. Returns the byte position
// of the match, or -1 if there is none; it does not wrap round to the beginning.
long CScintillaWnd::FindNext(const QString& text, long start, bool wholeWord, bool matchCase) {
  if (!m_pDirect) return -1;
  const unsigned long flags = (wholeWord ? kFindWholeWord : 0) | (matchCase ? kFindMatchCase : 0);
  send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(start));
  // The search starts from the anchor, which is taken from the caret position just set; without
  // this step an older anchor would be used.
  send(Sci::SCI_SEARCHANCHOR);
  const long found = sendText(Sci::SCI_SEARCHNEXT, flags, platform::toCp1252(text));
  send(Sci::SCI_SCROLLCARET);
  return found;
}

void CScintillaWnd::SetTarget(long start, long end) {
  send(Sci::SCI_SETTARGETSTART, static_cast<unsigned long>(start));
  send(Sci::SCI_SETTARGETEND, static_cast<unsigned long>(end));
}

// Replaces the range last given to SetTarget and leaves the selection out of it. Afterwards the
// target covers the new text, so its end shows where a following search can continue.
void CScintillaWnd::ReplaceTarget(const QString& text) {
  if (!m_pDirect) return;
  const QByteArray bytes = platform::toCp1252(text);
  m_pDirect->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()),
                           bytes.constData());
}

// Flips one marker on the clicked line and returns that line, or -1 when the click was in another
// margin and nothing changed.
long CScintillaWnd::toggleMarker(int margin, long position, int marker) {
  if (!m_pDirect || margin != kSymbolMargin) return -1;
  const long line = send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
  // The control returns one bit per marker number. With mask 5 (markers 0 and 2) and marker 2, 5
  // >> 2 is 1, so the marker is set and gets deleted.
  const bool set = (send(Sci::SCI_MARKERGET, static_cast<unsigned long>(line)) >> marker) & 1;
  send(set ? Sci::SCI_MARKERDELETE : Sci::SCI_MARKERADD, static_cast<unsigned long>(line),
       marker);
  return line;
}

// Returns the line counted from 0, unlike ToggleBreakpoint.
long CScintillaWnd::ToggleBookmark(int margin, long position) {
  return toggleMarker(margin, position, MARKER_BOOKMARK);
}

// Returns the line counted from 1, so a click beside the first line gives 1; -1 still means that
// nothing was toggled.
long CScintillaWnd::ToggleBreakpoint(int margin, long position) {
  const long line = toggleMarker(margin, position, MARKER_BREAKPOINT);
  return line < 0 ? -1 : line + 1;
}

// Removes the marker from the whole document first, so at most one line carries it afterwards.
// With show false the line is ignored.
void CScintillaWnd::ShowMarker(long line, bool show, int marker) {
  send(Sci::SCI_MARKERDELETEALL, static_cast<unsigned long>(marker));
  if (show) send(Sci::SCI_MARKERADD, static_cast<unsigned long>(line), marker);
}

void CScintillaWnd::ScrollToLine(long line) {
  if (!m_pDirect) return;
  const long first = send(Sci::SCI_GETFIRSTVISIBLELINE);
  const long onScreen = send(Sci::SCI_LINESONSCREEN);
  if (line > first + onScreen)
    send(Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(line - onScreen));
  else if (line < first)
    send(Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(line));
}

void CScintillaWnd::ShowCallTip(const QString& text, long position) {
  sendText(Sci::SCI_CALLTIPSHOW, static_cast<unsigned long>(position), platform::toCp1252(text));
}

long CScintillaWnd::GetLineCount() const { return send(Sci::SCI_GETLINECOUNT); }
long CScintillaWnd::GetCurrentPos() const { return send(Sci::SCI_GETCURRENTPOS); }
// Also drops the selection and scrolls the caret into view.
void CScintillaWnd::GotoPos(long position) {
  send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(position));
}
long CScintillaWnd::LineFromPosition(long position) const {
  return send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
}
// Gives 0 for a position outside the document.
long CScintillaWnd::GetCharAt(long position) const {
  return send(Sci::SCI_GETCHARAT, static_cast<unsigned long>(position));
}
// Counts display columns, not bytes: with the tab width of 4, the position after one leading tab
// is column 4.
long CScintillaWnd::GetColumn(long position) const {
  return send(Sci::SCI_GETCOLUMN, static_cast<unsigned long>(position));
}
long CScintillaWnd::GetLineIndentation(long line) const {
  return send(Sci::SCI_GETLINEINDENTATION, static_cast<unsigned long>(line));
}
void CScintillaWnd::SetLineIndentation(long line, long indentation) {
  send(Sci::SCI_SETLINEINDENTATION, static_cast<unsigned long>(line), indentation);
}
// Returns a bit mask with bit n set for marker n, as toggleMarker evaluates it.
long CScintillaWnd::MarkerGet(long line) const {
  return send(Sci::SCI_MARKERGET, static_cast<unsigned long>(line));
}
// Which characters belong to a word follows from the set given in Init, so operators and brackets
// are included.
long CScintillaWnd::WordStartPosition(long position, bool onlyWordCharacters) const {
  return send(Sci::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(position),
              onlyWordCharacters ? 1 : 0);
}
long CScintillaWnd::WordEndPosition(long position, bool onlyWordCharacters) const {
  return send(Sci::SCI_WORDENDPOSITION, static_cast<unsigned long>(position),
              onlyWordCharacters ? 1 : 0);
}
void CScintillaWnd::BraceHighlight(long first, long second) {
  send(Sci::SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(first), second);
}
// Expects the position of a brace and returns -1 when it has no partner. Only braces of the same
// style match, so one in a comment does not pair with one in code.
long CScintillaWnd::BraceMatch(long position) const {
  return send(Sci::SCI_BRACEMATCH, static_cast<unsigned long>(position));
}
// Column 0 switches the highlighted guide off.
void CScintillaWnd::SetHighlightGuide(long column) {
  send(Sci::SCI_SETHIGHLIGHTGUIDE, static_cast<unsigned long>(column));
}
// typedLength is the number of bytes before the caret that are already typed; the control uses
// them to preselect an entry and replaces them when one is chosen.
void CScintillaWnd::AutoCShow(long typedLength, const QByteArray& list) {
  sendText(Sci::SCI_AUTOCSHOW, static_cast<unsigned long>(typedLength), list);
}
void CScintillaWnd::CallTipCancel() { send(Sci::SCI_CALLTIPCANCEL); }

}  // namespace documents

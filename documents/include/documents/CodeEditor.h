#pragma once
// The code editor of WXP programs: one Scintilla control set up for the WXP
// command language, with the text, search, marker and font operations the
// WXP editor view and document need. Text in the control is Windows-1252
// bytes; positions are byte positions and lines count from 0.

#include <QByteArray>
#include <QString>
#include <QWidget>

class QsciScintillaBase;

namespace documents {

enum CodeEditorMarker {
  MARKER_BOOKMARK = 0,
  MARKER_BREAKPOINT = 1,
  MARKER_CURRENT_LINE = 2,
  MARKER_ERROR_LINE = 3,
};

class CScintillaWnd : public QWidget {
  Q_OBJECT

 public:
  explicit CScintillaWnd(QWidget* parent = nullptr);

  // The control; null until Create succeeds. Its SendScintilla is the direct
  // function through which the view sends the messages without a wrapper.
  QsciScintillaBase* m_pDirect = nullptr;

  bool Create(const QString& windowName, QWidget* parent, int id);
  int GetDlgCtrlID() const { return m_nId; }
  virtual void Init();

  bool LoadFile(const QString& path, QString& tail);
  bool SaveFile(const QString& path, const QByteArray& tail, QString* errorText = nullptr);
  void SetEditorFont(const QString& face, int tenthsOfPoint, bool bold, bool italic);
  void GetEditorFont(QString& face, int& points, bool& bold, bool& italic) const;

  QString GetLine(long line) const;
  QString GetLineWithoutComment(long line) const;
  QString GetTextWithoutComments();
  QString GetText(long bufferLength) const;
  QString GetTextRange(long start, long end) const;
  QString GetSelText() const;
  void GetSelection(long& start, long& end) const;
  void AddText(const QByteArray& text);

  long FindNext(const QString& text, long start, bool wholeWord, bool matchCase);
  void SetTarget(long start, long end);
  void ReplaceTarget(const QString& text);

  long ToggleBookmark(int margin, long position);
  long ToggleBreakpoint(int margin, long position);
  void ShowMarker(long line, bool show, int marker);
  void ScrollToLine(long line);
  void ShowCallTip(const QString& text, long position);

  // One message each; without a control they return 0.
  long GetLineCount() const;
  long GetCurrentPos() const;
  void GotoPos(long position);
  long LineFromPosition(long position) const;
  long GetCharAt(long position) const;
  long GetColumn(long position) const;
  long GetLineIndentation(long line) const;
  void SetLineIndentation(long line, long indentation);
  long MarkerGet(long line) const;
  long WordStartPosition(long position, bool onlyWordCharacters) const;
  long WordEndPosition(long position, bool onlyWordCharacters) const;
  void BraceHighlight(long first, long second);
  long BraceMatch(long position) const;
  void SetHighlightGuide(long column);
  void AutoCShow(long typedLength, const QByteArray& list);
  void CallTipCancel();

 private:
  long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
  long sendText(unsigned int message, unsigned long wParam, const QByteArray& text) const;
  long toggleMarker(int margin, long position, int marker);
  void sizeLineNumberMargin();
  void defineMarkers();

  int m_nId = 0;
};

}  // namespace documents

#pragma once
// The document of a WXP program (".mpr"). The text and its markers live in
// the view's editor; the document titles a received program with its name,
// saves through the view, and with GetComment on lets a Save As onto an
// existing file take that file's comments over.

#include "platform/docview/Document.h"

class CWXPEditorView;

class CWXPEditorDoc : public platform::Document {
  Q_OBJECT
 public:
  CWXPEditorDoc() = default;

  // A file name was confirmed in the comment-keeping Save As and its
  // comments have not been taken over yet.
  bool m_bSaveAs = false;

  void SetTitle(const QString& title) override;
  // False when nothing was written: a cancelled question, an unreadable file
  // whose comments were to be taken over, or a failed save (each told to
  // the user except the cancel). The document then stays modified.
  bool OnSaveDocument(const QString& path) override;
  // With GetComment on, Save As (or Save without a path) asks for the file
  // itself and marks it for the comment take-over. False on cancel or
  // failure.
  bool DoSave(const QString& path) override;
  platform::MenuDefinition GetDefaultMenu() override;
  int GetMenuBitmapLayout() const override { return 3; }

 protected:
  // Refuses a file holding NUL bytes (not a program); the view reads the text.
  bool ReadFile(const QByteArray& bytes, QString* errorText) override;

 private:
  CWXPEditorView* EditorView() const;
  bool TakeOverComments(const QString& path);
};

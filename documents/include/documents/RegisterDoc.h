#pragma once
// The register values of a controller of any family (".are"), with a
// one-line comment per register and the number of the first register.
// Save As may keep the comments of the file it replaces.

#include "documents/RegisterListDoc.h"

#include <QStringList>

#include <optional>

namespace documents {

inline constexpr unsigned IDS_CONFIRM_SAVE_AS = 10061;
inline constexpr unsigned IDS_TAKE_OVER_COMMENT = 10062;

class CRegisterDoc : public CValueListDoc {
  Q_OBJECT
 public:
  CRegisterDoc();

  // A name was chosen in Save As and the comment question is still due.
  bool m_bSaveAs = false;

  // Received registers of a named program take the program's name.
  void SetTitle(const QString& title) override;
  bool OnSaveDocument(const QString& path) override;
  // Save As: with comment keeping on, asks for the name itself so that the
  // save can offer to keep the replaced file's comments.
  bool SaveAs();
  // The register editors' menu: its pictures sit as in the parameter editor's.
  int GetMenuBitmapLayout() const override { return 6; }

 protected:
  bool ReadFile(const QByteArray& bytes, QString* errorText) override;
  std::optional<QByteArray> WriteFile(QString* errorText) override;

 private:
  // The replaced file's comment lines when the user chose to keep them.
  std::optional<QStringList> m_keptComments;
};

}  // namespace documents

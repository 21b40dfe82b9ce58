/*
 * Gives each test a freshly started application and short ways to open a program, read a grid cell
 * and edit one. The hooks go in at construction, before InitInstance, and supply the document
 * classes when asked for a template. The string table is shared by the whole process, so the
 * English set for a test is turned back to German after it.
 */
#pragma once
// An application object whose document templates have the document classes
// of this library, with scripted dialogs and files in a temporary folder.

#include "documents/DocumentClasses.h"
#include "documents/ProgramDoc.h"
#include "documents/ProgramView.h"
#include "platform/StringTable.h"
#include "platform/docview/DocTemplate.h"
#include "shell/ShellHooks.h"
#include "shell/TavriloCommApp.h"
#include "support/ScriptedDialogs.h"
#include "TempFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace documentstest {

class DocumentHooks : public shell::ShellHooks {
 public:
  void RegisterShellFileTypes(const std::vector<const platform::DocTemplate*>&) override {}
  void SetMenuBitmaps(QMenuBar*, int) override {}
  shell::TemplateClasses ClassesFor(unsigned templateId) override {
    return documents::DocumentClassesFor(templateId);
  }
};

class ProgramEditorTest : public testing::Test {
 protected:
  // Values for m_nControllerType; ParameterNameFileName uses the same numbers for its ZRB and QTV
  // names.
  static constexpr int kZrb = 0;
  static constexpr int kQtv = 1;

  void SetUp() override {
    app = std::make_unique<CTavriloCommApp>(std::make_unique<DocumentHooks>());
    app->SetCommandLine({QStringLiteral("kalvorin")});
    ASSERT_TRUE(app->InitInstance());
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    app->m_nControllerType = kQtv;
  }
  void TearDown() override {
    // With the flags cleared, no document of this template counts as changed while the application
    // is destroyed.
    for (platform::Document* doc : app->FindTemplate(105)->GetDocuments()) doc->SetModifiedFlag(false);
    app.reset();
    platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
  }

  QString writeFile(const QString& name, const QByteArray& bytes) { return writeTestFile(dir, name, bytes); }
  static QByteArray readFile(const QString& path) { return readTestFile(path); }
  // Without a path, template 105 is asked directly; with one, the application opens the file.
  // Returns null if no document results or its first view is of another class.
  CTavriloCommView* open(const QString& path = QString()) {
    platform::Document* doc = path.isEmpty() ? app->FindTemplate(105)->OpenDocumentFile(QString())
                                             : app->OpenDocumentFile(path);
    return doc ? qobject_cast<CTavriloCommView*>(doc->GetFirstView()) : nullptr;
  }
  static QString cell(CTavriloCommView* view, int row, int col) { return view->m_pGrid->GetItemText(row, col); }
  // A user's edit of a cell, as the in-place editor or a paste delivers it.
  static void edit(CTavriloCommView* view, int row, int col, const QString& text) {
    view->m_pGrid->ValidateAndModifyCellContents(row, col, text);
  }

  testsupport::ScriptedDialogs dialogs;
  QTemporaryDir dir;
  std::unique_ptr<CTavriloCommApp> app;
};

}  // namespace documentstest

/*
 * Checks how screens travel between bytes on disk and the document, first with the plain reader
 * and writer functions, then through the document's open and save. The reader splits a file into
 * blocks: the first becomes the screen, later ones are kept as raw bytes and written back behind
 * it. The document tests use a temporary folder and collect message boxes in ScriptedDialogs, so a
 * refusal, failure or warning can be counted and its text examined. Language is shared state:
 * German is expected unless a test switches it, and such a test has to switch it back.
 */
#include "screendesigner/DesignerClasses.h"
#include "screendesigner/HMIDesignerDoc.h"
#include "screendesigner/ScreenFile.h"
#include "ScreenTestSupport.h"
#include "documents/TempFiles.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"

#include "platform/StringTable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using screendesigner::CHMIDesignerDoc;
using screendesigner::ReadScreenFile;
using screendesigner::WriteScreenFile;
using screentest::kExampleRect;
using screentest::place;

namespace {

// The text of a default button in slot 0 at kExampleRect. The y value is 20 although the top is
// 25, because the text holds the top less the grid step of 5. It is a byte array so that it can be
// compared with file contents directly.
const QByteArray kButtonLine = R"(TG=TBC1=10;20;100;40;18|TBT1"Btn"|TBF1"C0C0C0"|TBE1=2)";

}  // namespace

TEST(ScreenFile, EmptyScreenIsSeventeenBytes) {
  // 7 bytes for the opening tag, 2 for the line end and 8 for the closing tag. The file has no
  // line end after the last tag.
  EXPECT_EQ(WriteScreenFile(QString()), QByteArray("<VIEW1>\r\n</VIEW1>"));
  EXPECT_EQ(WriteScreenFile(QString()).size(), 17);
}

TEST(ScreenFile, ReaderTable) {
  struct Case {
    const char* name;
    QByteArray file;
    bool hasScreen;
    QString screen;
    // The later blocks as decoded text, with line ends made uniform like those of the screen. The
    // raw bytes are a separate list, of which this test compares the length.
    QStringList later;
  };
  // The screen text comes out with CRLF after each line, whether the file had LF, CRLF or no final
  // line end. The tag name is free, but a block closes only at its own name, or else at the end of
  // the file. A byte-order mark must be dropped first, or the opening tag would not be recognised.
  // Bytes are read in the Windows code page, where 0xE4 is a-umlaut and 0x80 the euro sign.
  const Case cases[] = {
      {"empty file", "", false, {}, {}},
      {"no block", "TG=TBC1=0;0;1;1;18\r\n", false, {}, {}},
      {"one block", "<VIEW1>\r\nA=1\r\n</VIEW1>", true, "<VIEW1>\r\nA=1\r\n</VIEW1>\r\n", {}},
      {"another tag", "<SCREEN>\r\nA=1\r\n</SCREEN>\r\n", true, "<SCREEN>\r\nA=1\r\n</SCREEN>\r\n", {}},
      {"unclosed block", "<VIEW1>\r\nA=1\r\nB=2", true, "<VIEW1>\r\nA=1\r\nB=2\r\n", {}},
      {"LF-only lines", "<VIEW1>\nA=1\n</VIEW1>\n", true, "<VIEW1>\r\nA=1\r\n</VIEW1>\r\n", {}},
      {"lines outside blocks", "x\r\n<VIEW1>\r\nA=1\r\n</VIEW1>\r\nbetween\r\n<B>\r\nC\r\n</B>\r\nafter", true,
       "<VIEW1>\r\nA=1\r\n</VIEW1>\r\n", {"<B>\r\nC\r\n</B>\r\n"}},
      {"closing line of another tag does not close", "<VIEW1>\r\n</VIEW2>\r\n</VIEW1>", true,
       "<VIEW1>\r\n</VIEW2>\r\n</VIEW1>\r\n", {}},
      {"byte-order mark", "\xEF\xBB\xBF<VIEW1>\r\nA=1\r\n</VIEW1>", true, "<VIEW1>\r\nA=1\r\n</VIEW1>\r\n", {}},
      {"code page", "<VIEW1>\r\nTBT1\"\xE4\x80\"\r\n</VIEW1>", true,
       QStringLiteral("<VIEW1>\r\nTBT1\"") + QChar(0xE4) + QChar(0x20AC) + QStringLiteral("\"\r\n</VIEW1>\r\n"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const screendesigner::ScreenFileContent content = ReadScreenFile(c.file);
    EXPECT_EQ(content.hasScreen, c.hasScreen);
    EXPECT_EQ(content.screen, c.screen);
    EXPECT_EQ(content.laterBlockTexts, c.later);
    // Raw blocks and their texts must stay in step, one text for each block.
    EXPECT_EQ(content.laterBlocks.size(), c.later.size());
  }
}

// A file opens when it yields widgets or holds nothing but an empty
// screen; one that holds text but yields nothing is refused with a
// message, so that saving cannot overwrite it with an empty screen.
TEST(ScreenDocument, FilesThatYieldNothingAreRefused) {
  struct Case {
    const char* name;
    QByteArray file;
    bool opens;
    // The number of occupied button slots expected after opening, which is 0 for a refused file.
    int buttons;
  };
  // An empty or blank file opens like a new screen, since saving over it loses nothing. The binary
  // case gives its length of 6 explicitly, because its first byte is zero and would otherwise end
  // the string at once.
  const Case cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF<VIEW1>\r\n//Buttons\r\n" + kButtonLine + "\r\n</VIEW1>", true, 1},
      {"empty screen", "<VIEW1>\r\n</VIEW1>", true, 0},
      {"empty screen with a comment", "<VIEW1>\r\n//Buttons\r\n\r\n</VIEW1>", true, 0},
      {"empty file", "", true, 0},
      {"blank lines", "\r\n  \r\n", true, 0},
      {"text without a block", "TG=TBC1=10;20;100;40;18\r\n", false, 0},
      {"a block of nothing readable", "<VIEW1>\r\nsomething else\r\n</VIEW1>", false, 0},
      {"binary data", QByteArray("\x00\x01\x02<\x03\x04", 6), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    testsupport::ScriptedDialogs dialogs;
    const QString path = writeTestFile(dir, QStringLiteral("s.vnHmi"), c.file);
    CHMIDesignerDoc doc;
    EXPECT_EQ(doc.OnOpenDocument(path), c.opens);
    // A refusal shows exactly one message, and a file that opens shows none.
    EXPECT_EQ(dialogs.messages().size(), c.opens ? 0 : 1);
    if (!c.opens) {
      EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("keinen Bildschirm"))) << dialogs.lastMessage().toStdString();
    }
    int buttons = 0;
    // Slots are never removed from the array, so occupied ones are counted by an ID other than -1.
    for (const auto& button : doc.m_aButtons) buttons += button.m_nId != -1 ? 1 : 0;
    EXPECT_EQ(buttons, c.buttons);
  }
}

TEST(ScreenDocument, OneButtonIsFourLines) {
  QTemporaryDir dir;
  CHMIDesignerDoc doc;
  // The flag is set by hand below because placing a record directly does not go through the
  // document.
  place(doc, doc.m_aButtons[0], 0, kExampleRect);
  doc.SetModifiedFlag();
  const QString path = dir.filePath(QStringLiteral("one.vnHmi"));
  ASSERT_TRUE(doc.OnSaveDocument(path));
  // A successful save clears the flag; a failed one must leave it, as checked further down.
  EXPECT_FALSE(doc.IsModified());
  // The four lines are opening tag, comment, widget and closing tag. The comment line is part of
  // the saved file.
  EXPECT_EQ(readTestFile(path), "<VIEW1>\r\n//Buttons\r\n" + kButtonLine + "\r\n</VIEW1>");
}

TEST(ScreenDocument, OpensTheFirstBlockAndWritesLaterBlocksBackUnchanged) {
  QTemporaryDir dir;
  testsupport::ScriptedDialogs dialogs;
  // In the form the writer produces, so it can be expected unchanged after saving even though it
  // is generated anew from the records.
  const QByteArray first = "<VIEW1>\r\n//Buttons\r\n" + kButtonLine + "\r\n</VIEW1>";
  // The second block with mixed line ends and no final line end, the third
  // unclosed.
  const QByteArray second = "<EXTRA>\r\nkept \xB5 as is\nline\r\n</EXTRA>\r\n";
  const QByteArray third = "<MORE>\r\nto the end";
  // The line "ignored" stands between two blocks and belongs to neither. It is the one part of
  // this file that saving drops.
  const QString path = writeTestFile(dir, QStringLiteral("s.vnHmi"), first + "\r\nignored\r\n" + second + third);

  CHMIDesignerDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path));
  EXPECT_EQ(doc.m_aButtons[0].m_nId, 0);
  EXPECT_EQ(doc.m_aButtons[0].m_rect, kExampleRect);
  // Kept as bytes, including 0xB5, the single LF and the missing closing tag. Decoding and
  // encoding them could alter content this program does not understand.
  EXPECT_EQ(doc.ExtraBlocks(), (QByteArrayList{second, third}));

  const QString copy = dir.filePath(QStringLiteral("copy.vnHmi"));
  ASSERT_TRUE(doc.OnSaveDocument(copy));
  // Exactly one line end is put between the screen and the later blocks, and nothing between the
  // later blocks themselves.
  EXPECT_EQ(readTestFile(copy), first + "\r\n" + second + third);
  EXPECT_TRUE(dialogs.messages().isEmpty());

  // Read once more, the file stays the same.
  CHMIDesignerDoc again;
  // The second pass would reveal anything that grows or shrinks with each save, such as an extra
  // line end between the blocks.
  ASSERT_TRUE(again.OnOpenDocument(copy));
  ASSERT_TRUE(again.OnSaveDocument(copy));
  EXPECT_EQ(readTestFile(copy), first + "\r\n" + second + third);
}

TEST(ScreenDocument, FailedSaveKeepsTheOldFileAndTheModifiedFlag) {
  QTemporaryDir dir;
  testsupport::ScriptedDialogs dialogs;
  const QByteArray old = "<VIEW1>\r\n</VIEW1>";
  const QString path = writeTestFile(dir, QStringLiteral("old.vnHmi"), old);

  CHMIDesignerDoc doc;
  place(doc, doc.m_aButtons[0], 0, kExampleRect);
  doc.SetModifiedFlag();
  // Starts as true so that the false expected below can only come from the save itself.
  bool saved = true;
  {
    // Kept to an inner block so that the limit is gone again before the old file is read and the
    // results are checked.
    testsupport::FileSizeLimit limit;
    saved = doc.OnSaveDocument(path);
  }
  EXPECT_FALSE(saved);
  // A save that wrote straight into the old file would leave it cut off or empty here.
  EXPECT_EQ(readTestFile(path), old);
  EXPECT_TRUE(doc.IsModified());
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("old.vnHmi")));
}

TEST(ScreenDocument, WarnsAboutTextsTheCodePageCannotHold) {
  QTemporaryDir dir;
  testsupport::ScriptedDialogs dialogs;
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  CHMIDesignerDoc doc;
  // The code page holds each of these characters, so the label must not be named. Its genuine
  // question mark is there on purpose: looking for "?" in the encoded text would wrongly report
  // it.
  place(doc, doc.m_aLabels[2], 2, kExampleRect).m_strText = QStringLiteral("ok \u00E4\u20AC?");
  // The second text of the toggle button is used, so a check of the first text alone would miss
  // it.
  place(doc, doc.m_aTgButtons[4], 4, kExampleRect).m_astrText[1] = QStringLiteral("\u4E2D");
  place(doc, doc.m_aCombos[0], 0, kExampleRect).m_strText = QStringLiteral("a;\u03A9");
  const QString path = dir.filePath(QStringLiteral("w.vnHmi"));
  ASSERT_TRUE(doc.OnSaveDocument(path));
  // Two widgets are affected but there is one message for both.
  ASSERT_EQ(dialogs.messages().size(), 1);
  // The type also carries the buttons, so the icon bits are masked out before comparing.
  EXPECT_EQ(dialogs.messages()[0].type & platform::MB_ICON_MASK, platform::MB_ICONWARNING);
  const QString text = dialogs.lastMessage();
  // The warning uses the ID the user sees, slot 4 + 1 = 5.
  EXPECT_TRUE(text.contains(QStringLiteral("Toggle Button 5"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Combo Box 1"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Label"))) << text.toStdString();
  // Saved all the same, the missing characters as "?".
  EXPECT_TRUE(readTestFile(path).contains("TCTON5\"?\""));
  EXPECT_TRUE(readTestFile(path).contains("TLT3\"ok \xE4\x80?\""));
  platform::StringTable::instance().setLanguage(platform::LANG_GERMAN);
}

TEST(ScreenDocument, StartsEmptyAtZoomOneWithGridFive) {
  CHMIDesignerDoc doc;
  EXPECT_FALSE(doc.m_bSelected);
  EXPECT_FALSE(doc.m_bComboListStart);
  EXPECT_EQ(doc.m_fZoomX, 1.0f);
  EXPECT_EQ(doc.m_fZoomY, 1.0f);
  // The same step of 5 lies between a record's top and the y value in the screen text.
  EXPECT_EQ(doc.m_snap.m_nGridStep, 5);
  // 32 slots for each of the two button kinds and 50 for each of the other six. These sizes also
  // bound the IDs a screen file may use.
  EXPECT_EQ(doc.m_aButtons.size() + doc.m_aTgButtons.size(), 64u);
  EXPECT_EQ(doc.m_aLabels.size() + doc.m_aEdits.size() + doc.m_aCombos.size() + doc.m_aProgress.size() +
                doc.m_aSliders.size() + doc.m_aImages.size(),
            300u);
  EXPECT_EQ(doc.GetMenuBitmapLayout(), 8);
  // File, Edit, View, Transmission, Controller, Help.
  EXPECT_EQ(doc.GetDefaultMenu().size(), 6u);
}

TEST(ScreenDocument, SwapRedBlue) {
  EXPECT_EQ(CHMIDesignerDoc::SwapRedBlue(0x00112233), 0x00332211u);
  // The top byte is dropped: 0xFF0000FF loses its leading FF, and the low FF moves up to give
  // 0x00FF0000.
  EXPECT_EQ(CHMIDesignerDoc::SwapRedBlue(0xFF0000FF), 0x00FF0000u);
  // Swapping twice gives the start value back as long as the top byte was 0, so one function
  // serves both directions.
  EXPECT_EQ(CHMIDesignerDoc::SwapRedBlue(CHMIDesignerDoc::SwapRedBlue(0x00ABCDEF)), 0x00ABCDEFu);
}

TEST(ScreenDocument, TemplateClasses) {
  const shell::TemplateClasses classes = screendesigner::ScreenDesignerClassesFor(110);
  ASSERT_TRUE(classes.makeDocument);
  ASSERT_TRUE(classes.makeView);
  // The cast proves the actual class behind the general document pointer; the temporary document
  // is destroyed at the end of this statement.
  EXPECT_NE(qobject_cast<CHMIDesignerDoc*>(classes.makeDocument().get()), nullptr);
  std::unique_ptr<platform::View> view(classes.makeView());
  EXPECT_NE(qobject_cast<screendesigner::CHMIDesigner*>(view.get()), nullptr);
  // Other template numbers get empty factories, which test as false.
  EXPECT_FALSE(screendesigner::ScreenDesignerClassesFor(109).makeDocument);
}

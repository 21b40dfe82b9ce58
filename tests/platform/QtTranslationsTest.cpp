// Qt's own dialogs follow the interface language: the buttons of message
// boxes and file dialogs read German in the German interface and English
// after switching to English.
#include "platform/StringTable.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The text comes by value, so removing the access-key marks changes only this copy and not the
// button.
QString plain(QString text) { return text.remove(QLatin1Char('&')); }

QStringList messageBoxButtons() {
  // The box is built anew on each call and never shown, so its buttons take their texts from the
  // language set just before.
  QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  return {plain(box.button(QMessageBox::Yes)->text()), plain(box.button(QMessageBox::No)->text()),
          plain(box.button(QMessageBox::Cancel)->text())};
}

QString fileDialogCancel() {
  QFileDialog dialog;
  // Qt's own widgets exist only without the native dialog; with it there would be no button box to
  // find.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  // A missing box or button gives an empty text, which fails the comparison instead of ending the
  // test run on a null pointer.
  return buttons && buttons->button(QDialogButtonBox::Cancel) ? plain(buttons->button(QDialogButtonBox::Cancel)->text())
                                                              : QString();
}

class QtTranslationsTest : public testing::Test {
 protected:
  // This runs after a failed test too, so the shared string table is back in German for whichever
  // test follows.
  void TearDown() override { StringTable::instance().setLanguage(LANG_GERMAN); }
};

}  // namespace

TEST_F(QtTranslationsTest, MessageBoxAndFileDialogButtonsFollowTheLanguage) {
  StringTable::instance().setLanguage(LANG_GERMAN);
  EXPECT_EQ(messageBoxButtons(), (QStringList{"Ja", "Nein", "Abbrechen"}))
      << "Qt's translations are needed (scripts/setup.sh installs qt6-translations-l10n)";
  EXPECT_EQ(fileDialogCancel(), "Abbrechen");

  StringTable::instance().setLanguage(LANG_ENGLISH);
  EXPECT_EQ(messageBoxButtons(), (QStringList{"Yes", "No", "Cancel"}));
  EXPECT_EQ(fileDialogCancel(), "Cancel");

  StringTable::instance().setLanguage(LANG_GERMAN);
  EXPECT_EQ(messageBoxButtons(), (QStringList{"Ja", "Nein", "Abbrechen"}));
}

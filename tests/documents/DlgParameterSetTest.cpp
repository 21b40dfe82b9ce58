/*
 * Runs the modal parameter-set dialog to its end and checks what the caller gets back. A zero
 * timer is queued before each DoModal, so its lambda runs inside the dialog's event loop; it works
 * the spin boxes and must close the dialog, or DoModal would not return.
 */
#include "documents/DlgParameterSet.h"

#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using documents::CAddDelPar;

namespace {

// Finds a box by its object name; an unknown name gives null, which the callers do not check.
QSpinBox* spin(CAddDelPar& dialog, const char* name) {
  return dialog.findChild<QSpinBox*>(QString::fromLatin1(name));
}

}  // namespace

TEST(DlgParameterSet, ChosenSetAfterOk) {
  CAddDelPar dialog;
  dialog.m_strTitle = QStringLiteral("Add parameter set");
  QString shownTitle;
  QString groupText;
  QTimer::singleShot(0, &dialog, [&] {
    shownTitle = dialog.windowTitle();
    groupText = dialog.findChild<QGroupBox*>()->title();
    spin(dialog, "1731")->setValue(12);
    spin(dialog, "1733")->stepUp();
    // The box limits 9 to its maximum, so the axis becomes 4.
    spin(dialog, "1733")->setValue(9);  // beyond the last axis
    dialog.accept();
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  EXPECT_EQ(shownTitle, "Add parameter set");
  // Wide enough for the whole title beside the title bar's buttons.
  EXPECT_GT(dialog.width(), dialog.fontMetrics().horizontalAdvance(shownTitle) + 60);
  EXPECT_EQ(groupText, platform::LoadResString(documents::IDS_SELECT_PARAMETER_SET));
  EXPECT_EQ(dialog.m_nModule, 12);
  EXPECT_EQ(dialog.m_nAxis, 4);
  EXPECT_EQ(dialog.m_strSet, "12.4");
  EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("1734"))->text(), "12.4");
}

TEST(DlgParameterSet, StartsAtTheFirstSetEachTimeAndCancels) {
  CAddDelPar dialog;
  QString shownSet;
  QTimer::singleShot(0, &dialog, [&] {
    spin(dialog, "1731")->setValue(40);  // beyond the last module
    // The set follows the boxes at once, before OK: 40 is limited to 32, giving "32.1".
    shownSet = dialog.m_strSet;
    dialog.reject();
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(shownSet, "32.1");
  // The same object is shown again and starts at 1.1, not at the cancelled 32.1.
  QTimer::singleShot(0, &dialog, [&] {
    shownSet = dialog.m_strSet;
    dialog.accept();
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  EXPECT_EQ(shownSet, "1.1");
  EXPECT_EQ(dialog.m_nModule, 1);
}

#pragma once
// The program's file dialogs for one kind of file (named by its extension,
// ".mpr" or "mpr"): each starts in the folder last used for that kind, and
// a file chosen in it makes its folder the one the next dialog of the kind
// starts in. The dialogs themselves go through userDialogs().

#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

// The folder a dialog for this kind of file starts in: the folder last used
// for the kind, else the folder of the last file opened or saved of any kind
// (an empty extension asks for that one alone), else the user's home
// folder. A remembered folder that is gone counts as none. Never the
// working folder, which is where the program was started from.
QString StartFolder(const QString& extension);

// Remembers the folder of path as the last one used for this kind of file
// and for files of any kind.
void RememberFolder(const QString& extension, const QString& path);

// An open dialog for one file or several and a save dialog, starting in
// StartFolder(extension). The filter offers the kinds of file; the save
// dialog proposes name (a plain file name, or empty) in that folder. The
// folder of the chosen file is remembered. Empty when the user cancelled.
QString ChooseFileToOpen(QWidget* parent, const QString& caption, const QString& extension,
                         const QString& filter);
QStringList ChooseFilesToOpen(QWidget* parent, const QString& caption, const QString& extension,
                              const QString& filter);
QString ChooseFileToSave(QWidget* parent, const QString& caption, const QString& extension,
                         const QString& name, const QString& filter);

}  // namespace platform

// The modal boxes through which the tool speaks to the user: the error dialog
// for a failure, and the plain message boxes of the commands.
//
// Every box is application-modal, titled with ApplicationTitle(), shows its
// text as plain text (a "<" in a message is never markup) and answers Esc,
// Alt+F4 and the close box like its first button. However long the text,
// all of it can be read and selected for copying: its lines wrap at spaces,
// a word too long for a line wraps anywhere, and where it is taller than
// the screen it scrolls; the box, frame included, stays inside the screen's
// available area.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>

// The platform's line break inside dialog texts: CR LF on Windows, LF elsewhere.
#ifdef _WIN32
inline constexpr char kLineBreak[] = "\r\n";
#else
inline constexpr char kLineBreak[] = "\n";
#endif

// The title for a program file: its name without folder and last extension,
// or "Error" when that is empty. Both "/" and "\" separate folders.
//   "restart-reader" -> "restart-reader"   "C:\tools\viewer.exe" -> "viewer"
//   "viewer.old.exe" -> "viewer.old"       "" -> "Error"
QString TitleFromProgramPath(const QString& program_path);

// The title of every box: TitleFromProgramPath() of the running executable
// (the tool sets no title of its own). Needs the application object.
QString ApplicationTitle();

// `message` with a full stop appended, unless it is empty or ends with one.
QString WithFullStop(const QString& message);

// The error dialog's one body text for a failure message: the message with
// its full stop, a blank line, then the two lines that explain the buttons.
QString ErrorDialogText(const QString& message);

// Which of a box's buttons Enter and Esc choose, by index in its captions.
struct BoxButtons {
  int default_index = 0;  // Enter
  int escape_index = 0;   // Esc, Alt+F4, the close box
};

// Builds, without showing it, an application-modal box on `owner` (may be
// null) with ApplicationTitle(), `icon`, plain `text` and one button per
// caption in the given order. Unless `buttons` says otherwise, the first
// button is the default (Enter) and the escape button (Esc, Alt+F4, the
// close box). `captions` must not be empty; indexes outside it count as 0.
std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                             const QString& text, const QStringList& captions,
                                             BoxButtons buttons = {});

// Shows the box and waits for the user; returns the index in `captions` of
// the button chosen (closing the box counts as the escape button). On
// Windows the box is the system's task dialog with the same title, icon,
// text and buttons (RunTaskDialog); elsewhere, and where none can be shown,
// it is BuildMessageBox(...).
int RunMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& text,
                  const QStringList& captions, BoxButtons buttons = {});

// An informational message: no icon, one "&OK" button, owned by the active
// window (or `owner` when given).
void ShowMessage(const QString& text, QWidget* owner = nullptr);

// What the user chose in the error dialog.
enum class ErrorChoice { kOk, kAbort };

// The error dialog for a failure `message`: the error icon, ErrorDialogText(),
// buttons "&OK" (default; also Esc and the close box) and "Abort".
std::unique_ptr<QMessageBox> BuildErrorDialog(QWidget* owner, const QString& message);

// Shows BuildErrorDialog(...) until the user answers.
ErrorChoice RunErrorDialog(QWidget* owner, const QString& message);

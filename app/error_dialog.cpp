#include "app/error_dialog.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>

namespace {

// Runs a box built by BuildMessageBox; returns the index of the chosen button.
int Exec(QMessageBox& box) {
  box.exec();
  // The box lists its buttons in the order they were added; closing it
  // without a button chose the escape button, the first.
  const qsizetype chosen = box.buttons().indexOf(box.clickedButton());
  return chosen < 0 ? 0 : static_cast<int>(chosen);
}

const QStringList& ErrorDialogCaptions() {
  static const QStringList captions{QStringLiteral("&OK"), QStringLiteral("Abort")};
  return captions;
}

}  // namespace

QString TitleFromProgramPath(const QString& program_path) {
  const qsizetype folder_end =
      std::max(program_path.lastIndexOf(u'/'), program_path.lastIndexOf(u'\\'));
  QString name = program_path.mid(folder_end + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot >= 0) name.truncate(dot);
  return name.isEmpty() ? QStringLiteral("Error") : name;
}

QString ApplicationTitle() {
  return TitleFromProgramPath(QCoreApplication::applicationFilePath());
}

QString WithFullStop(const QString& message) {
  if (message.isEmpty() || message.endsWith(u'.')) return message;
  return message + u'.';
}

QString ErrorDialogText(const QString& message) {
  const QString line_break = QString::fromLatin1(kLineBreak);
  return WithFullStop(message) + line_break + line_break +
         QStringLiteral("Press OK to ignore and risk data corruption.") + line_break +
         QStringLiteral("Press Abort to kill the program.");
}

std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                             const QString& text, const QStringList& captions) {
  auto box = std::make_unique<QMessageBox>(owner);
  box->setWindowModality(Qt::ApplicationModal);
  box->setWindowTitle(ApplicationTitle());
  box->setIcon(icon);
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  // One role for all buttons: the button box keeps them in the order added
  // instead of sorting them by role the way the desktop would.
  for (const QString& caption : captions) box->addButton(caption, QMessageBox::ActionRole);
  QPushButton* first = qobject_cast<QPushButton*>(box->buttons().value(0));
  box->setDefaultButton(first);
  box->setEscapeButton(first);
  return box;
}

int RunMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& text,
                  const QStringList& captions) {
  return Exec(*BuildMessageBox(owner, icon, text, captions));
}

void ShowMessage(const QString& text, QWidget* owner) {
  if (owner == nullptr) owner = QApplication::activeWindow();
  RunMessageBox(owner, QMessageBox::NoIcon, text, {QStringLiteral("&OK")});
}

std::unique_ptr<QMessageBox> BuildErrorDialog(QWidget* owner, const QString& message) {
  return BuildMessageBox(owner, QMessageBox::Critical, ErrorDialogText(message),
                         ErrorDialogCaptions());
}

ErrorChoice RunErrorDialog(QWidget* owner, const QString& message) {
  return Exec(*BuildErrorDialog(owner, message)) == 1 ? ErrorChoice::kAbort : ErrorChoice::kOk;
}

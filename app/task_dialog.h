// The system's task dialog (Windows Vista and later, with version 6 of the
// common controls): the form in which the error dialog and the message
// boxes appear on Windows.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

enum class TaskDialogIcon { kNone, kError, kWarning };

struct TaskDialogContent {
  QString title;
  QString text;          // the body text, line breaks as given
  QStringList captions;  // the buttons, in order; "&" marks the access key
  TaskDialogIcon icon = TaskDialogIcon::kNone;
  int default_button = 0;  // index in captions: what Enter chooses
  int escape_button = 0;   // index in captions: what Esc, Alt+F4 and the close box choose
};

// Shows `content` as a task dialog owned by `owner`'s native window and
// waits: the index of the button chosen, the escape button for Esc, Alt+F4
// and the close box. nullopt, without showing anything,
// where no task dialog can be shown: not on Windows, common controls older
// than version 6, or no native window to own it (the offscreen platform);
// the caller then shows the toolkit's own box.
std::optional<int> RunTaskDialog(QWidget* owner, const TaskDialogContent& content);

// For tests: called once each task dialog has opened, with its native window
// handle and what it shows; the observer may answer it with
// ClickTaskDialogButton. An empty function removes it; returns the one
// installed before.
using TaskDialogObserver = std::function<void(void* window, const TaskDialogContent& content)>;
TaskDialogObserver SetTaskDialogObserver(TaskDialogObserver observer);

// Presses button `index` (of the captions) of the open task dialog `window`.
void ClickTaskDialogButton(void* window, int index);

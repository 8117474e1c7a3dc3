#include "app/task_dialog.h"

#include "app/answer_seam.h"

#include <QGuiApplication>
#include <QWidget>


#ifdef Q_OS_WIN
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>
#endif

namespace {

AnswerSeam<void(void*, const TaskDialogContent&)>& ObserverSeam() {
  static AnswerSeam<void(void*, const TaskDialogContent&)> seam;
  return seam;
}

#ifdef Q_OS_WIN

// Button ids of our own, away from the common ones (IDOK, IDCANCEL, ...).
constexpr int kFirstButtonId = 100;

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// TaskDialogIndirect exists only in version 6 of comctl32, which the
// program's manifest asks for; looked up at run time so that the program
// still starts, with the toolkit's boxes, where it is missing.
TaskDialogIndirectFunction FindTaskDialog() {
  HMODULE comctl = ::GetModuleHandleW(L"comctl32.dll");
  if (comctl == nullptr) comctl = ::LoadLibraryW(L"comctl32.dll");
  if (comctl == nullptr) return nullptr;
  return reinterpret_cast<TaskDialogIndirectFunction>(
      reinterpret_cast<void*>(::GetProcAddress(comctl, "TaskDialogIndirect")));
}

HRESULT CALLBACK OnTaskDialogEvent(HWND window, UINT notification, WPARAM, LPARAM,
                                   LONG_PTR data) {
  const TaskDialogObserver& observer = ObserverSeam().Installed();
  if (notification == TDN_CREATED && observer) {
    observer(window, *reinterpret_cast<const TaskDialogContent*>(data));
  }
  return S_OK;
}

#endif

}  // namespace

std::optional<int> RunTaskDialog([[maybe_unused]] QWidget* owner,
                                 [[maybe_unused]] const TaskDialogContent& content) {
#ifdef Q_OS_WIN
  // Only Qt's own Windows platform has native windows to own the dialog.
  if (QGuiApplication::platformName() != QLatin1String("windows")) return std::nullopt;
  static const TaskDialogIndirectFunction task_dialog = FindTaskDialog();
  if (task_dialog == nullptr || content.captions.isEmpty()) return std::nullopt;

  const std::wstring title = content.title.toStdWString();
  const std::wstring text = content.text.toStdWString();
  std::vector<std::wstring> captions;
  for (const QString& caption : content.captions) captions.push_back(caption.toStdWString());
  std::vector<TASKDIALOG_BUTTON> buttons;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    buttons.push_back({kFirstButtonId + static_cast<int>(i), captions[i].c_str()});
  }

  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  QWidget* top = owner != nullptr ? owner->window() : nullptr;
  config.hwndParent = top != nullptr ? reinterpret_cast<HWND>(top->winId()) : nullptr;
  // Esc and the close box close it (IDCANCEL); they count as the escape button.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = title.c_str();
  if (content.icon == TaskDialogIcon::kError) config.pszMainIcon = TD_ERROR_ICON;
  if (content.icon == TaskDialogIcon::kWarning) config.pszMainIcon = TD_WARNING_ICON;
  config.pszContent = text.c_str();
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  const auto in_range = [&buttons](int index) {
    return index >= 0 && index < static_cast<int>(buttons.size()) ? index : 0;
  };
  config.nDefaultButton = kFirstButtonId + in_range(content.default_button);
  config.pfCallback = OnTaskDialogEvent;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&content);

  int chosen = 0;
  if (FAILED(task_dialog(&config, &chosen, nullptr, nullptr))) return std::nullopt;
  // Anything but one of the buttons (IDCANCEL) closed it without one.
  const int index = chosen - kFirstButtonId;
  return index >= 0 && index < static_cast<int>(buttons.size()) ? index
                                                                 : in_range(content.escape_button);
#else
  return std::nullopt;
#endif
}

TaskDialogObserver SetTaskDialogObserver(TaskDialogObserver observer) {
  return ObserverSeam().Install(std::move(observer));
}

void ClickTaskDialogButton([[maybe_unused]] void* window, [[maybe_unused]] int index) {
#ifdef Q_OS_WIN
  ::PostMessageW(static_cast<HWND>(window), TDM_CLICK_BUTTON,
                 static_cast<WPARAM>(kFirstButtonId + index), 0);
#endif
}

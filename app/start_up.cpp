#include "app/start_up.h"

#include "app/error_dialog.h"
#include "app/error_reporting.h"
#include "app/number_format_updates.h"
#include "app/qt_text.h"

#include <QWidget>
#include <QtGlobal>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// While the application object connects to the display, Qt's messages are
// held back: when the connection fails, the user reads one line of ours
// instead of the platform plugin's complaints and a crash; when it works,
// they are passed on unchanged.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};

QtMessageHandler previous_handler = nullptr;
std::vector<HeldMessage>* held_messages = nullptr;
const QString* program_name = nullptr;

// No display is a failure before the application exists: no dialog can
// show it, so it ends the program like any other such failure.
[[noreturn]] void ReportNoDisplay(const QString& program, const QString& reason) {
  std::fprintf(stderr, "%s: no display found: %s\n", program.toLocal8Bit().constData(),
               reason.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(TApplication::kUncaughtFailureStatus);
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    held_messages->push_back({type, context.category ? context.category : "", text});
    return;
  }
  // Qt cannot go on without a platform; it would abort. The first complaint
  // of the platform plugin says best why ("could not connect to display :1").
  QString reason = text.section(u'\n', 0, 0);
  for (const HeldMessage& held : *held_messages) {
    if (held.type != QtDebugMsg && ToQString(held.category).startsWith(u"qt.qpa")) {
      reason = held.text;
      break;
    }
  }
  ReportNoDisplay(*program_name, reason.trimmed());
}

std::unique_ptr<TApplication> ConnectApplication(int& argc, char** argv, const QString& program) {
  std::vector<HeldMessage> held;
  held_messages = &held;
  program_name = &program;
  previous_handler = qInstallMessageHandler(HoldMessage);
  auto application = std::make_unique<TApplication>(argc, argv);
  qInstallMessageHandler(previous_handler);
  held_messages = nullptr;
  program_name = nullptr;
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    qt_message_output(message.type, context, message.text);
  }
  return application;
}

}  // namespace

std::optional<QString> MissingDisplayReason() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return std::nullopt;
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
#endif
  return std::nullopt;
}

int RunApplication(int& argc, char** argv, const StartUpSteps& steps) {
  const QString program = TitleFromProgramPath(QString::fromLocal8Bit(argc > 0 ? argv[0] : ""));
  std::unique_ptr<TApplication> application;
  try {
    // Qt 6 reads and writes all 8-bit text as UTF-8, and the tool converts
    // between QString and std::string only through UTF-8.
    if (steps.initialize_runtime) steps.initialize_runtime();
    if (const std::optional<QString> reason = MissingDisplayReason()) {
      ReportNoDisplay(program, *reason);
    }
    application = ConnectApplication(argc, argv, program);
    // QApplication adopts the user's C locale wholesale; numbers in the C
    // library stay in the one form the core expects.
    std::setlocale(LC_NUMERIC, "C");
    const TNumberFormatUpdates number_format_updates(application.get());
    // Qt scales every window to the screen's pixels per inch by itself.
    QWidget* window = steps.create_main_window();
    application->AdoptMainWindow(window);
    window->show();
    return application->exec();
  } catch (...) {
    // A failure that nothing caught while starting: it is reported only once
    // the application exists; either way the program ends with 217.
    if (application) application->HandleException();
    return TApplication::kUncaughtFailureStatus;
  }
}

#include "app/form1.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QResizeEvent>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/about_text.h"
#include "app/answer_seam.h"
#include "app/error_dialog.h"
#include "app/error_reporting.h"
#include "app/label.h"
#include "app/open_dialog.h"
#include "app/profiles.h"
#include "app/qt_text.h"
#include "app/string_grid.h"
#include "app/window_placement.h"
#include "restart/files/description_files.h"
#include "restart/window/window_commands.h"

TForm1* Form1 = nullptr;

namespace {

AnswerSeam<void(const std::string&)>& MessageSeam() {
  static AnswerSeam<void(const std::string&)> seam;
  return seam;
}

AnswerSeam<restart::UnsavedEditsChoice(const std::string&)>& UnsavedEditsSeam() {
  static AnswerSeam<restart::UnsavedEditsChoice(const std::string&)> seam;
  return seam;
}

// TForm1 as the commands see it, for the length of one click.
class Form1CommandWindow : public restart::CommandWindow {
 public:
  Form1CommandWindow(TForm1& form, QObject* sender) : form_(form), sender_(sender) {}

  std::optional<std::string> ChooseFile() override {
    if (!form_.OpenDialog1->Execute()) return std::nullopt;
    return form_.OpenDialog1->FileName();
  }

  void ShowMessage(std::string_view text) override {
    if (const auto& answerer = MessageSeam().Installed()) {
      answerer(std::string(text));
    } else {
      ::ShowMessage(ToQString(text), &form_);
    }
    ReturnFocus();
  }

  restart::UnsavedEditsChoice AskAboutUnsavedEdits(std::string_view question) override {
    const restart::UnsavedEditsChoice choice =
        UnsavedEditsSeam().Installed() ? UnsavedEditsSeam().Installed()(std::string(question))
                                       : ::AskAboutUnsavedEdits(&form_, ToQString(question));
    ReturnFocus();
    return choice;
  }

  void SetLabelCaption(std::string_view text) override {
    form_.Label1->SetCaption(std::string(text));
  }
  std::string EditText() const override { return ToUtf8(form_.Edit1->text()); }
  void SetEditText(std::string_view text) override { form_.Edit1->setText(ToQString(text)); }
  restart::CellTable& Cells() override { return form_.StringGrid1->Cells(); }
  void ShowFailedCell(int col, int row) override { form_.StringGrid1->SetCurrentCell(col, row); }

 private:
  // The clicked button, not whatever the box's closing left focused.
  void ReturnFocus() {
    if (auto* button = qobject_cast<QWidget*>(sender_)) button->setFocus(Qt::OtherFocusReason);
  }

  TForm1& form_;
  QObject* sender_;
};

void Place(QWidget* control, std::string_view name, const window_design::Bounds& bounds) {
  control->setObjectName(ToQString(name));
  control->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

QPushButton* MakeButton(const window_design::ButtonDesign& design, QWidget* parent) {
  auto* button = new QPushButton(ToQString(design.caption), parent);
  Place(button, design.name, design.bounds);
  if (design.auto_size) {
    // Text width + 20 by text height + 4, keeping the left and top edges.
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    button->resize(text.width() + 20, text.height() + 4);
  }
  return button;
}

}  // namespace

TForm1::TForm1(const window_design::WindowDesign& design, QWidget* parent) : QWidget(parent) {
  const window_design::FormDesign& form = design.form1;
  setObjectName(ToQString(form.name));
  setWindowTitle(ToQString(form.caption));

  Edit1 = new QLineEdit(ToQString(design.edit1.text), this);
  Place(Edit1, design.edit1.name, design.edit1.bounds);
  Label1 = new TLabel(design.label1, this);
  OpenDialog1 = new TOpenDialog(design.open_dialog1, this);
  // Its own, so that the read's dialog keeps opening where the last read was.
  window_design::OpenDialogDesign compare_dialog = design.open_dialog1;
  compare_dialog.name = "CompareDialog";
  compare_dialog.title = "Compare with file";
  CompareDialog = new TOpenDialog(compare_dialog, this);
  RestSelect1 = MakeButton(design.rest_select1, this);
  RestSelect2 = MakeButton(design.rest_select2, this);
  StringGrid1 = new TStringGrid(design.string_grid1, this);
  Place(StringGrid1, design.string_grid1.name, design.string_grid1.bounds);
  grid_design_size_ = StringGrid1->size();
  // The names' tooltips tell what RESTART_DESCRIPTION's file knows. A file
  // that cannot be used costs the window only its long names and units:
  // said on stderr, as restart-tool would say it.
  if (const std::optional<std::string> path = restart::DescriptionPath(std::nullopt)) {
    try {
      StringGrid1->SetDescription(restart::ReadDescriptionFile(*path));
    } catch (const restart::EDescriptionError& failure) {
      qWarning("restart-reader: %s", failure.Message().c_str());
    } catch (const restart::Exception& failure) {
      qWarning("restart-reader: %s (%s): %s", path->c_str(),
               std::string(restart::kDescriptionVariable).c_str(), failure.Message().c_str());
    }
  }

  // A failure of a command is reported here, before it could travel through Qt.
  connect(RestSelect1, &QPushButton::clicked, this,
          [this] { ReportFailures([this] { RestSelectClick(RestSelect1); }); });
  connect(RestSelect2, &QPushButton::clicked, this,
          [this] { ReportFailures([this] { RestSelect2Click(RestSelect2); }); });
  connect(StringGrid1, &TStringGrid::CompareWanted, this, [this] { ReportFailures([this] { CompareClick(); }); });
  connect(StringGrid1, &TStringGrid::ProfilesWanted, this, [this] { ReportFailures([this] { ShowProfiles(*this); }); });
  connect(StringGrid1, &TStringGrid::AboutWanted, this, [this] { ReportFailures([this] { AboutClick(); }); });

  struct TabStop {
    int order;
    QWidget* control;
  };
  std::array<TabStop, 4> tab_stops = {{{design.string_grid1.tab_order, StringGrid1},
                                       {design.rest_select1.tab_order, RestSelect1},
                                       {design.rest_select2.tab_order, RestSelect2},
                                       {design.edit1.tab_order, Edit1}}};
  std::sort(tab_stops.begin(), tab_stops.end(),
            [](const TabStop& a, const TabStop& b) { return a.order < b.order; });
  for (std::size_t i = 1; i < tab_stops.size(); ++i) {
    setTabOrder(tab_stops[i - 1].control, tab_stops[i].control);
  }
  // The edit box would take a dropped file's name as text; the window reads it.
  setAcceptDrops(true);
  Edit1->installEventFilter(this);

  // No control is named active, so the first in tab order starts with the focus.
  tab_stops.front().control->setFocus(Qt::OtherFocusReason);

  PlaceOnScreen(form);
}

void TForm1::PlaceOnScreen(const window_design::FormDesign& design) {
  // The designed position is the outer frame's corner on the desktop in
  // device pixels, not scaled.
  DesignedWindow designed{QPoint(design.position.left, design.position.top),
                          QSize(design.client_width, design.client_height), std::nullopt};
  if (design.auto_size) {
    int content_bottom = 0;
    for (const QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      content_bottom = std::max(content_bottom, control->geometry().bottom() + 1);
    }
    designed.content_bottom = content_bottom;
  }
  const auto fit = [this, designed](const QMargins& frame) {
    const WindowPlacement placement = PlaceMainWindow(designed, frame, CurrentScreens());
#ifdef Q_OS_WIN
    // Windows' own frame, known from the start, goes around the client area.
    setGeometry(QRect(placement.frame_top_left + QPoint(frame.left(), frame.top()),
                      placement.client));
    device_frame_corner_ = placement.device_frame_top_left;
    MoveFrameToDevicePixels(*this, placement.device_frame_top_left);
#else
    resize(placement.client);
    move(placement.frame_top_left);
#endif
  };
  // Moved before its native window exists, the window has the window
  // manager put the frame's corner there, not the client area's.
  fit(FrameMargins(*this));
  // A window manager's frame is known only once it has framed the window;
  // then its size counts toward the room the screen has.
  FitOnceFramed(this, fit);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt puts the window where its device-independent geometry says, which at
  // a scale above 1 can be a pixel off the design; once it is up, the frame
  // goes to the designed pixel.
  if (device_frame_corner_) {
    const QPoint corner = *device_frame_corner_;
    device_frame_corner_.reset();
    QTimer::singleShot(0, this, [this, corner] { MoveFrameToDevicePixels(*this, corner); });
  }
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QPoint corner = StringGrid1->pos();
  const QSize fitted(std::clamp(width() - corner.x(), 0, grid_design_size_.width()),
                     std::clamp(height() - corner.y(), 0, grid_design_size_.height()));
  if (fitted == StringGrid1->size()) return;
  StringGrid1->resize(fitted);
  // The current cell stays in view: typing must never edit a hidden cell.
  StringGrid1->scrollTo(StringGrid1->currentIndex());
}

void TForm1::closeEvent(QCloseEvent* event) {
  StringGrid1->CloseEditor();
  bool may_close = false;
  // A failed Save has been reported by now; the window stays.
  ReportFailures([this, &may_close] {
    // No button was clicked: the focus stays where it was.
    Form1CommandWindow window(*this, nullptr);
    may_close = restart::SettleUnsavedEdits(window);
  });
  if (!may_close) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TForm1::RestSelectClick(QObject* sender) {
  // A read replaces the cells; an editor left open would put its old text back.
  StringGrid1->CloseEditor();
  Form1CommandWindow window(*this, sender);
  restart::ReadRestartFile(window);
}

void TForm1::CompareClick() {
  StringGrid1->CloseEditor();
  if (!CompareDialog->Execute()) return;
  Form1CommandWindow window(*this, StringGrid1);
  StringGrid1->StartComparison(restart::CompareWithFile(window, CompareDialog->FileName()));
  compared_path_ = CompareDialog->FileName();
}

std::string TForm1::ComparedPath() const {
  return StringGrid1->Comparing() ? compared_path_ : std::string();
}

void TForm1::AboutClick() {
  StringGrid1->CloseEditor();
  Form1CommandWindow window(*this, StringGrid1);
  window.ShowMessage(ToUtf8(AboutText()));
}

void TForm1::RestSelect2Click(QObject* sender) {
  Form1CommandWindow window(*this, sender);
  restart::WriteRestartFile(window);
}

void TForm1::OpenFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    const QFileInfo file(path);
    if (path.isEmpty() || file.isDir()) continue;
    StringGrid1->CloseEditor();
    // The full path with the platform's separators, as the dialog gives it.
    Form1CommandWindow window(*this, nullptr);
    restart::ReadChosenRestartFile(window,
                                   ToUtf8(QDir::toNativeSeparators(file.absoluteFilePath())));
    return;
  }
}

void TForm1::OpenFilesLater(const QStringList& paths) {
  if (paths.isEmpty()) return;
  QTimer::singleShot(0, this, [this, paths] { ReportFailures([this, &paths] { OpenFiles(paths); }); });
}

QStringList TForm1::DroppedFiles(const QMimeData& data) {
  QStringList files;
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile()) files.append(url.toLocalFile());
  }
  return files;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFiles(*event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedFiles(*event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QStringList files = DroppedFiles(*event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  // Read once the drop is over, so that the file manager is not kept waiting
  // while the row-count message is open.
  OpenFilesLater(files);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (DroppedFiles(*drop->mimeData()).isEmpty()) break;  // text for the box
        if (event->type() == QEvent::Drop) {
          dropEvent(drop);
        } else {
          drop->acceptProposedAction();
        }
        return true;
      }
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

CommandMessageAnswerer SetCommandMessageAnswerer(CommandMessageAnswerer answerer) {
  return MessageSeam().Install(std::move(answerer));
}

UnsavedEditsAnswerer SetUnsavedEditsAnswerer(UnsavedEditsAnswerer answerer) {
  return UnsavedEditsSeam().Install(std::move(answerer));
}

restart::UnsavedEditsChoice AskAboutUnsavedEdits(QWidget* owner, const QString& text) {
  static const QStringList captions{QStringLiteral("&Save"), QStringLiteral("&Discard"),
                                    QStringLiteral("Cancel")};
  switch (RunMessageBox(owner, QMessageBox::Warning, text, captions,
                        BoxButtons{.default_index = 0, .escape_index = 2})) {
    case 0:
      return restart::UnsavedEditsChoice::kSave;
    case 1:
      return restart::UnsavedEditsChoice::kDiscard;
    default:
      return restart::UnsavedEditsChoice::kCancel;
  }
}

void CreateForm1() {
  Form1 = new TForm1();
  Form1->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(Form1, &QObject::destroyed, [] { Form1 = nullptr; });
  Form1->show();
}

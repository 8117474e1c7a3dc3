#include "app/error_dialog.h"

#include "app/task_dialog.h"
#include "app/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Longer lines are broken at spaces (or, for a word longer than that,
// anywhere), in average characters of the box's font: a measure that reads
// well and keeps a long message from spreading across the screen.
constexpr int kReadingMeasure = 80;

// A word longer than this many characters (a pasted block of data, say)
// wraps anywhere, and so does the rest of its text: looking for a space to
// break at scans the rest of the word for each line, which for a word of
// 100,000 characters took seconds.
constexpr qsizetype kLongestWordBrokenAtSpaces = 1000;

// Whether `text` has a word longer than kLongestWordBrokenAtSpaces.
bool HasOverlongWord(const QString& text) {
  qsizetype run = 0;
  for (const QChar character : text) {
    run = character.isSpace() ? 0 : run + 1;
    if (run > kLongestWordBrokenAtSpaces) return true;
  }
  return false;
}

// A message box whose text, however long, can be read and copied whole.
// QMessageBox sizes itself to its label, which breaks lines only at spaces,
// is cut off past a width of its own choosing and never scrolls: a long
// cell text in a conversion error lost its end that way. Here a read-only,
// selectable text view shows the text in the label's place: lines wrap at
// spaces or, in a word too long for a line, anywhere; the box, frame
// included, stays inside the screen's available area, centred where Qt put
// it, and the text scrolls where it is taller than that. The label keeps the
// text, so text() is unchanged.
class FittedMessageBox : public QMessageBox {
 public:
  explicit FittedMessageBox(QWidget* owner) : QMessageBox(owner), view_(new QTextEdit(this)) {
    view_->setObjectName(QStringLiteral("message_text"));
    view_->setReadOnly(true);
    view_->setUndoRedoEnabled(false);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view_->setFrameShape(QFrame::NoFrame);
    view_->viewport()->setAutoFillBackground(false);  // reads as part of the box, like a label
    view_->document()->setDocumentMargin(0);
    view_->setLineWrapMode(QTextEdit::WidgetWidth);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }

  void SetBody(const QString& text) {
    setText(text);
    view_->setWordWrapMode(HasOverlongWord(text) ? QTextOption::WrapAnywhere
                                                 : QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The view breaks paragraphs at LF; a CR left before it would show.
    view_->setPlainText(
        QString(text).replace(QString::fromLatin1(kLineBreak), QStringLiteral("\n")));
    // Before it is shown, or QMessageBox measures the label's text: seconds
    // for a long one.
    Arrange();
  }

 protected:
  void showEvent(QShowEvent* event) override {
    Arrange();
    // Qt sizes the box and centres it on its owner.
    QMessageBox::showEvent(event);
    center_ = geometry().center();
    Fit();
    if (!watching_frame_) {
      watching_frame_ = true;
      FitOnceFramed(this, [this](const QMargins&) { Fit(); });
    }
  }

  // QMessageBox lays itself out anew when the style or the font changes.
  void changeEvent(QEvent* event) override {
    QMessageBox::changeEvent(event);
    if (isVisible() && (event->type() == QEvent::StyleChange ||
                        event->type() == QEvent::FontChange ||
                        event->type() == QEvent::LayoutDirectionChange)) {
      Fit();
    }
  }

 private:
  // Puts the view where QMessageBox has its label, once for each layout it builds.
  bool Arrange() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (grid == nullptr || label == nullptr) {
      view_->hide();  // a QMessageBox of another make: its own label shows the text
      return false;
    }
    if (grid->indexOf(view_) < 0) {
      const int at = grid->indexOf(label);
      if (at < 0) {
        view_->hide();
        return false;
      }
      int row = 0, column = 0, rows = 0, columns = 0;
      grid->getItemPosition(at, &row, &column, &rows, &columns);
      grid->addWidget(view_, row, column, rows, columns);
    }
    view_->setFont(label->font());
    label->hide();
    view_->show();
    return true;
  }

  void Fit() {
    if (!Arrange()) return;
    const QScreen* on = screen();
    if (on == nullptr) return;
    const QMargins frame = FrameMargins(*this);
    const QRect available = on->availableGeometry();
    const int most_width = available.width() - frame.left() - frame.right();
    const int most_height = available.height() - frame.top() - frame.bottom();

    // Laid out apart from the view, which keeps its own layout at its own width.
    QTextDocument document;
    document.setDefaultFont(view_->font());
    document.setDocumentMargin(view_->document()->documentMargin());
    document.setDefaultTextOption(view_->document()->defaultTextOption());
    document.setPlainText(view_->toPlainText());
    const int widest = static_cast<int>(std::ceil(document.idealWidth()));  // unwrapped
    const int measure = QFontMetrics(view_->font()).averageCharWidth() * kReadingMeasure;
    int width = std::min(widest, measure);
    // What lies beside the text (icon, spacing, margins) comes off the screen's room.
    width -= std::max(0, BoxSize(width, 0).width() - most_width);
    width = std::max(width, 1);

    document.setTextWidth(width);
    int height = static_cast<int>(std::ceil(document.size().height()));
    const int room = height - std::max(0, BoxSize(width, height).height() - most_height);
    // A scroll bar only where the text is taller than the screen: one that
    // came and went with the wrapping it causes would hide a line.
    const bool scrolls = room < height;
    view_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (scrolls) {
      height = std::max(room, QFontMetrics(view_->font()).lineSpacing());
      const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
      width += std::min(bar, std::max(0, most_width - BoxSize(width, height).width()));
    }
    const QSize size = BoxSize(width, height);
    setFixedSize(size);

    const QSize outer = size.grownBy(frame);
    const QRect centred(center_ - QPoint(outer.width() / 2, outer.height() / 2), outer);
    move(PlaceWindow(centred, {available}, available));
    setAttribute(Qt::WA_Moved, false);  // placed for the user, not by the caller
  }

  // The box's size around a text view of `width` x `height`.
  QSize BoxSize(int width, int height) {
    view_->setFixedSize(width, height);
    layout()->invalidate();
    layout()->activate();
    return layout()->totalMinimumSize();
  }

  QTextEdit* view_;
  QPoint center_;
  bool watching_frame_ = false;
};

// `index` when it names one of `count` buttons, else the first.
int ButtonIndex(int index, qsizetype count) { return index >= 0 && index < count ? index : 0; }

// Runs a box built by BuildMessageBox; returns the index of the chosen button.
int Exec(QMessageBox& box) {
  box.exec();
  // The box lists its buttons in the order they were added; closing it
  // without a button chose the escape button.
  const QList<QAbstractButton*> buttons = box.buttons();
  const qsizetype chosen =
      buttons.indexOf(box.clickedButton() != nullptr ? box.clickedButton() : box.escapeButton());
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
                                             const QString& text, const QStringList& captions,
                                             BoxButtons buttons) {
  auto box = std::make_unique<FittedMessageBox>(owner);
  box->setWindowModality(Qt::ApplicationModal);
  box->setWindowTitle(ApplicationTitle());
  box->setIcon(icon);
  box->setTextFormat(Qt::PlainText);
  box->SetBody(text);
  // One role for all buttons: the button box keeps them in the order added
  // instead of sorting them by role the way the desktop would.
  for (const QString& caption : captions) box->addButton(caption, QMessageBox::ActionRole);
  const QList<QAbstractButton*> added = box->buttons();
  box->setDefaultButton(
      qobject_cast<QPushButton*>(added.value(ButtonIndex(buttons.default_index, added.size()))));
  box->setEscapeButton(added.value(ButtonIndex(buttons.escape_index, added.size())));
  return box;
}

int RunMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& text,
                  const QStringList& captions, BoxButtons buttons) {
  // The system's task dialog where there is one. It cannot scroll, so a
  // text longer than a screen could hold goes to the toolkit's box, which
  // keeps all of it readable.
  constexpr qsizetype kMostForTaskDialog = 4000;
  if (text.size() <= kMostForTaskDialog) {
    const TaskDialogContent content{
        ApplicationTitle(), text, captions,
        icon == QMessageBox::Critical  ? TaskDialogIcon::kError
        : icon == QMessageBox::Warning ? TaskDialogIcon::kWarning
                                       : TaskDialogIcon::kNone,
        ButtonIndex(buttons.default_index, captions.size()),
        ButtonIndex(buttons.escape_index, captions.size())};
    if (const std::optional<int> chosen = RunTaskDialog(owner, content)) return *chosen;
  }
  return Exec(*BuildMessageBox(owner, icon, text, captions, buttons));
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
  const int chosen = RunMessageBox(owner, QMessageBox::Critical, ErrorDialogText(message),
                                   ErrorDialogCaptions());
  return chosen == 1 ? ErrorChoice::kAbort : ErrorChoice::kOk;
}

/*
 * Matches typed text against variable names, searches the grid's name column with it, and builds
 * the find field. NameMatcher decides once, when built, whether the text is a pattern; FindNameRow
 * walks the name rows with it from a start, wrapping round. TFindField only reports edits and keys
 * through its signals and shows the note it is told to.
 */
#include "app/find_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <utility>

#include "app/qt_text.h"
#include "restart/record/variable_names.h"
#include "restart/window/grid_layout.h"

NameMatcher::NameMatcher(const QString& text)
    : text_(ToUtf8(text)), pattern_(restart::IsNamePattern(text_)) {}

// A pattern must match the whole name, while plain text only has to occur somewhere in it.
bool NameMatcher::Matches(std::string_view name) const {
  if (pattern_) return restart::MatchesNamePattern(text_, name);
  return name.find(text_) != std::string_view::npos;
}

std::optional<int> FindNameRow(const restart::CellTable& cells, const NameMatcher& matcher,
                               FindFrom from, int row) {
  const int first = restart::kFixedRowCount;
  const int rows = cells.RowCount() - first;
  if (rows <= 0) return std::nullopt;
  // Offsets from the first name row, tried in order.
  const int start = from == FindFrom::kTop ? 0 : std::clamp(row, first, first + rows - 1) - first;
  for (int step = 0; step < rows; ++step) {
    int offset = step;
    // The last step gives (start + rows) % rows = start, so the starting row is tried last.
    if (from == FindFrom::kNext) offset = (start + step + 1) % rows;
    // The double modulo keeps the offset non-negative, since % of a negative number is negative in
    // C++: with 5 name rows and start 0, step 0 gives ((-1 % 5) + 5) % 5 = 4, the last name row.
    if (from == FindFrom::kPrevious) offset = ((start - step - 1) % rows + rows) % rows;
    const int candidate = first + offset;
    if (matcher.Matches(cells.Cell(restart::kNameColumn, candidate))) return candidate;
  }
  return std::nullopt;
}

TFindField::TFindField(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), note_(new QLabel(QStringLiteral("No match"), this)) {
  setObjectName(QStringLiteral("find_field"));
  edit_->setObjectName(QStringLiteral("find_text"));
  edit_->setPlaceholderText(QStringLiteral("Find variable"));
  edit_->setClearButtonEnabled(true);
  edit_->setFrame(false);
  note_->setObjectName(QStringLiteral("find_note"));
  note_->setTextFormat(Qt::PlainText);
  note_->hide();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(1, 1, 4, 1);
  layout->setSpacing(4);
  layout->addWidget(edit_, 1);
  layout->addWidget(note_);
  // A field of its own over the header: the base colour, framed.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  edit_->installEventFilter(this);
  connect(edit_, &QLineEdit::textEdited, this, &TFindField::TextEdited);
}

QString TFindField::Text() const { return edit_->text(); }

void TFindField::ShowNoMatch(bool no_match) { note_->setVisible(no_match); }

// isHidden() reads the note's own setting, which holds even while the whole field is hidden, where
// isVisible() would say false.
bool TFindField::NoMatchShown() const { return !note_->isHidden(); }

bool TFindField::eventFilter(QObject* watched, QEvent* event) {
  // The keys are caught before the line edit sees them, and returning true keeps it from handling
  // them.
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        emit NextWanted();
        return true;
      case Qt::Key_F3:
        if (shift) {
          emit PreviousWanted();
        } else {
          emit NextWanted();
        }
        return true;
      case Qt::Key_Escape:
        emit CloseWanted();
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

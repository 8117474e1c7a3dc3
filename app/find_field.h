// Finding a variable by name: the matching rule, the search over the grid's
// name column, and TFindField, the small field over the grid's header row in
// which the user types (Ctrl+F).
#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <string_view>

#include "restart/window/cell_table.h"

class QLabel;
class QLineEdit;

// What the user typed, as a rule for names: a text with a pattern
// character ("*", "?" or "[", IsNamePattern) is a pattern that the whole
// name must match, as restart-tool's --names matches one
// (MatchesNamePattern): "soil?c7" matches "soil3c7", "litr*n1" matches
// "litr2n1" but not "litr2n10". Any other text finds the names that hold
// it, anywhere: "3c7" finds "soil3c7" and "litr3c7". Letter case counts in
// both, as it does for the tool.
class NameMatcher {
 public:
  explicit NameMatcher(const QString& text);
  bool Matches(std::string_view name) const;

 private:
  std::string text_;
  bool pattern_;
};

// Where a search starts.
enum class FindFrom {
  kTop,       // the first match from the first name on
  kNext,      // the first match after the given row, going round at the end
  kPrevious,  // the first match before the given row, going round at the start
};

// The row of the name column (column 0, rows 1 onwards) of `cells` that
// `matcher` finds, searching as `from` says from `row`; nullopt when no name
// matches. kNext and kPrevious come back to `row` when it is the only match.
std::optional<int> FindNameRow(const restart::CellTable& cells, const NameMatcher& matcher,
                               FindFrom from, int row);

// The field: a line edit for the text and a note that says when nothing
// matches. It tells what the user does; the grid searches.
class TFindField : public QWidget {
  Q_OBJECT

 public:
  explicit TFindField(QWidget* parent);

  QLineEdit* Edit() const { return edit_; }
  QString Text() const;

  // Shows the note "No match" or hides it.
  void ShowNoMatch(bool no_match);
  bool NoMatchShown() const;

 signals:
  void TextEdited(const QString& text);  // as the user types
  void NextWanted();                     // Enter, F3
  void PreviousWanted();                 // Shift+F3
  void CloseWanted();                    // Esc

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* edit_;
  QLabel* note_;
};

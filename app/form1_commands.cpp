// The click handlers of TForm1: each a thin call into a core command, over
// an adapter that lends it the window's controls. They catch nothing; the
// click's connection reports a failure in the error dialog.
#include "app/form1_commands.h"

#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <string_view>
#include <utility>

#include "app/error_dialog.h"
#include "app/form1.h"
#include "app/label.h"
#include "app/open_dialog.h"
#include "app/string_grid.h"
#include "restart/commands.h"

namespace {

CommandMessageAnswerer& InstalledAnswerer() {
  static CommandMessageAnswerer answerer;
  return answerer;
}

QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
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
    if (const CommandMessageAnswerer& answerer = InstalledAnswerer()) {
      answerer(std::string(text));
    } else {
      ::ShowMessage(ToQString(text), &form_);
    }
    // The clicked button, not whatever the box's closing left focused.
    if (auto* button = qobject_cast<QWidget*>(sender_)) button->setFocus(Qt::OtherFocusReason);
  }

  void SetLabelCaption(std::string_view text) override {
    form_.Label1->SetCaption(std::string(text));
  }
  std::string EditText() const override { return form_.Edit1->text().toUtf8().toStdString(); }
  void SetEditText(std::string_view text) override { form_.Edit1->setText(ToQString(text)); }

  int RowCount() const override { return form_.StringGrid1->RowCount(); }
  std::string Cell(int col, int row) const override { return form_.StringGrid1->Cell(col, row); }
  void SetCellFromValue(int col, int row, std::string_view text, std::uint64_t bits) override {
    form_.StringGrid1->SetCellFromValue(col, row, std::string(text), bits);
  }
  std::optional<std::uint64_t> KeptBits(int col, int row) const override {
    return form_.StringGrid1->KeptBits(col, row);
  }
  void ClearCell(int col, int row) override {
    form_.StringGrid1->SetCell(col, row, "");
    form_.StringGrid1->ClearKept(col, row);
  }

 private:
  TForm1& form_;
  QObject* sender_;
};

}  // namespace

CommandMessageAnswerer SetCommandMessageAnswerer(CommandMessageAnswerer answerer) {
  return std::exchange(InstalledAnswerer(), std::move(answerer));
}

void TForm1::RestSelectClick(QObject* sender) {
  Form1CommandWindow window(*this, sender);
  restart::ReadRestartFile(window);
}

void TForm1::RestSelect2Click(QObject* sender) {
  Form1CommandWindow window(*this, sender);
  restart::WriteRestartFile(window);
}

// The yardstick of the start-up benchmark: a bare Qt window with the main
// window's controls (an edit box, two buttons, a label and a two-column
// grid of the 361 names) and nothing else, shown at the designed size.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>

#include "restart/record/record_layout.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Restart Reader"));
  window.resize(351, 712);
  auto* edit = new QLineEdit(QStringLiteral("File name"), &window);
  edit->setGeometry(0, 16, 351, 23);
  (new QPushButton(QStringLiteral("Read Restart File"), &window))->move(32, 48);
  (new QPushButton(QStringLiteral("Write Restart File"), &window))->move(184, 48);
  (new QLabel(QStringLiteral("Restart File name"), &window))->move(528, 224);
  auto* grid = new QTableWidget(restart::kValueCount, 1, &window);
  grid->setGeometry(0, 80, 351, 632);
  grid->setHorizontalHeaderLabels({QStringLiteral("Content")});
  QStringList names;
  for (const std::string_view name : restart::kVariableNames) {
    names << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  }
  grid->setVerticalHeaderLabels(names);
  grid->verticalHeader()->setFixedWidth(161);
  grid->setColumnWidth(0, 177);
  window.move(1335, 133);
  window.show();
  return application.exec();
}

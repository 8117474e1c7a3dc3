#include <QApplication>

#include "app/form1.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  CreateForm1();
  return application.exec();
}

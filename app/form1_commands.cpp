// The click handlers of TForm1.
#include "app/form1.h"

void TForm1::RestSelectClick(QObject*) {}

void TForm1::RestSelect2Click(QObject*) {}

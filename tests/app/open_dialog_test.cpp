// OpenDialog1: the dialog it shows, what it returns, and where it opens next.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "app/open_dialog.h"

namespace {

using window_design::kForm1Design;

TEST(OpenFileDialog, ShowsTheDefaultSettings) {
  TOpenDialog open_dialog(kForm1Design.open_dialog1, nullptr);
  const std::unique_ptr<QFileDialog> dialog = BuildOpenFileDialog(open_dialog.Settings(), nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Open existing file");
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
  // A typed name of a missing file comes back like any other, and only one.
  EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
  // One file type, labelled "All files (*.*)", that hides no file.
#ifdef _WIN32
  EXPECT_EQ(dialog->nameFilters(), QStringList{"All files (*.*)"});
  EXPECT_FALSE(dialog->testOption(QFileDialog::HideNameFilterDetails));
#else
  EXPECT_EQ(dialog->nameFilters(), QStringList{"All files (*.*) (*)"});
  EXPECT_TRUE(dialog->testOption(QFileDialog::HideNameFilterDetails));
#endif
}

// Answers the dialog in place of a user, recording what it was shown with.
class AnsweredDialog : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = TOpenDialog::SetAnswerer([this](const TOpenDialogSettings& settings) {
      shown_.push_back(settings);
      return answer_;
    });
  }
  void TearDown() override { TOpenDialog::SetAnswerer(previous_); }

  TOpenDialog::Answerer previous_;
  std::optional<std::string> answer_;
  std::vector<TOpenDialogSettings> shown_;
};

TEST_F(AnsweredDialog, OpensAtTheFileLastConfirmed) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string chosen = QDir(folder.path()).filePath("run 1.rst").toStdString();
  TOpenDialog dialog(kForm1Design.open_dialog1, nullptr);

  answer_ = chosen;
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), chosen);
  answer_ = std::nullopt;  // cancelled
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), chosen);

  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].initial_file, "");  // no folder and no name the first time
  EXPECT_EQ(shown_[1].initial_file, chosen);
  EXPECT_EQ(shown_[1].title, "Open existing file");
  const std::unique_ptr<QFileDialog> next = BuildOpenFileDialog(shown_[1], nullptr);
  EXPECT_EQ(QDir(next->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
}

// The real dialog, closed by a timer the way a user would close it.
TEST(OpenFileDialogShown, ReturnsATypedMissingFileAndLeavesTheCurrentFolder) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString missing = QDir(folder.path()).filePath("not-there.rst");
  const QString current = QDir::currentPath();
  TOpenDialog open_dialog(kForm1Design.open_dialog1, nullptr);

  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(missing);
    static_cast<QDialog*>(dialog)->accept();
  });
  ASSERT_TRUE(open_dialog.Execute());
  EXPECT_EQ(open_dialog.FileName(), QDir::toNativeSeparators(missing).toStdString());

  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
  });
  EXPECT_FALSE(open_dialog.Execute());
  EXPECT_EQ(QDir::currentPath(), current);
}

}  // namespace

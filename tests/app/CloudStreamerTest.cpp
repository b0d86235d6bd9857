#include "app/CloudStreamer.h"

#include "app/AppSettings.h"
#include "app/CloudNavigator.h"
#include "app/CloudSaver.h"
#include "app/ErrorDisplay.h"
#include "app/OpenController.h"
#include "app/StelvaneMain.h"
#include "formats/CopcStream.h"
#include "formats/OpenPointCloud.h"
#include "formats/ViewedOpen.h"
#include "scene/CloudCamera.h"

#include "LazTestData.h"
#include "NginxServer.h"
#include "QtTestApp.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace stelvane {
namespace {

const char* const copcFile = "lone-star.copc.laz";

// The window with a COPC file open, the messages it showed and the titles it had.
class StreamInWindow : public testing::Test {
protected:
  void SetUp() override {
    file = LazTestFile(copcFile);
    if (file.empty())
      GTEST_SKIP() << copcFile << " is not in the shared test data";
    SetErrorDisplay([this](const std::string& Text) { errors.push_back(Text); });
    form = std::make_unique<TForm1>();
    form->CheckBox1->setChecked(false); // at rest unless a test moves the view
    QObject::connect(form.get(), &QWidget::windowTitleChanged, form.get(),
                     [this](const QString& Title) { titles.push_back(Title.toStdString()); });
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override {
    form.reset();
    SetErrorDisplay({});
    SetPointLimitSetting(0);
    SetNodeCacheSetting(0);
  }

  CloudStreamer& streamer() { return form->Opening->Streamer(); }
  // Opens Name and waits until the nodes of its first view are in.
  void openAndSettle(const std::string& Name) {
    form->Opening->Open(QString::fromStdString(Name));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Opening->Busy(); }, 10000));
    settle();
  }
  // Waits until the view's nodes are loaded and shown.
  void settle() {
    QTest::qWait(2 * int(CloudStreamer::Settle.count()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !streamer().Loading(); }, 20000));
    QTest::qWait(int(CloudStreamer::Batch.count())); // the last cloud's hand-over
  }
  // The scene's points that land inside the picture.
  std::size_t pointsInView() const {
    const int width = form->Renderer->Width(), height = form->Renderer->Height();
    const CloudProjection view(form->Points.Camera, form->CurrentSettings(), width, height);
    std::size_t inside = 0;
    for (std::size_t i = 0; i < form->Points.Cloud->Size(); ++i) {
      StereoPixel pixel;
      if (view.Project(form->Points.Cloud->At(i), pixel) && pixel.Row >= 0 && pixel.Row < height &&
          pixel.RedColumn >= 0 && pixel.RedColumn < width)
        ++inside;
    }
    return inside;
  }
  // 8 times about a place where the file's points are dense, as the view's menu would leave it.
  void zoomIntoCorner() {
    form->Points.Camera.PivotOn(form->Points.Cloud->PlaceFilePoint(515394, 4918366, 2328));
    form->Points.Camera.Zoom = 8;
    form->Button1->click();
  }

  std::string file;
  std::unique_ptr<TForm1> form;
  std::vector<std::string> errors;
  std::vector<std::string> titles;
};

// The root first, placed by the file's bounds and the camera aimed once; then, at rest, the nodes
// the view needs within the point limit; a zoom into a corner fills that corner with detail.
TEST_F(StreamInWindow, TheRootComesFirstThenTheNodesTheViewAtRestNeeds) {
  SetPointLimitSetting(250000);
  ASSERT_NO_FATAL_FAILURE(openAndSettle(file));
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_GE(titles.size(), 2u);
  EXPECT_EQ(titles[0], "lone-star.copc.laz - 58,393 of 518,862 points - Stelvane");
  const std::size_t first = form->Points.Cloud->Size();
  EXPECT_GT(first, 58393u);
  EXPECT_LE(first, 250000u);
  EXPECT_EQ(titles.back(), "lone-star.copc.laz - " + SampleText({first, 518862}) + " - Stelvane");

  const CloudCamera camera = form->Points.Camera;
  zoomIntoCorner();
  const CloudCamera zoomed = form->Points.Camera;
  EXPECT_FALSE(zoomed == camera);
  const std::size_t before = pointsInView();
  ASSERT_NO_FATAL_FAILURE(settle());
  EXPECT_TRUE(form->Points.Camera == zoomed); // the swaps keep the view exactly
  EXPECT_LE(form->Points.Cloud->Size(), 250000u);
  EXPECT_GT(pointsInView(), 2 * before); // the budget went where the camera looks
  EXPECT_TRUE(errors.empty());
}

// A view that changes while its nodes load supersedes them: at rest the picture is the nodes of
// the last view, as an open for that view reads them.
TEST_F(StreamInWindow, TheLastViewWins) {
  SetPointLimitSetting(250000);
  ASSERT_NO_FATAL_FAILURE(openAndSettle(file));
  zoomIntoCorner();
  QTest::qWait(int(CloudStreamer::Settle.count()) + 40); // its load has begun
  form->Navigator->ShowView(StandardView::Left);
  ASSERT_NO_FATAL_FAILURE(settle());
  const TViewToOpen last{form->CurrentSettings(), form->Renderer->Width(), form->Renderer->Height(),
                         [&](const std::shared_ptr<const CloudPoints>&) { return form->Points.Camera; }};
  CloudCount count;
  const auto expected = OpenCloudForView(file, form->BitmapHeight(), OpenLimits{0, 250000}, last, count);
  EXPECT_EQ(form->Points.DataSetPoints(), expected->Decoded());
  EXPECT_TRUE(errors.empty());
}

// "Save Cloud As..." of a file read by its nodes writes every point of the file, not those shown.
TEST_F(StreamInWindow, SavingAStreamedFileWritesEveryPointOfIt) {
  SetPointLimitSetting(100000);
  ASSERT_NO_FATAL_FAILURE(openAndSettle(file));
  ASSERT_LT(form->Points.Cloud->Size(), 518862u);
  QTemporaryDir folder;
  const QString copy = folder.filePath("copy.laz");
  form->Saving->SetDialogRunner([&](QFileDialog&) { return std::optional<QString>(copy); });
  form->Saving->ShowSaveDialog(); // the shown cloud, swapped in since the open, is still the file's
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Saving->Busy(); }, 20000));
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(OpenCloud(copy.toStdString(), 800).Size(), 518862u);
}

// A node cache set smaller than a node still shows the file and its nodes, not "no points".
TEST_F(StreamInWindow, ATinyNodeCacheStillShowsTheFile) {
  SetNodeCacheSetting(1);
  ASSERT_NO_FATAL_FAILURE(openAndSettle(file));
  EXPECT_TRUE(errors.empty()) << errors.front();
  ASSERT_TRUE(form->Points.Cloud);
  EXPECT_GT(form->Points.Cloud->Size(), 58393u); // the root and more of the first view
}

// The same nodes from a web server as from the file, and only the bytes the view needs.
TEST_F(StreamInWindow, AWebServerGivesTheSamePictureForAFewOfItsBytes) {
  SetPointLimitSetting(150000);
  ASSERT_NO_FATAL_FAILURE(openAndSettle(file));
  zoomIntoCorner();
  ASSERT_NO_FATAL_FAILURE(settle());
  const PointSet fromFile = form->Points.DataSetPoints();

  webtest::NginxServer nginx(std::filesystem::path(file).parent_path());
  ASSERT_NO_FATAL_FAILURE(openAndSettle(nginx.Url(copcFile)));
  zoomIntoCorner();
  ASSERT_NO_FATAL_FAILURE(settle());
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(form->Points.DataSetPoints(), fromFile);
  EXPECT_LT(nginx.BodyBytesServed(), std::filesystem::file_size(file) / 2);
}

// A node the server will not give is tried again, then left out: the rest shows, the window goes
// on answering, and the message comes once however many views follow.
TEST_F(StreamInWindow, ANodeThatFailsIsLeftOutAndSaidOnce) {
  const auto stream = TCopcStream::Open(file, 0);
  ASSERT_TRUE(stream);
  const std::vector<TCopcNode> all = stream->Choose(0, {});
  const TCopcNode largest = *std::max_element(all.begin() + 1, all.end(), [](const auto& A, const auto& B) {
    return A.Key.Level == 0 || (B.Key.Level != 0 && A.Bytes < B.Bytes);
  });
  ASSERT_NE(largest.Key.Level, 0);
  webtest::NginxServer nginx(std::filesystem::path(file).parent_path(),
                             "location = /" + std::string(copcFile) + " { if ($http_range ~ \"^bytes=" +
                                 std::to_string(largest.Offset) + "-\") { return 500; } }");
  ASSERT_NO_FATAL_FAILURE(openAndSettle(nginx.Url(copcFile)));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(std::regex_search(errors[0], std::regex("^" + std::regex_replace(nginx.Url(copcFile), std::regex("[.]"), "[.]") +
                                                      ": 1 of [0-9]+ nodes could not be read and are left out \\(.*500")))
      << errors[0];
  EXPECT_EQ(form->Points.Cloud->Size(), 518862u - largest.Points);

  zoomIntoCorner();
  ASSERT_NO_FATAL_FAILURE(settle());
  form->Navigator->FirstView();
  ASSERT_NO_FATAL_FAILURE(settle());
  EXPECT_EQ(errors.size(), 1u);
  const int draws = form->Profile().Draws;
  form->Button1->click();
  EXPECT_EQ(form->Profile().Draws, draws + 1);
}

} // namespace
} // namespace stelvane

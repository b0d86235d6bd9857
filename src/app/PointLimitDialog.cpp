#include "app/PointLimitDialog.h"

#include "app/CloudStreamer.h"
#include "app/WholeNumberSpinBox.h"
#include "common/DigitGroups.h"
#include "formats/CopcStream.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace stelvane {

namespace {

// An emptied field means no limit, where the viewer's other whole-number field keeps its last value.
class LimitField : public WholeNumberSpinBox {
public:
  using WholeNumberSpinBox::WholeNumberSpinBox;

protected:
  void fixup(QString& Text) const override {
    if (Text.trimmed().isEmpty())
      Text = QStringLiteral("0");
  }
};

} // namespace

PointLimitDialog::Texts PointLimitDialog::PointTexts() {
  return {QStringLiteral("Point Limit"), QStringLiteral("&Most points to show of a file:"),
          QStringLiteral("A file with more shows an evenly spread sample of them (0 or empty: no limit), "
                         "from the next file opened on. A COPC file shows the nodes of its octree the view "
                         "needs, within the limit (0 or empty: %1 points), from its next view on.")
              .arg(QString::fromStdString(GroupedDigits(CloudStreamer::DefaultBudget)))};
}

PointLimitDialog::Texts PointLimitDialog::NodeCacheTexts(std::uint64_t DefaultMegabytes) {
  return {QStringLiteral("Node Cache"), QStringLiteral("&Most megabytes of a COPC file's nodes to keep:"),
          QStringLiteral("Nodes read of a COPC file stay in memory up to this size, to be drawn again; "
                         "the least recently used leave first. 0 or empty: an eighth of the memory "
                         "available (%1 MB). At least %2 MB are kept. Applies to the next file opened.")
              .arg(DefaultMegabytes)
              .arg(TCopcStream::MinCacheBytes >> 20)};
}

PointLimitDialog::PointLimitDialog(std::uint64_t Limit, QWidget* Parent, const Texts& Words)
    : QDialog(Parent), Field(new LimitField(this)) {
  setWindowTitle(Words.Title);
  auto* caption = new QLabel(Words.Caption, this);
  caption->setBuddy(Field);
  auto* hint = new QLabel(Words.Hint, this);
  hint->setWordWrap(true);
  Field->setRange(0, std::numeric_limits<int>::max());
  Field->setGroupSeparatorShown(false);
  Field->setValue(int(std::min<std::uint64_t>(Limit, std::numeric_limits<int>::max())));
  Field->setAccessibleDescription(hint->text());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  layout->addWidget(Field);
  layout->addWidget(hint);
  layout->addWidget(buttons);
  Field->setFocus();
  Field->selectAll();
}

std::uint64_t PointLimitDialog::Limit() const {
  Field->interpretText();
  return std::uint64_t(std::max(Field->value(), 0));
}

} // namespace stelvane

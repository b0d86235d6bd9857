#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

namespace stelvane {

class WholeNumberSpinBox;

// Asks for a limit the next opens keep to, by default the most points an open keeps: one
// whole-number field, where 0 or nothing means the default (no limit but memory's).
class PointLimitDialog : public QDialog {
  Q_OBJECT

public:
  // What the dialog says of its limit.
  struct Texts {
    QString Title;
    QString Caption; // with the field's mnemonic
    QString Hint;
  };
  static Texts PointTexts();
  // The node cache of COPC files, in megabytes; Default is what 0 stands for.
  static Texts NodeCacheTexts(std::uint64_t DefaultMegabytes);

  PointLimitDialog(std::uint64_t Limit, QWidget* Parent, const Texts& Words = PointTexts());

  // The limit the field stands for.
  std::uint64_t Limit() const;

  WholeNumberSpinBox* Field;
};

} // namespace stelvane

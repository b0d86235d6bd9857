#pragma once

#include <QDialog>

#include <cstdint>

namespace stelvane {

class WholeNumberSpinBox;

// Asks for the most points an open keeps: one whole-number field, where 0 or nothing means no
// limit but memory's.
class PointLimitDialog : public QDialog {
  Q_OBJECT

public:
  PointLimitDialog(std::uint64_t Limit, QWidget* Parent);

  // The limit the field stands for.
  std::uint64_t Limit() const;

  WholeNumberSpinBox* Field;
};

} // namespace stelvane

#include "app/AppSettings.h"

namespace stelvane {

namespace {

const QString PointLimitKey = QStringLiteral("open/pointLimit");

} // namespace

QSettings StelvaneSettings() {
  return QSettings(QStringLiteral("stelvane"), QStringLiteral("stelvane"));
}

std::uint64_t PointLimitSetting() {
  bool whole = false;
  const qulonglong limit = StelvaneSettings().value(PointLimitKey).toULongLong(&whole);
  return whole ? limit : 0; // a setting edited into anything else limits nothing
}

void SetPointLimitSetting(std::uint64_t Limit) {
  StelvaneSettings().setValue(PointLimitKey, qulonglong(Limit));
}

} // namespace stelvane

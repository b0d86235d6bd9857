#include "app/AppSettings.h"

namespace stelvane {

namespace {

const QString PointLimitKey = QStringLiteral("open/pointLimit");
const QString NodeCacheKey = QStringLiteral("open/nodeCacheMB");

// A whole number setting; 0 for one edited into anything else.
std::uint64_t wholeSetting(const QString& Key) {
  bool whole = false;
  const qulonglong value = StelvaneSettings().value(Key).toULongLong(&whole);
  return whole ? value : 0;
}

} // namespace

QSettings StelvaneSettings() {
  return QSettings(QStringLiteral("stelvane"), QStringLiteral("stelvane"));
}

std::uint64_t PointLimitSetting() {
  return wholeSetting(PointLimitKey);
}

void SetPointLimitSetting(std::uint64_t Limit) {
  StelvaneSettings().setValue(PointLimitKey, qulonglong(Limit));
}

std::uint64_t NodeCacheSetting() {
  return wholeSetting(NodeCacheKey);
}

void SetNodeCacheSetting(std::uint64_t Megabytes) {
  StelvaneSettings().setValue(NodeCacheKey, qulonglong(Megabytes));
}

} // namespace stelvane
